#include <string>
#include <vector>

#include "railroad/manager/web/WebManager.h"
#include "railroad/manager/web/WebObjectValues.h"
#include "railroad/manager/web/WebRequest.h"
#include "railroad/railroadobjects/SettingsTables.h"
#include "railroad/railroadobjects/views/SettingsView.h"

namespace norvane {
namespace railroadcontrol {

namespace {

bool named(IWebObject* setting, const std::string& name)
{
    parameter::IProp* value = WebObjectValues::valueOf(setting, "name");
    return value != nullptr && name == value->asChar();
}

// The reply that turns a field of a settings page into a password field, or
// shows it in clear.
Json::Value passwordFieldReply(const char* page, const char* field, const char* choice, bool show)
{
    Json::Value reply;
    reply["id"] = page;
    reply["target"] = "system";
    reply["parameter"][field]["setup"]["password"] = !show;
    reply["parameter"][choice]["value"] = show ? "1" : "0";
    return reply;
}

} // namespace

// Settings are named by their "name", not by an id; every setting of that
// name takes the value.
void WebManager::processWebRequestSystem__(const Json::Value& request, RequestPoll& poll)
{
    const Json::Value& parameters = WebRequest::member(request, "parameter");
    if (!parameters.isObject()) {
        return;
    }
    std::vector<IWebObject*> settings;
    for (IWebObject* obj : objectstorage.objects->elements) {
        if (dynamic_cast<SettingsView*>(obj) != nullptr) {
            settings.push_back(obj);
        }
    }
    for (const std::string& name : parameters.getMemberNames()) {
        Json::Value value = parameters[name];
        for (IWebObject* setting : settings) {
            if (!named(setting, name)) {
                continue;
            }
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
                                value->request(0);
                            }
                        }
                        poll.requests.insert(WebObjectValues::idOf(obj));
                    }
                    poll.sendReanalyzeTrackplan = true;
                }
            } else {
                setting->unview(value);
            }
            int subtype = WebObjectValues::intOf(setting, "settingSubtype");
            if ((subtype == SETTING_SUBTYPE_WIFI_KEY || subtype == SETTING_SUBTYPE_WIFI_NAME) && setting->requested()) {
                processWebRequestWifiSetting__(setting);
            }
            setting->managerInterpreter();
            poll.requests.insert(WebObjectValues::idOf(setting));
        }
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
