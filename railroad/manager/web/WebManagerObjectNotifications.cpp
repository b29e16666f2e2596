#include "railroad/manager/web/WebManager.h"

namespace norvane {
namespace railroadcontrol {

// The internal notifications an object carries are not shown to the
// browsers yet; they stay with the object.
void WebManager::processObjectNotifications__(IWebObject* obj)
{
    (void)obj;
}

} // namespace railroadcontrol
} // namespace norvane
