#include "railroad/manager/web/WebManager.h"

namespace norvane {
namespace railroadcontrol {

// Moved elements and changed item ids are not followed up yet.
void WebManager::checkCoordsAndDeleteOldTplElement__(IWebObject* element)
{
    (void)element;
}

void WebManager::processWebRequestItemIDChange__(IWebObject* obj)
{
    (void)obj;
}

} // namespace railroadcontrol
} // namespace norvane
