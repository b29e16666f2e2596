#include "railroad/manager/web/WebManager.h"

namespace norvane {
namespace railroadcontrol {

// Removing an object and what belongs to it is not done yet: nothing is
// removed, and so nothing is echoed.
bool WebManager::processWebRequestRemove__(IWebObject* obj)
{
    (void)obj;
    return false;
}

} // namespace railroadcontrol
} // namespace norvane
