#ifndef NORVANE_COMM_MASTERDATA_H
#define NORVANE_COMM_MASTERDATA_H

#include <cstddef>
#include <map>
#include <string>
#include <utility>

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// Kind of a module as its EEPROM names it (6 and 7 are not used). The fixed
// underlying type keeps any byte read from a device a valid value.
enum item_type_t : int {
    ITEM_TYPE_BRAIN = 0,
    ITEM_TYPE_BASE = 1,
    ITEM_TYPE_PSU = 2,
    ITEM_TYPE_BRICK = 3,
    ITEM_TYPE_BOX = 4,
    ITEM_TYPE_MUX = 5,
    ITEM_TYPE_BRIDGE = 8,
    ITEM_TYPE_PNP = 9
};

enum item_subtype_t {
    ITEM_SUBTYPE_UNKNOWN = 0,
    ITEM_SUBTYPE_TURNOUT_LEFT = 1,
    ITEM_SUBTYPE_TURNOUT_RIGHT = 2,
    ITEM_SUBTYPE_TURNOUT_THREE = 3,
    ITEM_SUBTYPE_TURNOUT_CROSS = 4,
    ITEM_SUBTYPE_TURNOUT_Y = 5,
    ITEM_SUBTYPE_TURNOUT_CURVE_LEFT = 6,
    ITEM_SUBTYPE_TURNOUT_CURVE_RIGHT = 7,
    ITEM_SUBTYPE_TURNOUT_SCISSORS = 8,
    ITEM_SUBTYPE_BRIDGE_DAV = 9,
    ITEM_SUBTYPE_BRIDGE_DEV = 10,
    ITEM_SUBTYPE_BRIDGE_DIV = 11,
    ITEM_SUBTYPE_BRIDGE_TAV = 12,
    ITEM_SUBTYPE_BRIDGE_PAV = 13,
    ITEM_SUBTYPE_BRIDGE_PEV = 14,
    ITEM_SUBTYPE_BRIDGE_SAV = 15,
    ITEM_SUBTYPE_BRIDGE_WAV = 16,
    ITEM_SUBTYPE_BRIDGE_FAV = 17,
    ITEM_SUBTYPE_BRIDGE_GOX = 18,
    ITEM_SUBTYPE_BRIDGE_NOX = 19,
    ITEM_SUBTYPE_BRIDGE_QOX = 20,
    ITEM_SUBTYPE_BRIDGE_QEX = 21,
    ITEM_SUBTYPE_BRIDGE_JOX = 22,
    ITEM_SUBTYPE_BRIDGE_JEX = 23,
    ITEM_SUBTYPE_BOX_BAV = 24,
    ITEM_SUBTYPE_BOX_FAV = 25,
    ITEM_SUBTYPE_BOX_PAV = 26,
    ITEM_SUBTYPE_BOX_WAV = 27,
    ITEM_SUBTYPE_MUX_TEV = 28,
    ITEM_SUBTYPE_MUX_BEV = 29,
    ITEM_SUBTYPE_MUX_WEV = 30,
    ITEM_SUBTYPE_BRICK_NIM_E = 31,
    ITEM_SUBTYPE_BRICK_NIM_F = 32,
    ITEM_SUBTYPE_CON_PAV = 33,
    ITEM_SUBTYPE_CON_BAV = 34,
    ITEM_SUBTYPE_CON_CAV = 35,
    ITEM_SUBTYPE_COUNT = 36
};

// Subtype by item type and three-character model code.
extern const std::map<std::pair<item_type_t, std::string>, item_subtype_t> itemSubtypeMap;
// Display names of the connector modules.
extern const std::map<item_subtype_t, std::string> itemSubtypeCONToStringMap;

// The master record's content as a plain record, for modules without an EEPROM.
struct masterData_t {
    std::string raw;
    std::string opaqueField;
    int manufacturerPrim;
    int manufacturerSec;
    int itemNumberPrim;
    int itemNumberSec;
    std::string itemDescription;
    item_subtype_t itemSubtype;
    item_type_t itemType;
    bool itemPreconfigurable;
    int numItemConfigUpdates;
    std::string reserved;
    int hwRevision;
    int psuVoltage;
    int psuPower;
    std::string manufacturerData;
    int timeFactorMinValue;
    int timeFactorMinExponent;
    int timeFactorMaxValue;
    int timeFactorMaxExponent;
    std::string symbolID;
};

// The master record ("masterData" table) of a module's EEPROM; its fields
// are those of the plain record.
class MasterData : public masterData_t {
public:
    // Size of the record in the EEPROM.
    static constexpr int RECORD_SIZE = 96;

    MasterData();
    MasterData(const MasterData& other) = default;
    MasterData& operator=(const MasterData& other) = default;
    virtual ~MasterData();

    // Decodes the first RECORD_SIZE of the `length` bytes at `record`; `raw`
    // stays as it was. 0; -1 for a missing or shorter record, which is
    // logged and changes no field.
    int set(const char* record, size_t length);
    // Takes every field of the plain record, `raw` included.
    void setDirect(const masterData_t& record);
    std::string get() const;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
