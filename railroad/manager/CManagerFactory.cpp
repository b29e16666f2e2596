#include "railroad/manager/CManagerFactory.h"

#include "railroad/manager/CommunicationManager.h"
#include "railroad/manager/base/BaseManager.h"
#include "railroad/manager/database/DatabaseManager.h"
#include "railroad/manager/plan/TrackplanManager.h"
#include "railroad/manager/train/TrainManager.h"
#include "railroad/manager/web/WebManager.h"
#include "tools/CLogger.h"

namespace norvane {
namespace railroadcontrol {

CManagerFactory::~CManagerFactory() {}

IManager* CManagerFactory::getInstance(manager_type_t type, hardware::Brain* brain)
{
    switch (type) {
    case MANAGER_TYPE_COMMUNICATOR:
        return new CommunicationManager(brain);
    case MANAGER_TYPE_TRAIN:
        return new TrainManager(brain);
    case MANAGER_TYPE_DATABASE:
        return new DatabaseManager(brain);
    case MANAGER_TYPE_WEB:
        return new WebManager(brain);
    case MANAGER_TYPE_BASE:
        return new BaseManager(brain);
    case MANAGER_TYPE_PLAN:
        return new TrackplanManager(brain);
    default:
        return nullptr;
    }
}

} // namespace railroadcontrol
} // namespace norvane
