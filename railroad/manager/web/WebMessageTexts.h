#ifndef NORVANE_RAILROAD_MANAGER_WEB_WEBMESSAGETEXTS_H
#define NORVANE_RAILROAD_MANAGER_WEB_WEBMESSAGETEXTS_H

#include <map>
#include <string>
#include <unordered_map>

namespace norvane {
namespace railroadcontrol {

// The web manager's own user messages; the values travel nowhere, they only
// select a text.
enum web_message_codes_t : int {
    WEB_ERROR_CODE_UNKNOWN = 0,
    WEB_ERROR_CODE_BACKUP_NO_CARD = 1,
    WEB_ERROR_CODE_BACKUP_NO_NAME = 2,
    WEB_ERROR_CODE_BACKUP_UNKNOWN_ERROR = 3,
    WEB_ERROR_CODE_RESTORE_NO_CARD = 4,
    WEB_ERROR_CODE_RESTORE_NO_NAME = 5,
    WEB_ERROR_CODE_RESTORE_UNKNOWN_ERROR = 6,
    WEB_ERROR_CODE_RESTORE_WRONG_VERSION = 7,
    WEB_MESSAGE_CODE_BACKUP_STARTING = 8,
    WEB_MESSAGE_CODE_RESTORE_STARTING = 9,
    WEB_MESSAGE_CODE_UPDATE_STARTING = 10,
    WEB_ERROR_CODE_UPDATE_FAILED = 11,
    WEB_MESSAGE_CODE_CONNECT_REMOVE_CONNECTION_FIRST = 12,
    WEB_MESSAGE_CODE_BYE = 13,
    WEB_MESSAGE_CODE_SYSTEM_STARTED = 14,
    WEB_MESSAGE_CODE_PASSWORD_ERROR_UNALLOWED_CHARACTERS = 15,
    WEB_MESSAGE_CODE_PASSWORD_CHANGED = 16,
    WEB_ERROR_CODE_UPDATE_FAILED_NO_FILENAME = 17,
    WEB_ERROR_CODE_CONFIGURED_PLUG_NOT_CONNECTED = 18,
    WEB_ERROR_CODE_CONFIGURED_MULTIITEM_NO_SLOT_SELECTED = 19,
    WEB_MESSAGE_CODE_CONFIGURED_MULTIITEM_PLUG_NOT_CONNECTED = 20,
    WEB_MESSAGE_CODE_DECODER_GRP_ADDRESS_INVALID = 21,
    WEB_MESSAGE_CODE_DECODER_SINGLE_ADDRESS_DIRECT_INVALID = 22,
    WEB_MESSAGE_CODE_DEC_GRP_ADDR_INVALID_AFTER_PROTO_CHANGE = 23,
    WEB_MESSAGE_CODE_PLUGID_INVALID = 24,
    WEB_MESSAGE_CODE_DIGITAL_PROTOCOL_INVALID = 25,
    WEB_ERROR_CODE_DIGITAL_SLOT_INVALID = 26,
    WEB_MESSAGE_CODE_PS_CONNECTOR_INVALID = 27,
    WEB_MESSAGE_CODE_SENSOR_CONNECTOR_INVALID = 28,
    WEB_ERROR_CODE_NOT_UTF8_ENCODED_CHAR_IN_INIT_MSG = 29,
    WEB_ERROR_WIFI_PASSWORD_INVALID_CHARACTERS = 30,
    WEB_MESSAGE_WIFI_PASSWORD_CHANGED_SUCCESSFULLY = 31,
    WEB_ERROR_WIFI_PASSWORD_COULD_NOT_BE_CHANGED = 32,
    WEB_ERROR_WIFI_NETWORK_NAME_INVALID_CHARACTERS = 33,
    WEB_MESSAGE_WIFI_NETWORK_NAME_CHANGED_SUCCESSFULLY = 34,
    WEB_ERROR_WIFI_NETWORK_NAME_COULD_NOT_BE_CHANGED = 35
};

// Message code to its text by language code ("de", "en").
typedef std::unordered_map<web_message_codes_t, std::map<std::string, std::string>> web_message_texts_t;

// The table of the web manager's own user messages.
class WebMessageTexts {
public:
    // Every code with its texts; the codes without a text have none in
    // either language.
    static web_message_texts_t table();

    // The text of `code` in `language`; empty when either has none.
    static std::string lookup(const web_message_texts_t& texts, web_message_codes_t code, const std::string& language);
};

} // namespace railroadcontrol
} // namespace norvane

#endif
