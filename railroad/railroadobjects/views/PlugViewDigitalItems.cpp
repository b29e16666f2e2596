// The digital item sets of a plug: items driven by accessory decoders, and
// the decoder command lines made from them.
#include "railroad/railroadobjects/views/PlugView.h"
#include "parameter/ValueConversion.h"
#include "railroad/constants.h"
#include "tools/CLogger.h"
#include "trackplan/actions/Accessory.h"
#include "trackplan/actions/Signal.h"
#include "trackplan/actions/Turnout.h"
#include "trackplan/rolling/DecoderType.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

using parameter::IPar;
using parameter::IProp;
using parameter::Parameterisable;
using tools::LOG_LEVEL_BASIC;

namespace {

// The time a decoder drives an output that takes no pulse duration of its own, in ms.
const int DEFAULT_PULSE_TIME = 20;
// Ports of one decoder address.
const int PORTS_PER_ADDRESS = 4;

// The object type of an item; 0 for a class a plug does not drive.
int objectTypeOf(Acting* item)
{
    // A null pointer fails all three casts and ends as 0, the same answer as for an unsupported
    // class.
    if (dynamic_cast<Turnout*>(item) != nullptr) {
        return OBJECT_TYPE_TURNOUT;
    }
    if (dynamic_cast<Signal*>(item) != nullptr) {
        return OBJECT_TYPE_SIGNAL;
    }
    if (dynamic_cast<Accessory*>(item) != nullptr) {
        return OBJECT_TYPE_ACCESSORY;
    }
    return 0;
}

// A value of an item set as it will be once its pending request is accepted:
// a set that has just arrived holds its settings as requests.
int settledItemInt(Parameterisable* item, const char* name)
{
    // Reads without accepting, so the request remains pending. With a current address of 5 and a
    // requested 7 the result is 7; a parameter that does not exist counts as 0.
    IProp* value = item->getValueP(name);
    if (value == nullptr) {
        return 0;
    }
    const bool requested = value->requested();
    // Some parameters hold their number as text; it is read from the start of that text, again
    // preferring the requested one.
    if (value->propType() == parameter::NORVANE_PROP_TYPE_STRING) {
        return parameter::ValueConversion::leadingInt(requested ? value->ReqAsChar() : value->asChar());
    }
    return requested ? value->ReqAsInt() : value->asInt();
}

} // namespace

// Creates or updates the item set that stands for an object in moreItems__, keyed by the object's
// ID. An existing set takes over just the pulse duration and state; its address, slot and other
// settings stay as they are. Returns -1 for a null object or one whose class the plug does not
// drive.
int PlugView::applyDigiPars__(Acting* obj)
{
    if (obj == nullptr) {
        LOGGER("kein Objekt -> kann an dieser Stelle passieren", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return -1;
    }
    auto found = moreItems__.find(obj->getID());
    // An ID whose entry holds a null pointer is treated as new, and the entry is overwritten
    // below.
    if (found != moreItems__.end() && found->second != nullptr) {
        setIfPresent__(found->second, "pulseDuration", obj->getPulseDuration());
        setIfPresent__(found->second, "state", obj->getState());
        return 0;
    }
    LOGGER("item wird neu erstellt", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    // The class is settled before a set is created, so the error exit leaves no set behind without
    // an owner.
    int objectType = objectTypeOf(obj);
    if (objectType == 0) {
        tools::CLogger::getInstance()->error("unknown type", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return -1;
    }
    Parameterisable* set = newItemSet__();
    set->setPar("cmd", ITEM_CMD_ADDED);
    set->setPar("id", obj->getID());
    set->setPar("type", objectType);
    set->setPar("subtype", obj->getType());
    set->setPar("invert", obj->getInvert());
    set->setPar("pulseDuration", obj->getPulseDuration());
    set->setPar("speed", obj->getSpeed());
    set->setPar("channel", obj->getChannel());
    set->setPar("brightness", obj->getBrightness());
    set->setPar("current", obj->getCurrent());
    set->setPar("state", obj->getState());
    set->setPar("digitalProtocol", obj->getDigitalProtocol());
    set->setPar("digitalAddress", obj->getDigitalAddress());
    set->setPar("digitalSlot", obj->getDigitalSlot());
    IProp* active = getValueP("active");
    // The object follows the plug's active state; without such a parameter it becomes inactive.
    // removeDigiItem__ sets it active again.
    obj->setActive(active != nullptr && active->asBool());
    // The set is connected to watch__ after its first values are in, so the filling above runs
    // without it.
    set->watchChanges(watch__);
    // From here the map owns the set, and removeDigiItem__ deletes it.
    moreItems__[obj->getID()] = set;
    return 0;
}

// Deletes the object's item set and returns 0, or -1 for null and -2 if there is no set. The
// object's own registration is not touched here; clearViewObjectModel ends that beforehand.
int PlugView::removeDigiItem__(Acting* obj)
{
    if (obj == nullptr) {
        LOGGER("kein Objekt -> kann an dieser Stelle passieren", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return -1;
    }
    auto found = moreItems__.find(obj->getID());
    if (found == moreItems__.end()) {
        LOGGER("item is already removed", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return -2;
    }
    // Deleting must precede the erase, which invalidates the iterator that leads to the set.
    delete found->second;
    moreItems__.erase(found);
    // The object no longer follows this plug, so an inactive state taken from it is lifted.
    obj->setActive(true);
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "PlugView %d: object %d deleted", getID(),
           obj->getID());
    return 0;
}

// Address and protocol must both match; the slot is not compared. Two items on different slots of
// one address therefore count as using the same parameters, while equal addresses under different
// protocols do not.
bool PlugView::checkDigitalParametersUsed(const digital_parameters_t& digiPar) const
{
    for (const auto& entry : moreItems__) {
        if (entry.second != nullptr && itemInt__(entry.second, "digitalAddress") == digiPar.digitalAddress &&
            itemInt__(entry.second, "digitalProtocol") == digiPar.digitalProtocol) {
            return true;
        }
    }
    return false;
}

// Turns the state of one item into decoder commands, one line for each channel instruction that
// has a usable protocol and address. Without alwaysSend a line is made only for a requested state.
// The state's request is accepted on the way, so a second call without a new request gives nothing
// unless alwaysSend is set.
std::list<std::string> PlugView::produceDigitalBusOrders(Parameterisable* item, bool alwaysSend) const
{
    std::list<std::string> lines;
    if (item == nullptr) {
        LOGGER("kein Objekt -> kann an dieser Stelle passieren", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return lines;
    }
    // The type is accepted at once because the switch below reads it with itemInt__; the other
    // settings are read through settledItemInt, which looks at requests itself.
    IPar* objectType = item->getPar("type");
    if (objectType != nullptr) {
        objectType->acceptChange();
    }
    IProp* state = item->getValueP("state");
    if (state == nullptr || (!state->requested() && !alwaysSend)) {
        return lines;
    }
    // Old and new state have to be read before acceptChange makes the request current: the turnout
    // branch needs both to find its instructions.
    int oldstate = state->asInt();
    int newstate = state->ReqAsInt();
    int subtype = settledItemInt(item, "subtype");
    int invert = settledItemInt(item, "invert");
    int pulseDuration = settledItemInt(item, "pulseDuration");
    int slot = settledItemInt(item, "digitalSlot");
    int protocol = settledItemInt(item, "digitalProtocol");
    int id = settledItemInt(item, "id");
    int groupAddress = settledItemInt(item, "digitalAddress");
    state->acceptChange();
    acc_sig_to_params_set_result_t result;
    switch (itemInt__(item, "type")) {
    case OBJECT_TYPE_SIGNAL:
        result = produceSignalParametersSet(static_cast<signal_type_t>(subtype), static_cast<signal_state_t>(newstate),
                                            invert, true);
        break;
    case OBJECT_TYPE_ACCESSORY:
        result = produceAccessoryParametersSet(static_cast<accessory_type_t>(subtype), newstate);
        break;
    case OBJECT_TYPE_TURNOUT:
        result = produceTurnoutParametersSet(static_cast<trackplan_element_type_t>(subtype), newstate, oldstate,
                                             invert, true);
        break;
    // An unknown object type leaves the channel list empty, so the loop below produces no lines.
    default:
        break;
    }
    // The time goes into the MM command alone; the DCC command has no field for it.
    int pulseTime = result.usePulseDuration ? pulseDuration : DEFAULT_PULSE_TIME;
    if (groupAddress == 0) {
        tools::CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                               "ID %d: Decoder-Gruppenadresse ist 0!", id);
        return lines;
    }
    for (const acc_sig_to_params_set_chan_result_t& entry : result.channelParameters) {
        // Channels beyond the last port of an address go on at the next address.
        long long followingSlot = static_cast<long long>(slot) + entry.channel;
        int address = groupAddress;
        int port = saturated__(followingSlot);
        // Slot 3 with channel 2 gives 5: for group address 10 that is address 11, port 1. Sums
        // below 4 keep the address and serve as the port directly.
        if (followingSlot >= PORTS_PER_ADDRESS) {
            // The sum is formed as long long because followingSlot has that type, so a large
            // address cannot overflow before saturated__.
            address = saturated__(groupAddress + followingSlot / PORTS_PER_ADDRESS);
            port = static_cast<int>(followingSlot % PORTS_PER_ADDRESS);
        }
        int onOff = entry.onOff ? 1 : 0;
        // Skips the single instruction, and since the protocol is the same for all of them, the
        // item ends up with no lines and one warning per instruction.
        if (protocol != DECODER_TYPE_DCC_ACCESSORY && protocol != DECODER_TYPE_MM_ACCESSORY) {
            tools::CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                                   "ID %d: decoder_type_t %d nicht unterstützt!", id, protocol);
            continue;
        }
        const int lastAddress = protocol == DECODER_TYPE_DCC_ACCESSORY ? MAX_ACC_GRP_ADDR_DCC : MAX_ACC_GRP_ADDR_MM;
        // The item's own slot is checked, because the port has already been wrapped, while the
        // address is checked after the carry. An item in slot 3 of the last address can thus send
        // channel 0, whereas channel 1 would fall on the next address and is skipped.
        if (slot < 0 || slot >= PORTS_PER_ADDRESS || address < MIN_ACC_GRP_ADDR || address > lastAddress) {
            tools::CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                                   "ID %d: Decoder-Adresse %d, Ausgang %d außerhalb Bereich", id,
                                                   address, slot);
            continue;
        }
        if (protocol == DECODER_TYPE_DCC_ACCESSORY) {
            lines.push_back(commandText__("digi accDCC %d %d %d 1", address, port, onOff));
        } else {
            lines.push_back(commandText__("digi accMM %d %d %d %d", address, port, onOff, pulseTime));
        }
    }
    return lines;
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
