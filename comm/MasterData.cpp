/*
 * Turns the fixed-layout master record of a module into typed fields. set() checks the record's
 * length once, cuts each field out by offset through the small readers below, and then derives the
 * subtype from the item type and the model code. setDirect() skips all decoding and takes over a
 * ready record, subtype included. The readers do no bounds checks of their own, so they rely on
 * set() having refused short records first.
 */
#include "comm/MasterData.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "tools/CLogger.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// The key needs the item type as well as the code, because some codes occur under two types: "PAV"
// is subtype 13 for a bridge but 26 for a box.
const std::map<std::pair<item_type_t, std::string>, item_subtype_t> itemSubtypeMap = {
    {{ITEM_TYPE_BRIDGE, "DAV"}, ITEM_SUBTYPE_BRIDGE_DAV}, {{ITEM_TYPE_BRIDGE, "DEV"}, ITEM_SUBTYPE_BRIDGE_DEV},
    {{ITEM_TYPE_BRIDGE, "DIV"}, ITEM_SUBTYPE_BRIDGE_DIV}, {{ITEM_TYPE_BRIDGE, "TAV"}, ITEM_SUBTYPE_BRIDGE_TAV},
    {{ITEM_TYPE_BRIDGE, "PAV"}, ITEM_SUBTYPE_BRIDGE_PAV}, {{ITEM_TYPE_BRIDGE, "PEV"}, ITEM_SUBTYPE_BRIDGE_PEV},
    {{ITEM_TYPE_BRIDGE, "SAV"}, ITEM_SUBTYPE_BRIDGE_SAV}, {{ITEM_TYPE_BRIDGE, "WAV"}, ITEM_SUBTYPE_BRIDGE_WAV},
    {{ITEM_TYPE_BRIDGE, "FAV"}, ITEM_SUBTYPE_BRIDGE_FAV}, {{ITEM_TYPE_BRIDGE, "GOX"}, ITEM_SUBTYPE_BRIDGE_GOX},
    {{ITEM_TYPE_BRIDGE, "NOX"}, ITEM_SUBTYPE_BRIDGE_NOX}, {{ITEM_TYPE_BRIDGE, "QOX"}, ITEM_SUBTYPE_BRIDGE_QOX},
    {{ITEM_TYPE_BRIDGE, "QEX"}, ITEM_SUBTYPE_BRIDGE_QEX}, {{ITEM_TYPE_BRIDGE, "JOX"}, ITEM_SUBTYPE_BRIDGE_JOX},
    {{ITEM_TYPE_BRIDGE, "JEX"}, ITEM_SUBTYPE_BRIDGE_JEX}, {{ITEM_TYPE_BOX, "BAV"}, ITEM_SUBTYPE_BOX_BAV},
    {{ITEM_TYPE_BOX, "FAV"}, ITEM_SUBTYPE_BOX_FAV},       {{ITEM_TYPE_BOX, "PAV"}, ITEM_SUBTYPE_BOX_PAV},
    {{ITEM_TYPE_BOX, "WAV"}, ITEM_SUBTYPE_BOX_WAV},       {{ITEM_TYPE_MUX, "TEV"}, ITEM_SUBTYPE_MUX_TEV},
    {{ITEM_TYPE_MUX, "BEV"}, ITEM_SUBTYPE_MUX_BEV},       {{ITEM_TYPE_MUX, "WEV"}, ITEM_SUBTYPE_MUX_WEV},
};

const std::map<item_subtype_t, std::string> itemSubtypeCONToStringMap = {
    {ITEM_SUBTYPE_CON_PAV, "CON-PAV"},
    {ITEM_SUBTYPE_CON_BAV, "CON-BAV"},
    {ITEM_SUBTYPE_CON_CAV, "CON-CAV"},
};

namespace {

// Field positions and lengths of the master record.
const int OPAQUE_OFFSET = 0;
const int OPAQUE_LENGTH = 16;
const int MANUFACTURER_PRIM_OFFSET = 16;
const int MANUFACTURER_SEC_OFFSET = 18;
const int ITEM_NUMBER_PRIM_OFFSET = 20;
const int ITEM_NUMBER_SEC_OFFSET = 28;
const int ITEM_NUMBER_LENGTH = 8;
const int DESCRIPTION_OFFSET = 36;
// Offset 36 plus 17 ends at 53, where the model code starts; a change of one length has to move
// every later offset.
const int DESCRIPTION_LENGTH = 17;
const int MODEL_CODE_OFFSET = 53;
const int MODEL_CODE_LENGTH = 3;
const int ITEM_TYPE_OFFSET = 56;
const int PRECONFIGURABLE_OFFSET = 57;
const int CONFIG_UPDATES_OFFSET = 58;
const int RESERVED_OFFSET = 59;
const int RESERVED_LENGTH = 2;
const int HW_REVISION_OFFSET = 61;
const int PSU_VOLTAGE_OFFSET = 62;
const int PSU_POWER_OFFSET = 63;
const int MANUFACTURER_DATA_OFFSET = 64;
const int MANUFACTURER_DATA_LENGTH = 20;
const int TIME_FACTOR_MIN_VALUE_OFFSET = 84;
const int TIME_FACTOR_MIN_EXPONENT_OFFSET = 86;
const int TIME_FACTOR_MAX_VALUE_OFFSET = 87;
const int TIME_FACTOR_MAX_EXPONENT_OFFSET = 89;
const int SYMBOL_OFFSET = 90;
// 90 + 6 = 96, which is RECORD_SIZE: the one length check in set() covers all offsets here as long
// as no field reaches past this end.
const int SYMBOL_LENGTH = 6;

int unsignedByte(const char* record, int offset)
{
    // Plain char may be signed; without the cast a byte of 0xF0 could come out as -16 instead of
    // 240.
    return static_cast<unsigned char>(record[offset]);
}

int signedByte(const char* record, int offset)
{
    // The counterpart for fields that may be negative: 0xFE gives -2.
    return static_cast<signed char>(record[offset]);
}

int unsignedWord(const char* record, int offset)
{
    // High byte first: the bytes 0x01 0x2C give 1 * 256 + 44 = 300.
    return unsignedByte(record, offset) << 8 | unsignedByte(record, offset + 1);
}

// A text field ends at its first zero byte or at its length.
std::string text(const char* record, int offset, int length)
{
    const char* start = record + offset;
    // A field filled to its last byte has no zero; strnlen then stops at `length` and keeps the
    // next field out of the text.
    return std::string(start, strnlen(start, static_cast<size_t>(length)));
}

// Digits after optional blanks and a sign, up to the first other character;
// the field has no terminator of its own, so reading ends at its length too.
int decimal(const char* record, int offset)
{
    const char* field = record + offset;
    int at = 0;
    // The cast matters: isspace() is undefined for negative char values other than EOF.
    while (at < ITEM_NUMBER_LENGTH && std::isspace(static_cast<unsigned char>(field[at]))) {
        ++at;
    }
    bool negative = false;
    if (at < ITEM_NUMBER_LENGTH && (field[at] == '+' || field[at] == '-')) {
        negative = field[at] == '-';
        ++at;
    }
    // At most eight digits: the value stays far inside an int.
    int value = 0;
    // The field "  -12x34" stops at the x and gives -12; a field without digits gives 0.
    for (; at < ITEM_NUMBER_LENGTH && field[at] >= '0' && field[at] <= '9'; ++at) {
        value = value * 10 + (field[at] - '0');
    }
    return negative ? -value : value;
}

std::string symbol(const char* record)
{
    std::string result;
    for (int i = 0; i < SYMBOL_LENGTH; ++i) {
        // Three digits and the terminator; a byte is at most 255, so nothing is cut off. Zero
        // padding makes the result 18 characters long whatever the bytes: 7 becomes "007".
        char digits[4];
        std::snprintf(digits, sizeof(digits), "%03d", unsignedByte(record, SYMBOL_OFFSET + i));
        result += digits;
    }
    return result;
}

} // namespace

// Value-initialising the base sets its numbers to zero and its flag to false, so an object that
// was never filled has defined content.
MasterData::MasterData() : masterData_t()
{
    itemSubtype = ITEM_SUBTYPE_UNKNOWN;
    itemType = ITEM_TYPE_BRAIN;
}

MasterData::~MasterData() {}

int MasterData::set(const char* record, size_t length)
{
    if (record == nullptr) {
        tools::CLogger::getInstance()->error("no master record given", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__,
                                             __FUNCTION__);
        return -1;
    }
    // Both refusals come before the first assignment, so a failed call leaves the earlier content
    // whole.
    if (length < static_cast<size_t>(RECORD_SIZE)) {
        tools::CLogger::getInstance()->error(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                             "master record of %zu bytes is shorter than %d bytes, ignored", length,
                                             RECORD_SIZE);
        return -1;
    }
    opaqueField = text(record, OPAQUE_OFFSET, OPAQUE_LENGTH);
    manufacturerPrim = unsignedWord(record, MANUFACTURER_PRIM_OFFSET);
    manufacturerSec = unsignedWord(record, MANUFACTURER_SEC_OFFSET);
    itemNumberPrim = decimal(record, ITEM_NUMBER_PRIM_OFFSET);
    itemNumberSec = decimal(record, ITEM_NUMBER_SEC_OFFSET);
    itemDescription = text(record, DESCRIPTION_OFFSET, DESCRIPTION_LENGTH);
    std::string modelCode = text(record, MODEL_CODE_OFFSET, MODEL_CODE_LENGTH);
    // Any byte passes, even one that names no type; it simply finds no entry in the subtype map
    // below.
    itemType = static_cast<item_type_t>(unsignedByte(record, ITEM_TYPE_OFFSET));
    itemPreconfigurable = record[PRECONFIGURABLE_OFFSET] != 0;
    numItemConfigUpdates = unsignedByte(record, CONFIG_UPDATES_OFFSET);
    reserved = text(record, RESERVED_OFFSET, RESERVED_LENGTH);
    hwRevision = unsignedByte(record, HW_REVISION_OFFSET);
    psuVoltage = signedByte(record, PSU_VOLTAGE_OFFSET);
    psuPower = unsignedByte(record, PSU_POWER_OFFSET);
    manufacturerData = text(record, MANUFACTURER_DATA_OFFSET, MANUFACTURER_DATA_LENGTH);
    timeFactorMinValue = unsignedWord(record, TIME_FACTOR_MIN_VALUE_OFFSET);
    timeFactorMinExponent = signedByte(record, TIME_FACTOR_MIN_EXPONENT_OFFSET);
    timeFactorMaxValue = unsignedWord(record, TIME_FACTOR_MAX_VALUE_OFFSET);
    timeFactorMaxExponent = signedByte(record, TIME_FACTOR_MAX_EXPONENT_OFFSET);
    symbolID = symbol(record);

    // Older modules carry the model code only at the end of their description.
    if (modelCode.empty() && itemDescription.size() > static_cast<size_t>(MODEL_CODE_LENGTH)) {
        // The description "Modul PAV" yields "PAV". A trailing blank would count among the three
        // characters and make the lookup miss.
        modelCode = itemDescription.substr(itemDescription.size() - MODEL_CODE_LENGTH);
    }
    // Types without entries, such as ITEM_TYPE_BRICK, end as ITEM_SUBTYPE_UNKNOWN here, as does an
    // unlisted code; neither makes the call fail.
    auto found = itemSubtypeMap.find(std::make_pair(itemType, modelCode));
    itemSubtype = found == itemSubtypeMap.end() ? ITEM_SUBTYPE_UNKNOWN : found->second;

    LOGGER(itemDescription, tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    return 0;
}

void MasterData::setDirect(const masterData_t& record)
{
    // The class's own assignment hides that of the base, hence the qualified call. The subtype is
    // copied as given, not derived from the model code.
    masterData_t::operator=(record);
}

std::string MasterData::get() const
{
    // Decoding does not fill this text: after set() on a fresh object it is still empty.
    return raw;
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
