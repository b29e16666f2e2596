/*
 * Keeps a container of choices per setting subtype, fills it from dataset rows or catalogue JSON,
 * and turns it into a selection list. Both fill paths fetch their container through entry_, so
 * whatever arrives for one subtype gathers in one entry. Neither path empties the catalogue first;
 * a reader that wants a fresh start calls clear() beforehand. A choice read from a row carries all
 * three value forms, and the value type given to viewValues picks the one that names the list
 * member.
 */
#include "railroad/railroadobjects/catalogues/SettingsCatalogue.h"

#include <cstdio>
#include <string>

#include "parameter/Parameter.h"
#include "tools/CLogger.h"

namespace norvane {
namespace railroadcontrol {

using parameter::CParameterContainer;
using parameter::FIND_CRITERIA_NAME;
using parameter::IPar;
using parameter::IProp;
using parameter::norvane_prop_t;

namespace {

struct ChoiceColumn {
    const char* name;
    norvane_prop_t type;
};

// readFromDataset walks this table with a fixed bound of 3 and memberName fetches the same names
// by hand, so a new column needs a change in each of these places.
const ChoiceColumn VALUE_COLUMNS[] = {
    {"intValue", parameter::NORVANE_PROP_TYPE_INTEGER},
    {"doubleValue", parameter::NORVANE_PROP_TYPE_DOUBLE},
    {"stringValue", parameter::NORVANE_PROP_TYPE_STRING},
};

// The member name under which a choice is listed; false for a value type
// that lists nothing.
bool memberName(IPar* choice, norvane_prop_t valueType, std::string& name)
{
    switch (valueType) {
    case parameter::NORVANE_PROP_TYPE_STRING:
        name = choice->getP("stringValue")->asChar();
        return true;
    case parameter::NORVANE_PROP_TYPE_INTEGER:
    // Truth values share the integer column, so a stored 1 is listed as "1", not as "true".
    case parameter::NORVANE_PROP_TYPE_BOOL:
        name = std::to_string(choice->getP("intValue")->asInt());
        return true;
    case parameter::NORVANE_PROP_TYPE_DOUBLE: {
        char text[64];
        // "%f" writes six decimals: 2.5 is listed under "2.500000".
        std::snprintf(text, sizeof(text), "%f", choice->getP("doubleValue")->asDouble());
        name = text;
        return true;
    }
    default:
        return false;
    }
}

} // namespace

SettingsCatalogue::SettingsCatalogue() : RoCatalogue(CATALOGUE_TYPE_SETTINGS) {}

int SettingsCatalogue::readFromDataset(database::CDataset* dataSet)
{
    IProp* subtype = dataSet != nullptr ? dataSet->find("idSettingSubtypes", FIND_CRITERIA_NAME) : nullptr;
    IProp* alias = dataSet != nullptr ? dataSet->find("alias", FIND_CRITERIA_NAME) : nullptr;
    IProp* values[3] = {};
    bool complete = subtype != nullptr && alias != nullptr;
    // Stops at the first missing column. The row is dropped before entry_ could add an empty
    // subtype for it.
    for (int i = 0; i < 3 && complete; ++i) {
        values[i] = dataSet->find(VALUE_COLUMNS[i].name, FIND_CRITERIA_NAME);
        complete = values[i] != nullptr;
    }
    if (!complete) {
        LOGGER(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "%s: incomplete row skipped", name());
        return 0;
    }
    CParameterContainer* entry = entry_(subtype->asInt());
    parameter::Parameter* choice = new parameter::Parameter(alias->asChar(), parameter::NORVANE_PROP_TYPE_INTEGER,
                                                            parameter::NORVANE_PAR_VISIBILITY_VISIBLE);
    for (int i = 0; i < 3; ++i) {
        choice->addP(VALUE_COLUMNS[i].name, VALUE_COLUMNS[i].type);
        choice->getP(VALUE_COLUMNS[i].name)->set(values[i]);
    }
    entry->add(choice);
    return 0;
}

int SettingsCatalogue::ruvoize(Json::Value& root, ruvoize_type_t)
{
    ruvoizeElements_(root, [](Json::Value& element, CParameterContainer& entry) {
        entry.jsonize(element["states"], parameter::JSONIZE_FULL);
    });
    return 0;
}

int SettingsCatalogue::deruvoize(Json::Value& root)
{
    Json::Value elements = elementsOf_(root);
    for (Json::Value& element : elements) {
        int key = keyOf_(element, -1);
        if (key < 0) {
            continue;
        }
        CParameterContainer* entry = entry_(key);
        // Without an object here the subtype still has its entry, and viewValues then answers 0
        // instead of -1, even if it lists nothing.
        if (element["states"].isObject()) {
            entry->dejsonize(element["states"]);
        }
        entry->acceptChange();
    }
    deruvoizeId_(root);
    return 0;
}

int SettingsCatalogue::viewValues(Json::Value& root, IPar* sType, norvane_prop_t valueType)
{
    IProp* key = sType != nullptr ? sType->getP("value") : nullptr;
    CParameterContainer* entry = key != nullptr ? get(key->asInt()) : nullptr;
    if (entry == nullptr) {
        return -1;
    }
    for (IPar* choice : entry->elements) {
        std::string member;
        if (memberName(choice, valueType, member)) {
            root["values"][member] = choice->name();
        }
    }
    return 0;
}

} // namespace railroadcontrol
} // namespace norvane
