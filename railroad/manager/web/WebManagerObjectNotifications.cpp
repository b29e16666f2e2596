/*
 * Empties an object's queue of internal notifications and turns those meant for the user into web
 * notifications. processObjectNotifications__ looks each one up in a table and sends the matching
 * row through sendNotification__; one about a file name is handled ahead of the table because its
 * text takes an inserted number. sendInitMsg__ calls it for the objects other than layers while it
 * builds the initial state.
 */
#include <string>

#include "railroad/manager/web/WebManager.h"
#include "tools/CLogger.h"

namespace norvane {
namespace railroadcontrol {

namespace {

// One row ties an internal notification to the code of its text, the id the browsers get and the
// type of the message.
struct object_notification_t {
    internal_notification_id_t notification;
    web_message_codes_t code;
    notification_id_t id;
    web_notification_type_t type;
};

const object_notification_t OBJECT_NOTIFICATIONS[] = {
    {INTERNAL_NOTIFICATION_DECODER_GRP_ADDRESS_INVALID, WEB_MESSAGE_CODE_DECODER_GRP_ADDRESS_INVALID,
     NOTIFICATION_ID_INFO_DECODER_GRP_ADDRESS_INVALID, WEB_NOTIFICATION_TYPE_WARNING},
    {INTERNAL_NOTIFICATION_DECODER_SINGLE_ADDRESS_DIRECT_INVALID, WEB_MESSAGE_CODE_DECODER_SINGLE_ADDRESS_DIRECT_INVALID,
     NOTIFICATION_ID_INFO_DECODER_SINGLE_ADDRESS_DIRECT_INVALID, WEB_NOTIFICATION_TYPE_WARNING},
    {INTERNAL_NOTIFICATION_DEC_GRP_ADDR_INVALID_AFTER_PROTO_CHANGE,
     WEB_MESSAGE_CODE_DEC_GRP_ADDR_INVALID_AFTER_PROTO_CHANGE, NOTIFICATION_ID_INFO_DEC_GRP_ADDR_INVALID_AFTER_PROTO_CHANGE,
     WEB_NOTIFICATION_TYPE_WARNING},
    {INTERNAL_NOTIFICATION_CON_PLUGID_INVALID, WEB_MESSAGE_CODE_PLUGID_INVALID, NOTIFICATION_ID_INFO_PLUGID_INVALID,
     WEB_NOTIFICATION_TYPE_WARNING},
    {INTERNAL_NOTIFICATION_CON_DIGITAL_PROTOCOL_INVALID, WEB_MESSAGE_CODE_DIGITAL_PROTOCOL_INVALID,
     NOTIFICATION_ID_INFO_DIGITAL_PROTOCOL_INVALID, WEB_NOTIFICATION_TYPE_WARNING},
    {INTERNAL_NOTIFICATION_CON_DIGITAL_SLOT_INVALID, WEB_ERROR_CODE_DIGITAL_SLOT_INVALID,
     NOTIFICATION_ID_ERROR_DIGITAL_SLOT_INVALID, WEB_NOTIFICATION_TYPE_ERROR},
    {INTERNAL_NOTIFICATION_CON_PS_CONNECTOR_INVALID, WEB_MESSAGE_CODE_PS_CONNECTOR_INVALID,
     NOTIFICATION_ID_INFO_PS_CONNECTOR_INVALID, WEB_NOTIFICATION_TYPE_WARNING},
    {INTERNAL_NOTIFICATION_CON_SENSOR_CONNECTOR_INVALID, WEB_MESSAGE_CODE_SENSOR_CONNECTOR_INVALID,
     NOTIFICATION_ID_INFO_SENSOR_CONNECTOR_INVALID, WEB_NOTIFICATION_TYPE_WARNING},
};

} // namespace

// Notifications no browser needs are taken off the queue all the same.
void WebManager::processObjectNotifications__(IWebObject* obj)
{
    while (obj->hasNotifications()) {
        LOGGER("", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        // The local copy is needed because the id and the number list are still read after
        // setNextActionProcessed has taken the entry off the queue.
        InternalNotification notification = obj->getNextAction();
        obj->setNextActionProcessed();
        if (notification.getInId() == INTERNAL_NOTIFICATION_NOT_UTF8_ENCODED_FILENAME_FOUND) {
            std::vector<int> ids = notification.getIds();
            // With the ids 17 and 4 the text gets "17"; with no ids it gets "0", so ids[0] is not
            // read from an empty vector.
            sendNotificationToWebFormatted_(NOTIFICATION_ID_WARNING_NOT_UTF8_ENCODED_FILENAME_FOUND,
                                            ids.empty() ? std::string("0") : std::to_string(ids[0]),
                                            WEB_NOTIFICATION_TYPE_WARNING);
            continue;
        }
        for (const object_notification_t& shown : OBJECT_NOTIFICATIONS) {
            if (shown.notification == notification.getInId()) {
                // Passing false keeps the message out of openNotifications__, so a browser that
                // connects later does not get it.
                sendNotification__(shown.code, shown.id, shown.type, false);
                break;
            }
        }
        // Both notifications also have a row in the table, so the warning goes out before the text
        // field is renewed.
        if (notification.getInId() == INTERNAL_NOTIFICATION_DECODER_GRP_ADDRESS_INVALID ||
            notification.getInId() == INTERNAL_NOTIFICATION_DECODER_SINGLE_ADDRESS_DIRECT_INVALID) {
            renewDigitalParameterTextField__(notification);
        }
    }
}

} // namespace railroadcontrol
} // namespace norvane
