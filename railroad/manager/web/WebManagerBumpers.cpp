#include "railroad/manager/web/WebManager.h"

namespace norvane {
namespace railroadcontrol {

// A bumper does not move its micro elements yet.
void WebManager::adjustConnMEPosCoordsWithBumperOrient__(IWebObject* bumper, const std::vector<IWebObject*>& connected)
{
    (void)bumper;
    (void)connected;
}

void WebManager::setBumperCoordsAtConnMEs__(IWebObject* bumper, const std::vector<IWebObject*>& connected)
{
    (void)bumper;
    (void)connected;
}

} // namespace railroadcontrol
} // namespace norvane
