#include "railroad/manager/web/WebManager.h"
#include "system/interfaces/websocket/CWebsocket.h"
#include "tools/CLogger.h"

namespace norvane {
namespace railroadcontrol {

// The browsers' frames are taken off the websocket so that its receive ring
// never fills; what they ask for is not acted on yet.
void WebManager::receiveWebMessages__()
{
    for (int frame = 0; frame < FRAMES_PER_TURN; ++frame) {
        if (websocket__->receive(tempBuf__, FRAME_BUFFER_SIZE) <= 0) {
            return;
        }
    }
}

void WebManager::executeReloadWebBrowser__()
{
    LOGGER("Reload web page requested!!!", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    Json::Value reload;
    reload["target"] = "locationReload";
    sendToWebsocket__(reload);
}

} // namespace railroadcontrol
} // namespace norvane
