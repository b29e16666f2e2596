/*
 * Applies the values a browser sends for settings addressed by name, and files the settings
 * touched in the poll for deployment. The stored settings are first indexed by name; each member
 * of the request is then checked against what its page offers, applied, and interpreted. Two kinds
 * of member do more: a reset of the DC directions also changes the power supplies, and the show
 * switches for the WiFi key and the pin are answered with a reply to the page.
 */
#include <string>
#include <unordered_map>
#include <vector>

#include "railroad/manager/web/WebManager.h"
#include "railroad/manager/web/WebObjectValues.h"
#include "railroad/manager/web/WebRequest.h"
#include "railroad/railroadobjects/SettingsTables.h"
#include "railroad/railroadobjects/views/SettingsView.h"
#include "tools/TextTools.h"

namespace norvane {
namespace railroadcontrol {

namespace {

// The reply that turns a field of a settings page into a password field, or
// shows it in clear.
Json::Value passwordFieldReply(const char* page, const char* field, const char* choice, bool show)
{
    Json::Value reply;
    reply["id"] = page;
    reply["target"] = "system";
    // The two values run opposite: to show the field, "password" is false and the switch is "1".
    reply["parameter"][field]["setup"]["password"] = !show;
    reply["parameter"][choice]["value"] = show ? "1" : "0";
    return reply;
}

} // namespace

// Settings are named by their "name", not by an id; every setting of that
// name takes the value. A member without a value, or with one its page does
// not offer, changes nothing.
void WebManager::processWebRequestSystem__(const Json::Value& request, RequestPoll& poll)
{
    const Json::Value& parameters = WebRequest::member(request, "parameter");
    if (!parameters.isObject()) {
        return;
    }
    // Built once per request, so that the members need no walk through the store each. The
    // pointers belong to the store and are used within this call only.
    std::unordered_map<std::string, std::vector<IWebObject*>> settingsByName;
    for (IWebObject* obj : objectstorage.objects->elements) {
        parameter::IProp* name = dynamic_cast<SettingsView*>(obj) != nullptr ? WebObjectValues::valueOf(obj, "name")
                                                                               : nullptr;
        if (name != nullptr) {
            // Only SettingsView objects get in, which the static_cast further down relies on.
            settingsByName[name->asChar()].push_back(obj);
        }
    }
    for (const std::string& name : parameters.getMemberNames()) {
        Json::Value value = parameters[name];
        if (!value.isObject() || !value.isMember("value")) {
            LOGGER(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "setting %s without a value skipped",
                   tools::TextTools::escaped(name).c_str());
            continue;
        }
        // A name no setting has walks this empty list: nothing is set, yet the show switches below
        // are still answered.
        static const std::vector<IWebObject*> none;
        auto named = settingsByName.find(name);
        for (IWebObject* setting : named != settingsByName.end() ? named->second : none) {
            // A command rather than a plain value: when the flag is set, both isolator ids of
            // every power supply are requested as 0. The setting itself then goes on to the common
            // steps below.
            if (name == "resetDCDirections") {
                if (WebRequest::flag(WebRequest::member(value, "value"))) {
                    for (IWebObject* obj : objectstorage.objects->elements) {
                        if (WebObjectValues::typeOf(obj) != OBJECT_TYPE_POWERSUPPLY) {
                            continue;
                        }
                        for (const char* isolator :
                             {"inIsolatorIdIfDirectionPositive", "outIsolatorIdIfDirectionPositive"}) {
                            parameter::IProp* value = WebObjectValues::valueOf(obj, isolator);
                            if (value != nullptr) {
                                // Requested, not set: the 0 stays pending until the poll deploys
                                // it, for which the supply's id is filed below.
                                value->request(0);
                            }
                        }
                        poll.requests.insert(WebObjectValues::idOf(obj));
                    }
                    poll.sendReanalyzeTrackplan = true;
                }
            } else if (!static_cast<SettingsView*>(setting)->offers(value, catalogueOf__(setting))) {
                LOGGER(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                       "value refused for setting %s: not one its page offers", tools::TextTools::escaped(name).c_str());
                // A refused value skips the interpreting and filing below for this setting; others
                // of the same name are still tried.
                continue;
            } else if (setting->unview(value) == SettingsView::FILE_NAME_REFUSED &&
                       WebObjectValues::intOf(setting, "settingSubtype") == SETTING_SUBTYPE_BACKUP_FILENAME) {
                // unview has already run as part of the condition. A refused file name is reported
                // for the backup name alone, and the steps below follow either way.
                sendNotification__(WEB_ERROR_CODE_BACKUP_NO_NAME, NOTIFICATION_ID_INFO_BACKUP_NO_NAME,
                                   WEB_NOTIFICATION_TYPE_ERROR, false);
            }
            int subtype = WebObjectValues::intOf(setting, "settingSubtype");
            // Asked after unview, so a WiFi name or key that left nothing pending starts no WiFi
            // handling.
            if ((subtype == SETTING_SUBTYPE_WIFI_KEY || subtype == SETTING_SUBTYPE_WIFI_NAME) && setting->requested()) {
                processWebRequestWifiSetting__(setting);
            }
            setting->managerInterpreter();
            // Filed without asking requested(), unlike in processWebRequestChange__.
            poll.requests.insert(WebObjectValues::idOf(setting));
        }
        // Outside the loop over the settings, so a page gets one reply however many settings share
        // the name. "showPin" switched on answers page "s2" with "pin" in clear.
        bool show = WebRequest::flag(WebRequest::member(value, "value"));
        if (name == "showWifiPassword") {
            sendToWebsocket__(passwordFieldReply("s1", "wifiKey", "showWifiPassword", show));
        } else if (name == "showPin") {
            sendToWebsocket__(passwordFieldReply("s2", "pin", "showPin", show));
        }
    }
}

} // namespace railroadcontrol
} // namespace norvane
