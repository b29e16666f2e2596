#include "railroad/manager/CManagerFactory.h"

#include "railroad/manager/CommunicationManager.h"
#include "railroad/manager/database/DatabaseManager.h"
#include "railroad/manager/train/TrainManager.h"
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
    case MANAGER_TYPE_BASE:
    case MANAGER_TYPE_PLAN:
        // These managers' classes are not in the library yet: the process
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
