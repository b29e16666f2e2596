/*
 * Maps a manager type to a newly allocated manager and to a readable process name. The two lookups
 * are independent: a type can have a name in the table and still yield no manager.
 */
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

std::string CManagerFactory::name(manager_type_t type) const
{
    // The table is keyed by uint8_t, hence the cast. A type missing from it falls back to the base
    // class's name.
    auto found = RailroadManagerDefinitions::manager_names.find(static_cast<uint8_t>(type));
    if (found == RailroadManagerDefinitions::manager_names.end()) {
        return IProcessFactory<manager_type_t>::name(type);
    }
    // The first operand must be a std::string, because two plain character pointers cannot be
    // added.
    return std::string("the ") + found->second + " manager";
}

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
    // Callers must check for null before using the result.
    default:
        return nullptr;
    }
}

} // namespace railroadcontrol
} // namespace norvane
