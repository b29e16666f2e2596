/*
 * Builds the JSON messages that show or remove notifications and items in the browsers and hands
 * them to sendToWebsocket__. sendNotification__ and sendNotificationViaWebM first find the text in
 * the language currently set, then both go through sendNotificationMsgTextString__. That function
 * can also store the message in openNotifications__, from which sendInitMsg__ appends it to the
 * initial state. The functions ending in ViaWebM pass their arguments on to other functions of the
 * class.
 */
#include <string>

#include "railroad/manager/web/WebManager.h"
#include "template/Settings.h"

namespace norvane {
namespace railroadcontrol {

void WebManager::sendNotification__(web_message_codes_t webMsgCode, notification_id_t notiId,
                                    web_notification_type_t webNotiType, bool addToOpenNotifications)
{
    sendNotificationMsgTextString__(
        WebMessageTexts::lookup(webErrorMessageMap, webMsgCode, Settings::getInstance()->getLanguage()), notiId,
        webNotiType, addToOpenNotifications);
}

// A notification kept open reaches every browser that connects later, with
// the initial state.
void WebManager::sendNotificationMsgTextString__(const std::string& msgText, notification_id_t notiId,
                                                 web_notification_type_t webNotiType, bool addToOpenNotifications)
{
    Json::Value message;
    message["target"] = "notifications";
    message["type"] = static_cast<int>(webNotiType);
    message["id"] = static_cast<int>(notiId);
    message["parameter"]["label"]["value"] = msgText;
    sendToWebsocket__(message);
    if (addToOpenNotifications) {
        // The id as text is the key, so a second open notification with the same id replaces the
        // first, and the initial state then carries the newer text alone.
        openNotifications__[std::to_string(static_cast<int>(notiId))] = message;
    }
}

void WebManager::sendCloseNotification__(notification_id_t id)
{
    // The cast selects the int overload; without it the call would resolve to this same function
    // and recurse without end.
    sendCloseNotification__(static_cast<int>(id));
}

void WebManager::sendCloseNotification__(int id)
{
    Json::Value message;
    message["target"] = "notifications";
    message["action"] = "remove";
    message["id"] = id;
    sendToWebsocket__(message);
}

void WebManager::sendRemoveTargetItems__(int idToRemove)
{
    Json::Value message;
    message["action"] = "remove";
    message["id"] = idToRemove;
    message["target"] = "items";
    sendToWebsocket__(message);
}

// Every notification of another manager stays open.
void WebManager::handleWebNotifications__()
{
    // Each turn takes the lowest id left in the map. The entry is erased after the send because
    // the text is read from it.
    while (!webNotifications_.empty()) {
        std::map<notification_id_t, web_noti_text_type_t>::iterator first = webNotifications_.begin();
        sendNotificationMsgTextString__(first->second.text, first->first, first->second.type, true);
        webNotifications_.erase(first);
    }
}

void WebManager::sendToWebSocketViaWebM(const Json::Value& root)
{
    sendToWebsocket__(root);
}

void WebManager::sendActionViaWebM(manager_type_t managerType, internal_notification_id_t actionID, int id)
{
    sendAction_(managerType, actionID, id);
}

void WebManager::sendActionCmdContentViaWebM(manager_type_t managerType, internal_notification_id_t actionID,
                                             const Json::Value& cmdContent)
{
    sendActionCmdContent_(managerType, actionID, cmdContent);
}

void WebManager::sendNotificationViaWebM(notification_id_t notiId, web_notification_type_t webNotiType,
                                         bool addToOpenNotifications)
{
    // The text is found by the notification id itself, whereas sendNotification__ finds it by a
    // separate message code.
    sendNotificationMsgTextString__(
        UserNotificationTexts::lookup(notificationsMap_, notiId, Settings::getInstance()->getLanguage()), notiId,
        webNotiType, addToOpenNotifications);
}

void WebManager::sendNotificationToWebFormattedViaWebM(notification_id_t notiId,
                                                       const std::string& stringToInsertIntoNoti,
                                                       web_notification_type_t webNotiType)
{
    sendNotificationToWebFormatted_(notiId, stringToInsertIntoNoti, webNotiType);
}

} // namespace railroadcontrol
} // namespace norvane
