#ifndef NORVANE_RAILROAD_TESTS_TESTSETTINGS_H
#define NORVANE_RAILROAD_TESTS_TESTSETTINGS_H

#include <memory>
#include <vector>

#include "railroad/railroadobjects/views/SettingsView.h"

namespace norvane {
namespace railroadcontrol {
namespace testsettings {

// The values of one settings row; parameterType 3 text, 10 number, 11
// decimal, 13 yes/no.
struct SettingRow {
    const char* name;
    int page;
    int subtype;
    int parameterType;
    int controlType;
    int intValue = -1;
    double doubleValue = -1.0;
    const char* stringValue = "";
    int protectedFlag = 0;
    int live = 0;
    int isPassword = 0;
    int orderIndex = 0;
};

// A setting as it comes from its row: every value current and deployed.
inline std::unique_ptr<SettingsView> makeSetting(const SettingRow& row)
{
    std::unique_ptr<SettingsView> setting(new SettingsView());
    setting->setPar("name", row.name);
    setting->setPar("settingTypes", row.page);
    setting->setPar("settingSubtype", row.subtype);
    setting->setPar("parameterType", row.parameterType);
    setting->setPar("controlType", row.controlType);
    setting->setPar("intValue", row.intValue);
    setting->setPar("doubleValue", row.doubleValue);
    setting->setPar("stringValue", row.stringValue);
    setting->setPar("protected", row.protectedFlag);
    setting->setPar("live", row.live);
    setting->setPar("isPassword", row.isPassword);
    setting->setPar("orderIndex", row.orderIndex);
    setting->deployChange();
    return setting;
}

// The pending notifications of an object, oldest first; takes them.
inline std::vector<InternalNotification> takeNotifications(Notifying& object)
{
    std::vector<InternalNotification> taken;
    while (object.hasNotifications()) {
        taken.push_back(object.getNextAction());
        object.setNextActionProcessed();
    }
    return taken;
}

} // namespace testsettings
} // namespace railroadcontrol
} // namespace norvane

#endif
