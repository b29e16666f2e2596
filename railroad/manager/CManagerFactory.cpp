#include "railroad/manager/CManagerFactory.h"

#include "railroad/manager/CommunicationManager.h"
#include "railroad/manager/base/BaseManager.h"
#include "railroad/manager/database/DatabaseManager.h"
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
        // This manager's class is not in the library yet: the process
        // gets nothing to run and asks for the restart of the service.
        tools::CLogger::getInstance()->error(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                             "CManagerFactory: the manager \"%s\" is not built, no process for it",
                                             RailroadManagerDefinitions::manager_names.at(type));
        return nullptr;
    default:
        return nullptr;
    }
}

} // namespace railroadcontrol
} // namespace norvane
