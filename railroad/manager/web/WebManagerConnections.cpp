#include "railroad/manager/web/WebManager.h"

namespace norvane {
namespace railroadcontrol {

// Connections between elements, items and plugs are not changed from the
// browser yet.
void WebManager::processWebRequestConChange__(IWebObject* obj, const Json::Value& request)
{
    (void)obj;
    (void)request;
}

} // namespace railroadcontrol
} // namespace norvane
