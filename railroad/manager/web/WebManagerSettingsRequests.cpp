/*
 * Turns what the browsers enter on the settings pages into system commands and replies that run in
 * order. processWebRequestSettings__ picks a handler by page id, and the handler queues its work
 * in systemCommands__: run() takes a command with arguments, time limit and callback, then() a
 * plain step such as a message. A callback gets the exit status and returns the pause in
 * microseconds that follows. As the work may happen later, the lambdas hold copies of names and
 * values, not references into the request. Wi-Fi values come in separately through
 * processWebRequestWifiSetting__, from a settings object with a pending change.
 */
#include <cstdlib>
#include <cstring>

#include "railroad/manager/web/CompactJson.h"
#include "railroad/manager/web/WebManager.h"
#include "railroad/manager/web/WebRequest.h"
#include "railroad/railroadobjects/SettingsTables.h"
#include "template/Settings.h"
#include "tools/CLogger.h"
#include "tools/Configuration.h"
#include "tools/TextTools.h"

namespace norvane {
namespace railroadcontrol {

using tools::Configuration;
using tools::LOG_LEVEL_BASIC;

namespace {

// The track voltage that the basic page may set, in volts.
const int MAX_TRACK_VOLTAGE = 24;

// The shutdown command halts the board 5 s after it returns: the browsers
// hear nothing more before then. A removed file is given a second to go
// before the file lists are read again.
const uint64_t SHUTDOWN_PAUSE_MICROSECONDS = 6000000;
const uint64_t REMOVAL_PAUSE_MICROSECONDS = 1000000;

// The "value" text of a command member of "parameter": `fallback` when the
// member has none, the empty text when the member is missing or its value no text.
std::string commandValue(const Json::Value& parameter, const char* name, const char* fallback = "0")
{
    // `parameter` itself must be an object, which the callers check first, because JsonCpp does
    // not allow a lookup by name in a number or text.
    if (!parameter.isMember(name) || !parameter[name].isObject()) {
        return "";
    }
    // get() returns a temporary, which the const reference keeps alive to the end of the function.
    // A member {"value": "1"} gives "1", {} gives the fallback, and {"value": 1} gives the empty
    // text because a number is no text.
    const Json::Value& value = parameter[name].get("value", fallback);
    return value.isString() ? value.asString() : "";
}

// The page whose request waits for a running command, with its own error
// notice where it has one.
struct BusyAnswer {
    const char* page;
    web_message_codes_t code;
    notification_id_t notification;
};
const BusyAnswer BUSY_ANSWERS[] = {
    {"s6", WEB_ERROR_CODE_BACKUP_UNKNOWN_ERROR, NOTIFICATION_ID_INFO_BACKUP_UNKNOWN_ERROR},
    {"s8", WEB_ERROR_CODE_UPDATE_FAILED, NOTIFICATION_ID_INFO_UPDATE_FAILED},
};

// A track voltage in whole volts, or -1 for any other text.
int trackVoltage(const std::string& text)
{
    // Three digits at most keep atoi far from overflow, and the digit test refuses signs and
    // blanks. "024" gives 24, "25" passes this test but exceeds the maximum below and gives -1,
    // and "-5" is refused here.
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos) {
        return -1;
    }
    int volts = std::atoi(text.c_str());
    return volts <= MAX_TRACK_VOLTAGE ? volts : -1;
}

// The scripts write Wi-Fi values into the installation's files: a blank,
// "#", "$", "\", "?" or a control character is refused, and so is a leading
// "-", which the script would read as an option.
bool isAcceptedWifiText(const std::string& text)
{
    if (!text.empty() && text[0] == '-') {
        return false;
    }
    // An empty text passes, so the caller has to test for it.
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        // Without the unsigned copy, a byte from 0x80 up could be negative where char is signed
        // and would count as a control character; as it is, UTF-8 letters such as umlauts pass.
        // strchr would also find the zero byte, but the first comparison has caught that already.
        if (u < 0x20 || u == 0x7f || std::strchr(" #$\\?", c) != nullptr) {
            return false;
        }
    }
    return true;
}

} // namespace

void WebManager::processWebRequestSettings__(Json::Value& request)
{
    if (!request.isObject() || !request["id"].isString()) {
        return;
    }
    const std::string page = request["id"].asString();
    // These are the pages whose handlers queue work. A request for another page skips the room
    // check and falls through to the step() at the end.
    const bool commandPage = page == "sysGeneral" || page == "s6" || page == "s5" || page == "s8";
    // Behind a running command only so much may wait; every other browser's
    // reply waits behind it too.
    size_t bytes = page == "s5" ? CompactJson::write(request).size() : 0;
    // Only "s5" keeps the text of its request in the queue, so only that page asks for room by
    // size; the others ask with 0 bytes. The check stands before the handlers, so a refused
    // request has queued nothing and changed nothing.
    if (commandPage && !systemCommands__.hasRoomFor(bytes)) {
        tools::CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                               "settings page %s refused: %zu bytes wait for a running command",
                                               page.c_str(), bytes);
        // "sysGeneral" and "s5" have no entry in the table, so their refusal shows up in the log
        // alone.
        for (const BusyAnswer& answer : BUSY_ANSWERS) {
            if (page == answer.page) {
                sendNotification__(answer.code, answer.notification, WEB_NOTIFICATION_TYPE_ERROR, false);
            }
        }
        return;
    }
    // A request without "parameter" is given the number 0, which fails the isObject() tests below.
    // The reference matters: the handlers set start flags back to "0" in the caller's request, not
    // in a copy.
    Json::Value noParameter(0);
    Json::Value& parameter = request.isMember("parameter") ? request["parameter"] : noParameter;
    const Json::Value& action = request.get("action", "0");
    if (page == "sysGeneral") {
        if (parameter.isObject()) {
            processBasicSettings__(parameter, action.isString() ? action.asString() : "");
        }
    } else if (page == "s6") {
        if (parameter.isObject()) {
            processBackupSettings__(parameter);
        }
    } else if (page == "s5") {
        // Called even when "parameter" is no object, because this page's request is sent back in
        // any case; the handler makes the object test itself before it looks for a shutdown.
        processShutdownSettings__(request, parameter);
    } else if (page == "s8") {
        if (parameter.isObject()) {
            processUpdateSettings__(parameter);
        }
    }
    // The handlers add to the queue without moving it on. One step here, after a handler has added
    // all its entries, does that for every page.
    systemCommands__.step();
}

void WebManager::processBasicSettings__(Json::Value& parameter, const std::string& action)
{
    // The restart is queued first, so a voltage change and a save reply from the same frame come
    // behind it. A "Restart" member without a value counts as "0" and starts nothing.
    if (commandValue(parameter, "Restart") == "1") {
        systemCommands__.run(Configuration::KEY_RESTART_COMMAND, {}, Configuration::KEY_RESTART_TIME_LIMIT,
                             [](int) { return 0; });
    }
    // The member's presence is tested apart from its value, since a frame without it must leave
    // the voltage alone. {"voltage": {}} takes the fallback and asks for 8 V, while {"voltage":
    // 12} holds no object, gives the empty text and is refused.
    if (parameter.isMember("voltage")) {
        std::string text = commandValue(parameter, "voltage", "8");
        int volts = trackVoltage(text);
        if (volts < 0) {
            tools::CLogger::getInstance()->warning("track voltage '" + tools::TextTools::escaped(text) +
                                                       "' refused: whole volts from 0 to 24",
                                                   LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        } else {
            // `volts` is captured by value because the step can run after this method has
            // returned.
            systemCommands__.then([this, volts] { setTrackVoltage__(volts); });
        }
    }
    // The reply sets resetDCDirections back to "0" in the browsers. It is queued, not sent at
    // once, so that it follows the voltage change.
    if (action == "save") {
        systemCommands__.then([this] {
            Json::Value reply;
            reply["target"] = "system";
            reply["id"] = "sysGeneral";
            reply["parameter"]["resetDCDirections"]["value"] = "0";
            sendToWebsocket__(reply);
        });
    }
}

// Only objects whose voltage really changes go to their managers.
void WebManager::setTrackVoltage__(int volts)
{
    if (volts == Settings::getInstance()->getVoltage()) {
        return;
    }
    LOGGER("voltage changed", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    for (IWebObject* object : objectstorage.objects->elements) {
        parameter::IPar* voltage = object->getPar("voltage");
        if (voltage == nullptr || voltage->getP("value") == nullptr) {
            continue;
        }
        // The value is set directly, not requested, and undeployed() then tells whether it differs
        // from what was deployed. An object that already had this voltage therefore causes no
        // update.
        voltage->getP("value")->set(volts);
        if (voltage->undeployed()) {
            // `responsibles` maps an object type, as one byte, to the key under which
            // addresstable_ holds the manager in charge.
            responsible_map_t::const_iterator owner = responsibles.find(
                static_cast<uint8_t>(object->type()->getP("value")->asInt()));
            if (owner != responsibles.end()) {
                sendUpdate(addresstable_.get(owner->second), object);
            }
            // Done after the update has gone out, and also when no manager is responsible for the
            // type, so that the change does not stay open on such an object.
            voltage->deployChange();
        }
    }
}

// Serves backup, restore and removal of a backup file. The file names come from the Settings
// object, not from the frame, so they must have been stored there before the start flag arrives. A
// frame may ask for a backup and a restore or removal together; the backup is then queued first.
void WebManager::processBackupSettings__(Json::Value& parameter)
{
    Settings* settings = Settings::getInstance();
    if (commandValue(parameter, "backupStart") == "1") {
        // The start flag goes back to "0" in the caller's request, so whoever uses that request
        // afterwards does not see the start again.
        parameter["backupStart"]["value"] = "0";
        std::string name = settings->getBackupFileName();
        if (name.empty()) {
            LOGGER("no filename received", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            // Queued like a command's result, so this error cannot overtake the messages of
            // commands that were asked for earlier.
            systemCommands__.then([this] {
                sendNotification__(WEB_ERROR_CODE_BACKUP_NO_NAME, NOTIFICATION_ID_INFO_BACKUP_NO_NAME,
                                   WEB_NOTIFICATION_TYPE_ERROR, false);
            });
        } else {
            systemCommands__.run(Configuration::KEY_BACKUP_COMMAND, {name}, Configuration::KEY_BACKUP_TIME_LIMIT,
                                 [this](int status) { return backupFinished__(status); });
        }
    }
    // "1" asks for a restore and "2" for the removal of the file. Any other text, including the
    // empty one for a missing member, ends the method here.
    std::string restore = commandValue(parameter, "restoreStart");
    if (restore != "1" && restore != "2") {
        return;
    }
    parameter["restoreStart"]["value"] = "0";
    std::string name = settings->getRestoreFileName();
    if (restore == "1") {
        if (name.empty()) {
            systemCommands__.then([this] {
                sendNotification__(WEB_ERROR_CODE_RESTORE_NO_NAME, NOTIFICATION_ID_INFO_RESTORE_NO_NAME,
                                   WEB_NOTIFICATION_TYPE_ERROR, false);
            });
            return;
        }
        // A password entered on the page in the same frame stays out of the log.
        Json::Value shown;
        shown["parameter"] = parameter;
        LOGGER(WebRequest::logged(shown, secretSettingNames__()), LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        systemCommands__.run(Configuration::KEY_RESTORE_COMMAND, {name, "1"}, Configuration::KEY_RESTORE_TIME_LIMIT,
                             [this](int status) { return restoreFinished__(status); });
        return;
    }
    // Unlike the restore above, a removal without a file name is only logged; the browsers get no
    // message.
    if (name.empty()) {
        LOGGER("no filename received", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        return;
    }
    // The request stops naming the file that is about to go. The command is not affected, as
    // `name` already holds its own copy.
    parameter["restoreFileName"]["value"] = "";
    systemCommands__.run(Configuration::KEY_REMOVE_BACKUP_COMMAND, {name}, Configuration::KEY_REMOVE_BACKUP_TIME_LIMIT,
                         [name](int status) {
                             if (status == 0) {
                                 LOGGER("backup file " + tools::TextTools::escaped(name) + " removed", LOG_LEVEL_BASIC,
                                        __FILE__, __LINE__, __func__);
                             } else {
                                 tools::CLogger::getInstance()->error(
                                     LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                     "removing backup file %s failed with status %d",
                                     tools::TextTools::escaped(name).c_str(), status);
                             }
                             // The pause applies after a failure too, so the file list queued next
                             // is read a second later in either case.
                             return REMOVAL_PAUSE_MICROSECONDS;
                         });
    // Every browser gets the file list without the removed file.
    systemCommands__.then([this] { sendToWebsocketFromCharPtr__(sendInitMsg__(true).c_str()); });
}

// Every shutdown page request goes back to every browser, after the shutdown
// when one was asked for; written anew, so nothing a browser put into its
// frame beyond the request reaches the others.
void WebManager::processShutdownSettings__(const Json::Value& request, const Json::Value& parameter)
{
    // The text is made now because the request belongs to the caller and may be gone when the
    // queued step sends it.
    std::string received = CompactJson::write(request);
    if (parameter.isObject() && commandValue(parameter, "shutdown") == "1") {
        // The goodbye must be queued before the command: once the command has run, the board is on
        // its way down.
        systemCommands__.then([this] {
            sendNotification__(WEB_MESSAGE_CODE_BYE, NOTIFICATION_ID_INFO_BACKUP_GOODBYE, WEB_NOTIFICATION_TYPE_INFO,
                               false);
        });
        systemCommands__.run(Configuration::KEY_SHUTDOWN_COMMAND, {}, Configuration::KEY_SHUTDOWN_TIME_LIMIT,
                             [](int) { return SHUTDOWN_PAUSE_MICROSECONDS; });
    }
    // The size passed here is the one processWebRequestSettings__ asked room for, since both write
    // the same request. If one of the two changes, the queue's byte limit no longer matches what
    // waits in it.
    systemCommands__.then([this, received] { sendToWebsocketFromCharPtr__(received.c_str()); }, received.size());
}

// Starts an update from the file named in the settings. The flag is cleared first, so it is back
// at "0" in the request even when no file name is set and the update ends with an error message.
void WebManager::processUpdateSettings__(Json::Value& parameter)
{
    if (commandValue(parameter, "updateStart") != "1") {
        return;
    }
    parameter["updateStart"]["value"] = "0";
    Settings* settings = Settings::getInstance();
    std::string name = settings->getUpdateFileName();
    if (name.empty()) {
        LOGGER("no filename received", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        systemCommands__.then([this] {
            sendNotification__(WEB_ERROR_CODE_UPDATE_FAILED_NO_FILENAME, NOTIFICATION_ID_INFO_UPDATE_FAILED_NO_FILENAME,
                               WEB_NOTIFICATION_TYPE_ERROR, false);
        });
        return;
    }
    // Folder and name are joined with nothing between them, so the folder text has to bring its
    // own separator. Both are read now; a later change of the settings does not alter the queued
    // command.
    std::string folder = settingsFileSourceFolder(settings->getUpdateSource());
    // Queued ahead of the command, so the browsers are told about the check before the script runs
    // and not after it.
    systemCommands__.then([this] {
        sendNotificationMsgTextString__("Updatedatei wird überprüft. Bitte warten.",
                                        NOTIFICATION_ID_INFO_CHECKING_UPDATE_FILE, WEB_NOTIFICATION_TYPE_INFO, true);
    });
    systemCommands__.run(Configuration::KEY_UPDATE_COMMAND, {folder + name}, Configuration::KEY_UPDATE_TIME_LIMIT,
                         [this](int status) { return updateFinished__(status); });
}

// Takes a Wi-Fi name or password that a browser has requested on a settings object and hands it to
// a script. The request is withdrawn at once and made again by wifiFinished__ when the script has
// succeeded, so the object keeps its old value until then and after a failure.
void WebManager::processWebRequestWifiSetting__(IWebObject* setting)
{
    parameter::IPar* subtypePar = setting->getPar("settingSubtype");
    parameter::IPar* textPar = setting->getPar("stringValue");
    if (subtypePar == nullptr || textPar == nullptr || textPar->getP("value") == nullptr) {
        return;
    }
    int subtype = subtypePar->getP("value")->asInt();
    // Other kinds of setting, and a Wi-Fi setting without a pending change, are left untouched.
    if ((subtype != SETTING_SUBTYPE_WIFI_KEY && subtype != SETTING_SUBTYPE_WIFI_NAME) || !setting->requested()) {
        return;
    }
    const bool password = subtype == SETTING_SUBTYPE_WIFI_KEY;
    // Copied before the change is refused below, because that discards the requested text.
    std::string value = textPar->getP("value")->ReqAsChar();
    // The value changes only once the installation has taken it.
    setting->refuseChange();
    // An empty password means no change and is dropped without a message. An empty network name is
    // an error and is reported below.
    if (password && value.empty()) {
        return;
    }
    if (value.empty() || !isAcceptedWifiText(value)) {
        if (password) {
            sendNotification__(WEB_ERROR_WIFI_PASSWORD_INVALID_CHARACTERS,
                               NOTIFICATION_ID_ERROR_WIFI_PASSWORD_INVALID_CHARACTERS, WEB_NOTIFICATION_TYPE_ERROR,
                               true);
        } else {
            sendNotification__(WEB_ERROR_WIFI_NETWORK_NAME_INVALID_CHARACTERS,
                               NOTIFICATION_ID_ERROR_WIFI_NETWORK_NAME_INVALID_CHARACTERS,
                               WEB_NOTIFICATION_TYPE_ERROR, true);
        }
        return;
    }
    // The id is kept, not the pointer, because the object may be removed while the script runs.
    // wifiFinished__ looks it up again.
    long id = setting->id()->getP("value")->asLong();
    systemCommands__.run(password ? Configuration::KEY_WIFI_PASSWORD_COMMAND : Configuration::KEY_WIFI_NAME_COMMAND,
                         {value},
                         password ? Configuration::KEY_WIFI_PASSWORD_TIME_LIMIT : Configuration::KEY_WIFI_NAME_TIME_LIMIT,
                         [this, id, subtype, value](int status) {
                             wifiFinished__(id, subtype, value, status);
                             return 0;
                         });
    // This path does not pass through processWebRequestSettings__, so it has to move the queue on
    // itself.
    systemCommands__.step();
}

} // namespace railroadcontrol
} // namespace norvane
