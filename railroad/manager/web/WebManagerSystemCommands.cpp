/*
 * Handles what follows when a system command has ended: each callback turns the exit status into a
 * message for the browsers and, for backup, restore and update, returns how many microseconds the
 * queue pauses afterwards. The status numbers are an agreement with the scripts and differ from
 * one script to the next. wifiFinished__ also puts the new value into the settings object, which
 * was left unchanged while the script ran. resetPassword__ works the other way round: it sends its
 * message first and has a subtask queue the command later.
 */
#include <string>

#include "railroad/manager/Helper/ManagerSubTaskRestartIn1Min.h"
#include "railroad/manager/web/WebManager.h"
#include "railroad/railroadobjects/SettingsTables.h"
#include "tools/CLogger.h"
#include "tools/Configuration.h"

namespace norvane {
namespace railroadcontrol {

using tools::Configuration;
using tools::LOG_LEVEL_BASIC;

namespace {

// After a started backup or update the service is about to stop: the
// browsers get time to show the message before anything else happens.
const uint64_t STARTED_PAUSE_MICROSECONDS = 6000000;

} // namespace

// Status 0 means the backup has started, 2 that there is no card and 3 that the file name is
// missing. Any other number, such as 1, gives the general error. Only a started backup asks for a
// pause; after an error the queue goes on at once.
uint64_t WebManager::backupFinished__(int status)
{
    LOGGER("backup status " + std::to_string(status), LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    switch (status) {
    case 0:
        sendNotification__(WEB_MESSAGE_CODE_BACKUP_STARTING, NOTIFICATION_ID_INFO_BACKUP_STARTING,
                           WEB_NOTIFICATION_TYPE_INFO, false);
        return STARTED_PAUSE_MICROSECONDS;
    case 2:
        sendNotification__(WEB_ERROR_CODE_BACKUP_NO_CARD, NOTIFICATION_ID_INFO_BACKUP_NO_CARD,
                           WEB_NOTIFICATION_TYPE_ERROR, false);
        return 0;
    case 3:
        sendNotification__(WEB_ERROR_CODE_BACKUP_NO_NAME, NOTIFICATION_ID_INFO_BACKUP_NO_NAME,
                           WEB_NOTIFICATION_TYPE_ERROR, false);
        return 0;
    default:
        sendNotification__(WEB_ERROR_CODE_BACKUP_UNKNOWN_ERROR, NOTIFICATION_ID_INFO_BACKUP_UNKNOWN_ERROR,
                           WEB_NOTIFICATION_TYPE_ERROR, false);
        return 0;
    }
}

// The numbers are not those of backupFinished__: here 1 stands for a wrong version and 4, not 3,
// for a missing name, so a restore status of 3 ends in the general error. The two switches cannot
// be merged without changing the scripts.
uint64_t WebManager::restoreFinished__(int status)
{
    LOGGER("restore status " + std::to_string(status), LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    switch (status) {
    case 0:
        sendNotification__(WEB_MESSAGE_CODE_RESTORE_STARTING, NOTIFICATION_ID_INFO_RESTORE_STARTING,
                           WEB_NOTIFICATION_TYPE_INFO, false);
        break;
    case 1:
        sendNotification__(WEB_ERROR_CODE_RESTORE_WRONG_VERSION, NOTIFICATION_ID_INFO_RESTORE_WRONG_VERSION,
                           WEB_NOTIFICATION_TYPE_ERROR, false);
        break;
    case 2:
        sendNotification__(WEB_ERROR_CODE_RESTORE_NO_CARD, NOTIFICATION_ID_INFO_RESTORE_NO_CARD,
                           WEB_NOTIFICATION_TYPE_ERROR, false);
        break;
    case 4:
        sendNotification__(WEB_ERROR_CODE_RESTORE_NO_NAME, NOTIFICATION_ID_INFO_RESTORE_NO_NAME,
                           WEB_NOTIFICATION_TYPE_ERROR, false);
        break;
    default:
        sendNotification__(WEB_ERROR_CODE_RESTORE_UNKNOWN_ERROR, NOTIFICATION_ID_INFO_RESTORE_UNKNOWN_ERROR,
                           WEB_NOTIFICATION_TYPE_ERROR, false);
        break;
    }
    // No outcome of a restore holds the queue back, not even a started one.
    return 0;
}

// Every status but 0 gives the same message. As after a backup, only a started update pauses the
// queue, so that its message can be read before the service stops.
uint64_t WebManager::updateFinished__(int status)
{
    if (status == 0) {
        sendNotification__(WEB_MESSAGE_CODE_UPDATE_STARTING, NOTIFICATION_ID_INFO_START_UPDATE,
                           WEB_NOTIFICATION_TYPE_INFO, false);
        return STARTED_PAUSE_MICROSECONDS;
    }
    sendNotification__(WEB_ERROR_CODE_UPDATE_FAILED, NOTIFICATION_ID_INFO_UPDATE_FAILED, WEB_NOTIFICATION_TYPE_ERROR,
                       false);
    return 0;
}

// The setting may have gone while the script ran; then only the message is
// sent.
void WebManager::wifiFinished__(long settingId, int subtype, const std::string& value, int status)
{
    // Any subtype other than the key counts as the network name. processWebRequestWifiSetting__
    // lets only these two through.
    const bool password = subtype == SETTING_SUBTYPE_WIFI_KEY;
    // There is nothing to undo after a failure: the requested change was refused before the script
    // started, so the setting still holds its old value.
    if (status != 0) {
        if (password) {
            sendNotification__(WEB_ERROR_WIFI_PASSWORD_COULD_NOT_BE_CHANGED,
                               NOTIFICATION_ID_ERROR_WIFI_PASSWORD_COULD_NOT_BE_CHANGED, WEB_NOTIFICATION_TYPE_ERROR,
                               true);
        } else {
            sendNotification__(WEB_ERROR_WIFI_NETWORK_NAME_COULD_NOT_BE_CHANGED,
                               NOTIFICATION_ID_ERROR_WIFI_NETWORK_NAME_COULD_NOT_BE_CHANGED,
                               WEB_NOTIFICATION_TYPE_ERROR, true);
        }
        return;
    }
    if (password) {
        sendNotification__(WEB_MESSAGE_WIFI_PASSWORD_CHANGED_SUCCESSFULLY,
                           NOTIFICATION_ID_INFO_WIFI_PASSWORD_CHANGED_SUCCESSFULLY, WEB_NOTIFICATION_TYPE_INFO, false);
    } else {
        sendNotification__(WEB_MESSAGE_WIFI_NETWORK_NAME_CHANGED_SUCCESSFULLY,
                           NOTIFICATION_ID_INFO_WIFI_NETWORK_NAME_CHANGED_SUCCESSFULLY, WEB_NOTIFICATION_TYPE_INFO,
                           false);
    }
    // Looked up by id because the object seen at the start may no longer exist. The success
    // message above has been sent by now, as the script has done its work whether or not the
    // object is still there.
    IWebObject* setting = objectstorage.objects->findObject(settingId, OBJECT_TYPE_SETTINGS);
    if (setting == nullptr || setting->getPar("stringValue") == nullptr) {
        return;
    }
    // The browser's request was discarded earlier, so it is made again from the kept copy. Request
    // and acceptance must come before managerInterpreter() and the update, or these would still
    // work with the old value.
    setting->getPar("stringValue")->getP("value")->request(value.c_str());
    setting->acceptChange();
    setting->managerInterpreter();
    updateAndDeployIWebObject__(setting);
}

// One reset is enough: a second request while one waits is only logged.
void WebManager::resetPassword__()
{
    // A waiting reset is recognised by the subtask's class alone. Another use of
    // ManagerSubTaskRestartIn1Min in subtasks_ would therefore block the password reset as well.
    for (IManagerSubTask* subtask : subtasks_) {
        if (dynamic_cast<ManagerSubTaskRestartIn1Min*>(subtask) != nullptr) {
            LOGGER("password reset already pending", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            return;
        }
    }
    // Sent when the reset is scheduled, so it says nothing about whether the command will succeed.
    sendNotificationMsgTextString__("Passwort zurücksetzen", NOTIFICATION_ID_INFO_RESETTING_PASSWORD,
                                    WEB_NOTIFICATION_TYPE_PASSWORD_RESET, true);
    // The command runs like every other system command, without stopping
    // the run turn; its failure is logged when it ends.
    subtasks_.push_back(new ManagerSubTaskRestartIn1Min([this](const std::vector<std::string>&) {
        // Runs when the subtask calls it, not here. It merely queues the command, so the call
        // returns without waiting for the script.
        systemCommands__.run(Configuration::KEY_RESET_PASSWORD_COMMAND, {}, Configuration::KEY_RESET_PASSWORD_TIME_LIMIT,
                             [](int status) {
                                 if (status != 0) {
                                     tools::CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                                                          "password reset failed with status %d",
                                                                          status);
                                 }
                                 return 0;
                             });
        // Returned before the command's result is known; the script's status goes to the inner
        // callback instead.
        return 0;
    }));
}

} // namespace railroadcontrol
} // namespace norvane
