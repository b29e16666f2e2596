#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_SETTINGSVIEW_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_SETTINGSVIEW_H

#include <string>

#include "railroad/railroadobjects/RailroadObject.h"
#include "railroad/railroadobjects/SettingsTables.h"

namespace norvane {
namespace railroadcontrol {

// One setting of the browser's settings pages (object type 19), a row of the
// settings table. Every manager process applies its settings objects to its
// own Settings record; the web manager renders them under their page's id
// and keyed by their "name", and takes the browser's edits back.
class SettingsView : public RailroadObject {
public:
    // What `unview` gives for a file name it refused; a refused backup file
    // name also clears the stored one.
    static const int FILE_NAME_REFUSED = 1;

    SettingsView();

    // Applies the accepted value to the process's Settings record and queues
    // INTERNAL_NOTIFICATION_ACTION_SETTING_CHANGED where the managers must act
    // on the change. Always true.
    bool managerInterpreter() override;
    // A setting has no model: nothing to do, false.
    bool trackplanManagerTask() override;
    // The entry of the setting on its page; `catalogue` is the settings
    // catalogue or null. The value of a password setting is never written.
    int view(Json::Value& root, parameter::view_type_t type, IWebObject* catalogue) override;
    // Requests the "value" of one entry of a browser edit on the setting's
    // value slot; -1 for a setting without one, FILE_NAME_REFUSED, else 0.
    int unview(Json::Value& root) override;
    int createViewObjectModel() override;
    // Whether the "value" of a browser edit is one the setting's page offers:
    // one of a selection's values, a number within a slider's range; any
    // value of another control. `catalogue` is the settings catalogue or null.
    bool offers(const Json::Value& root, IWebObject* catalogue);

    // Makes the entry `entryName` of root["parameter"] a selection of the
    // files in `folder` whose names begin with "RUVO" and are valid UTF-8,
    // plus "none". `object` is the setting rendered, or null.
    static void getFileList(const std::string& folder, Json::Value& root, const std::string& entryName,
                            IWebObject* object);

private:
    // The parameter that holds the value for the kind in "parameterType";
    // null when the kind has none.
    parameter::IPar* valueSlot__();
    void viewValue__(Json::Value& root, parameter::view_type_t type);
    void viewForm__(Json::Value& root, IWebObject* catalogue);
    // The setup of the entry `alias` with the setting's group, live flag and
    // order index, and its password flag when `withPassword`.
    void viewSetup__(Json::Value& root, const std::string& alias, const std::string& type, bool withPassword);
    // The form rows of subtypes with a fixed slider or select; false for
    // other subtypes and control types.
    bool viewFixedControl__(Json::Value& entry, int controlType);
    // The values or range a control of the form offers.
    void viewChoices__(Json::Value& entry, int controlType, IWebObject* catalogue);
    // The list of the settings catalogue for the subtype; false when there
    // is no catalogue or no list.
    bool viewCatalogueValues__(Json::Value& entry, IWebObject* catalogue);
    bool hiddenInForm__(int controlType);
    // True when a file name from the browser may become this setting's value.
    bool acceptsFileName__(const std::string& name);
    void queueSettingChanged__();
};

} // namespace railroadcontrol
} // namespace norvane

#endif
