/*
 * Supplies plugs and master data for items known only by a serial and an item subtype. One pass
 * over the brain's E and F bricks either notes a CON already in pnps__ or plugs in the brick
 * itself. New plugs and master data records draw on the same constant table, so both describe a
 * subtype from one row. Naming a terminal block goes from its serial to the brick and on to the
 * CON's plug, so pnps__ and plugsMap__ must be filled first.
 */
#include <map>
#include <memory>
#include <string>

#include "hardware/brain/Brain.h"
#include "railroad/manager/base/BaseManager.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "tools/CLogger.h"
#include "tools/TextTools.h"

namespace norvane {
namespace railroadcontrol {

using hardware::Brick;
using hardware::Serial;
using tools::LOG_LEVEL_BASIC;
using trackplan::PlugView;
using trackplan::item_subtype_t;
using trackplan::item_type_t;
using trackplan::masterData_t;

namespace {

// The CON serials of a brick, its serial followed by these; the first one
// known is the brick's CON.
const char* const CON_SUFFIXES[] = {"-0400", "-0600", "-1000"};
// Characters 19 and 20 of a terminal block's virtual serial: its number.
const size_t BLOCK_NUMBER_AT = 19;
const size_t BLOCK_NUMBER_LENGTH = 2;
const char* const NO_SYMBOL = "000000000000000000";

// How a virtual plug of each item subtype is described: a CON and its
// terminal blocks by the CON's name, a brick by its own.
struct virtual_item_t {
    item_subtype_t itemSubtype;
    // Has the same type as itemSubtype, so a table row with the two swapped still compiles.
    item_subtype_t con;
    const char* description;
    item_type_t itemType;
    trackplan::plug_type_t subtype;
    const char* subSubtype;
};

const virtual_item_t VIRTUAL_ITEMS[] = {
    {trackplan::ITEM_SUBTYPE_BRIDGE_DAV, trackplan::ITEM_SUBTYPE_CON_CAV, " Kl-Block", trackplan::ITEM_TYPE_BRIDGE,
     trackplan::PLUG_TYPE_UNKNOWN, ""},
    {trackplan::ITEM_SUBTYPE_BRIDGE_TAV, trackplan::ITEM_SUBTYPE_CON_BAV, " Kl-Block", trackplan::ITEM_TYPE_BRIDGE,
     trackplan::PLUG_TYPE_UNKNOWN, ""},
    {trackplan::ITEM_SUBTYPE_BRIDGE_PAV, trackplan::ITEM_SUBTYPE_CON_PAV, " Kl-Block", trackplan::ITEM_TYPE_BRIDGE,
     trackplan::PLUG_TYPE_UNKNOWN, ""},
    {trackplan::ITEM_SUBTYPE_BRICK_NIM_E, trackplan::ITEM_SUBTYPE_UNKNOWN, "BRICK-E", trackplan::ITEM_TYPE_BRICK,
     trackplan::PLUG_TYPE_UNKNOWN, ""},
    {trackplan::ITEM_SUBTYPE_BRICK_NIM_F, trackplan::ITEM_SUBTYPE_UNKNOWN, "BRICK-F", trackplan::ITEM_TYPE_BRICK,
     trackplan::PLUG_TYPE_UNKNOWN, ""},
    {trackplan::ITEM_SUBTYPE_CON_PAV, trackplan::ITEM_SUBTYPE_CON_PAV, "", trackplan::ITEM_TYPE_BOX,
     trackplan::PLUG_TYPE_CON, "4"},
    {trackplan::ITEM_SUBTYPE_CON_BAV, trackplan::ITEM_SUBTYPE_CON_BAV, "", trackplan::ITEM_TYPE_BOX,
     trackplan::PLUG_TYPE_CON, "6"},
    {trackplan::ITEM_SUBTYPE_CON_CAV, trackplan::ITEM_SUBTYPE_CON_CAV, "", trackplan::ITEM_TYPE_BOX,
     trackplan::PLUG_TYPE_CON, "10"},
};

// The result points into the constant table, so it is not to be freed; it is null for an unlisted
// subtype.
const virtual_item_t* virtualItem(item_subtype_t itemSubtype)
{
    for (const virtual_item_t& item : VIRTUAL_ITEMS) {
        if (item.itemSubtype == itemSubtype) {
            return &item;
        }
    }
    return nullptr;
}

// The prefix is empty when the map has no entry for item.con. A row with ITEM_SUBTYPE_CON_PAV as
// its con and " Kl-Block" gives that CON's map text followed by " Kl-Block".
std::string descriptionOf(const virtual_item_t& item)
{
    std::map<item_subtype_t, std::string>::const_iterator con = trackplan::itemSubtypeCONToStringMap.find(item.con);
    return (con != trackplan::itemSubtypeCONToStringMap.end() ? con->second : std::string()) + item.description;
}

// An absent value and an empty one both come back as an empty string.
std::string textValue(PlugView* plug, const char* name)
{
    parameter::IProp* value = plug->getValueP(name);
    return value != nullptr ? std::string(value->asChar()) : std::string();
}

} // namespace

void BaseManager::generatePlugViewForBrickNim__()
{
    LOGGER("generate PlugViews for BRICK NIM begin", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    if (brain_ != nullptr) {
        for (Brick* brick : brain_->bricks->elements) {
            if (brick->getSubtype() != hardware::BRICK_SUBTYPE_E && brick->getSubtype() != hardware::BRICK_SUBTYPE_F) {
                continue;
            }
            const Serial own = brick->serial();
            bool conFound = false;
            // Suffixes are tried in table order up to the first hit, so a brick adds at most one
            // pair per pass even if several of its CON serials are known.
            for (const char* suffix : CON_SUFFIXES) {
                const Serial con(own.getAsStr() + suffix);
                if (pnps__.find(con) == pnps__.end()) {
                    continue;
                }
                LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                       "virtuelles PlugView %s für BRICK oder CON gefunden",
                       tools::TextTools::escaped(con.getAsStr()).c_str());
                pluggedCONs__.push_back(std::make_pair(con, brick));
                pluggedCONsPresent__ = true;
                conFound = true;
                break;
            }
            if (!conFound) {
                LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "erzeuge virtuellen PlugView für BRICK %s",
                       tools::TextTools::escaped(own.getAsStr()).c_str());
                plugin__(brick, 0, own);
            }
        }
    }
    LOGGER("generate PlugViews for BRICK NIM end", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
}

// Returns 1 whether or not a plug was requested. The position is recorded first and also when the
// factory's object turns out to be no PlugView.
int BaseManager::pluginVirtual__(Brick* brick, int channel, const Serial& serialNumber, item_subtype_t itemSubtype)
{
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "plugin %s",
           tools::TextTools::escaped(serialNumber.getAsStr()).c_str());
    recordPlugPosition__(brick, channel, serialNumber);
    LOGGER("unknown plug", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    std::unique_ptr<IBaseObject> object(TRailroadObjectFactory<IBaseObject*>::getInstance()->getObject(OBJECT_TYPE_PLUG));
    PlugView* plug = dynamic_cast<PlugView*>(object.get());
    if (plug == nullptr) {
        return 1;
    }
    plug->setSerialNumber(serialNumber);
    plug->activate();
    plug->setParValue("channel", channel);
    const virtual_item_t* item = virtualItem(itemSubtype);
    // An unlisted subtype skips these four values, yet the plug is still requested with its serial
    // and channel.
    if (item != nullptr) {
        plug->setParValue("itemType", static_cast<int>(item->itemType));
        plug->setParValue("itemSubtype", static_cast<int>(item->itemSubtype));
        plug->setParValue("subtype", static_cast<int>(item->subtype));
        plug->setParValue("subSubtype", item->subSubtype);
    }
    plug->acceptChange();
    plug->deployChange();
    // Both pointers refer to one object: ownership must leave the first before the second takes
    // it, or it would be deleted twice.
    object.release();
    requestPlugCreation__(brick, std::unique_ptr<PlugView>(plug));
    return 1;
}

masterData_t BaseManager::generateVirtualMasterData__(item_subtype_t itemSubtype)
{
    masterData_t record = {};
    record.itemSubtype = itemSubtype;
    const virtual_item_t* item = virtualItem(itemSubtype);
    // Unlike pluginVirtual__, an unlisted subtype gets explicit fallbacks here: "unknown" and
    // ITEM_TYPE_BRAIN.
    record.itemDescription = item != nullptr ? descriptionOf(*item) : "unknown";
    record.itemType = item != nullptr ? item->itemType : trackplan::ITEM_TYPE_BRAIN;
    record.manufacturerPrim = -1;
    record.timeFactorMinValue = -1;
    record.timeFactorMaxValue = -1;
    record.symbolID = NO_SYMBOL;
    return record;
}

// Renames only while the name still equals the short description, so a differing name is kept.
// Each refusal returns false before the plug is changed.
bool BaseManager::setTerminalBlockPVDefaultName__(PlugView* pV)
{
    const std::string name = textValue(pV, "name");
    if (name.empty() || name != textValue(pV, "itemShortDescription")) {
        return false;
    }
    const Serial serial = pV->serialNumber();
    if (!serial.isValidVirtual()) {
        return false;
    }
    // Positions count from 0, and substr throws if the text is shorter than 19 characters, hence
    // the validity check before it. One leading zero goes: "03" becomes "3", "10" stays, "00"
    // becomes "0".
    std::string number = serial.getAsStr().substr(BLOCK_NUMBER_AT, BLOCK_NUMBER_LENGTH);
    if (number[0] == '0') {
        number.erase(0, 1);
    }
    hardware::PnpContainer::iterator holder = pnps__.find(serial);
    if (holder == pnps__.end() || holder->second == nullptr) {
        return false;
    }
    // The CON's plug is filed under the PnP serial of the brick holding the block, with channel 0.
    // If it is named "Yard" and the number is "3", the block becomes "Yard #3".
    std::map<std::pair<Serial, int>, PlugView*>::iterator con =
        plugsMap__.find(std::make_pair(holder->second->getPnpSerial(), 0));
    if (con == plugsMap__.end() || con->second == nullptr) {
        return false;
    }
    pV->setParValue("name", (textValue(con->second, "name") + " #" + number).c_str());
    LOGGER("Default-Name für CON-Klemmenblock wurde gesetzt", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    return true;
}

} // namespace railroadcontrol
} // namespace norvane
