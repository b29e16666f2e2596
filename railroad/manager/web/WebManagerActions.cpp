#include <string>

#include "railroad/manager/web/WebManager.h"
#include "tools/CLogger.h"

namespace norvane {
namespace railroadcontrol {

int WebManager::processAction_(const std::pair<int, std::vector<int>>& action)
{
    switch (action.first) {
    case INTERNAL_NOTIFICATION_ACTION_RESET_PASSWORD:
        resetPassword__();
        break;
    default:
        LOGGER("action " + std::to_string(action.first) + " not handled", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__,
               __func__);
        break;
    }
    return 0;
}

} // namespace railroadcontrol
} // namespace norvane
