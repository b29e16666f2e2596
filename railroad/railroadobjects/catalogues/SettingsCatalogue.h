#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_CATALOGUES_SETTINGSCATALOGUE_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_CATALOGUES_SETTINGSCATALOGUE_H

#include "parameter/CParameterContainer.h"
#include "railroad/railroadobjects/catalogues/RoCatalogue.h"
#include "tools/singleton/TSingleton.h"

namespace norvane {
namespace railroadcontrol {

// The choices of each setting subtype; one per process. A choice is a
// parameter named by its alias with the properties "intValue",
// "doubleValue" and "stringValue".
class SettingsCatalogue : public RoCatalogue<int, parameter::CParameterContainer>,
                          public TSingleton<SettingsCatalogue> {
public:
    SettingsCatalogue();

    // One row, one choice: columns "idSettingSubtypes", "alias", "intValue",
    // "doubleValue" and "stringValue". Choices keep their row order.
    int readFromDataset(database::CDataset* dataSet) override;
    // The catalogue JSON with "states" (the choices' storage form) per subtype.
    int ruvoize(Json::Value& root, ruvoize_type_t type) override;
    // Merges the JSON's choices into the entries and accepts them.
    int deruvoize(Json::Value& root) override;
    const char* name() override { return "SettingsCatalogue"; }

    // The selection list of the setting subtype that `sType` holds: one
    // member of root["values"] per choice, named by the choice's value in
    // the form of `valueType`, holding its alias. -1 for a subtype without
    // entry.
    int viewValues(Json::Value& root, parameter::IPar* sType, parameter::norvane_prop_t valueType);
};

} // namespace railroadcontrol
} // namespace norvane

#endif
