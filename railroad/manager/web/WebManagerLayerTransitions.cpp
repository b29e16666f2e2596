#include "railroad/manager/web/WebManager.h"

namespace norvane {
namespace railroadcontrol {

// Layer transitions do not follow their twins yet.
void WebManager::processWebRequestLayerTransitionChange__(IWebObject* obj, RequestPoll& poll)
{
    (void)obj;
    (void)poll;
}

} // namespace railroadcontrol
} // namespace norvane
