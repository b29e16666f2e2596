/*
 * Runs a brick that carries a box with several slot plugs: it agrees one output mode for all of
 * them, switches the brick into it and passes on each plug's lines. Plugs request the mode through
 * setModus; applyBoxModus__ then works in two stages, and the brick's state reports move wmstate__
 * from one stage to the next. Slot lines are sent only once wmstate__ is READY with a mode set, so
 * the end of a switch sends them all. Two states must be kept apart: boxState__ follows the box
 * and has to be RUN before a switch can begin, while wmstate__ follows the brick. In sensor mode
 * the key reports are split into one field per slot.
 */
#include "railroad/hardware/brick/BrickWMBox.h"

#include <cstdlib>
#include <string>

#include "comm/protocols/application/ruvo/RuvoAppMsg.h"
#include "hardware/common/Hardware.h"
#include "railroad/railroadobjects/BrickTables.h"
#include "template/Settings.h"
#include "tools/CLogger.h"
#include "tools/WordDwordHandler.h"

namespace norvane {
namespace hardware {

using protocols::IApplicationMsg;
using protocols::RuvoAppMsg;
using norvane::Settings;
using railroadcontrol::trackplan::PlugView;
using railroadcontrol::trackplan::wm_modus_t;
using tools::CLogger;
using tools::LOG_LEVEL_BASIC;
namespace rc = railroadcontrol::trackplan;

namespace {

// The box's regulator runs this much above the accessory voltage.
const int BOX_REGULATOR_OFFSET_MV = 6300;
// A key report carries twelve inputs; the mask also removes the high bits that inverting the word
// sets.
const int KEY_BITS_MASK = 0xFFF;
const int BOX_TYPE_MASK = 0x0F;

// One row per plug type and model, with the line that prepares each of the three modes. A null
// entry means that there is no such line for this model.
struct box_lines_t {
    rc::plug_type_t type;
    int model;
    const char* charlie;
    const char* pulse;
    const char* sensor;
};

const box_lines_t BOX_LINES[] = {
    {rc::PLUG_TYPE_BOX, 4, "charlie map 8", "charliePulse map 5", "charlie mode 6"},
    {rc::PLUG_TYPE_BOX, 6, "charlie map 7", "charliePulse map 1", "charlie mode 4"},
    {rc::PLUG_TYPE_BOX, 12, "charlie map 10", "charliePulse map 3", "charlie mode 5"},
    {rc::PLUG_TYPE_BOX, 54, "charlie map 6", nullptr, nullptr},
    {rc::PLUG_TYPE_CON, 4, "charlie map 11", "charliePulse map 6", "charlie mode 11"},
    {rc::PLUG_TYPE_CON, 6, "charlie map 12", "charliePulse map 7", "charlie mode 12"},
    {rc::PLUG_TYPE_CON, 10, "charlie map 13", "charliePulse map 8", "charlie mode 13"},
};

// Null for a pair without a row, which applyBoxModus__ has to allow for before it reads an entry.
const box_lines_t* boxLines(rc::plug_type_t type, int model)
{
    for (const box_lines_t& lines : BOX_LINES) {
        if (lines.type == type && lines.model == model) {
            return &lines;
        }
    }
    return nullptr;
}

// The slots of a four-slot box, in the order of their key fields.
const int FOUR_SLOTS[] = {1, 3, 4, 6};

} // namespace

// Starts without a mode and without a defining serial, so the first plug to call setModus decides
// the mode.
BrickWMBox::BrickWMBox(Brick* brick, int channels)
    : BrickWM(brick, BRICK_WORKING_MODE_BOX),
      box(nullptr),
      boxModus__(rc::WM_MODUS_UNDEFINED),
      boxState__(BOX_CTRL_STATE_POR),
      wmstate__(BRICKWMBOX_STATE_POR),
      boxModeRequested__(false),
      serialDefiningBoxModus__(SERIAL_NULL)
{
    (void)channels;
}

std::list<railroadcontrol::IBaseObject*> BrickWMBox::getObjects() const
{
    return {};
}

int BrickWMBox::addObject(railroadcontrol::IBaseObject* object, int channel)
{
    PlugView* plug = dynamic_cast<PlugView*>(object);
    if (plug == nullptr) {
        return 0;
    }
    // Channel 0 is the box itself; other numbers are slots in it. A second plug for the same slot
    // replaces the first.
    if (channel == 0) {
        box = plug;
        return 0;
    }
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "plug registered at BrickWMBox at channel %d", channel);
    plugs__[channel] = plug;
    return 0;
}

// Must run while the object still exists, since the serial number of a slot plug is read before
// its entry goes. The loop does not stop at the first match, so a plug entered at several slots
// disappears from all of them.
void BrickWMBox::removeObject(railroadcontrol::IBaseObject* object)
{
    if (object == nullptr) {
        return;
    }
    if (object == box) {
        box = nullptr;
    }
    for (auto slot = plugs__.begin(); slot != plugs__.end();) {
        if (slot->second != object) {
            ++slot;
            continue;
        }
        // The kind it fixed stays for the others, but no longer binds them.
        if (serialDefiningBoxModus__ == slot->second->serialNumber()) {
            serialDefiningBoxModus__ = SERIAL_NULL;
        }
        // erase gives the iterator after the removed entry; the old one must not be advanced.
        slot = plugs__.erase(slot);
    }
}

void BrickWMBox::updateWorker()
{
    if (box == nullptr || box->getSubtype() != rc::PLUG_TYPE_CON) {
        return;
    }
    LOGGER("       CON erkannt", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    // A CON plug is switched on from here and counted as running at once, without waiting for a
    // box state report, so applyBoxModus__ can go ahead.
    processAsciiMessageToBrick("ruvo box on");
    boxState__ = BOX_CTRL_STATE_RUN;
}

int BrickWMBox::processMessageFromBrick(IApplicationMsg* msg)
{
    RuvoAppMsg* report = dynamic_cast<RuvoAppMsg*>(msg);
    if (report == nullptr) {
        return 0;
    }
    switch (report->informationType()) {
    case RuvoAppMsg::IT_KEY_PRESSED:
        // Key bits have a meaning only in sensor mode; in other modes the report is dropped. The
        // length check comes before the word is read from the data.
        if (boxModus__ == rc::WM_MODUS_CHARLIE_SENSOR && hasDataBytes_(*report, 2)) {
            processSensorMessage__(tools::WordDwordHandler::getWordValue(report->data(), false));
        }
        break;
    case RuvoAppMsg::IT_STATE_CHANGED:
    case RuvoAppMsg::IT_STATE:
        if (hasDataBytes_(*report, 1)) {
            processStateReport__(*report);
        }
        break;
    case RuvoAppMsg::IT_BOX_STATE:
        if (hasDataBytes_(*report, 1)) {
            processBoxState__(*report);
        }
        break;
    case RuvoAppMsg::IT_BOX_TYPE:
        if (hasDataBytes_(*report, 1)) {
            processBoxType__(*report);
        }
        break;
    default:
        break;
    }
    return 0;
}

// Each report advances wmstate__ by at most one stage of the start or of a mode switch. A full
// switch needs two reports after "sysmode static": the first sends the map and the new mode, the
// second the regulator setting and the slot lines.
void BrickWMBox::processStateReport__(const RuvoAppMsg& msg)
{
    brick_->setState(static_cast<brick_state_t>(msg.data()[0]));
    switch (wmstate__) {
    case BRICKWMBOX_STATE_POR:
        // Bricks of subtype E and F are not moved on by a state report here; for them the box's
        // own run report can lead out of POR.
        if (brick_->getSubtype() != BRICK_SUBTYPE_E && brick_->getSubtype() != BRICK_SUBTYPE_F) {
            LOGGER("BRICKWMBOX_STATE_POR -> BRICKWMBOX_STATE_INIT", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            wmstate__ = BRICKWMBOX_STATE_INIT;
        }
        break;
    case BRICKWMBOX_STATE_INIT:
        LOGGER("BRICKWMBOX_STATE_INIT -> BRICKWMBOX_STATE_READY", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        // READY has to be set before either branch: sendPlug drops its lines in any other state,
        // and applyBoxModus__ may set SWITCHING_STATE, which must not be overwritten afterwards.
        wmstate__ = BRICKWMBOX_STATE_READY;
        if (boxModeRequested__) {
            LOGGER("BRICKWMBOX_STATE_READY -> BRICKWMBOX_STATE_SWITCHING_STATE", LOG_LEVEL_BASIC, __FILE__, __LINE__,
                   __FUNCTION__);
            applyBoxModus__();
        } else {
            sendPlugsToBricks__();
        }
        break;
    case BRICKWMBOX_STATE_SWITCHING_STATE:
        applyBoxModus__();
        break;
    case BRICKWMBOX_STATE_SWITCHED_STATE:
        LOGGER("BRICKWMBOX_STATE_SWITCHED_STATE -> BRICKWMBOX_STATE_READY", LOG_LEVEL_BASIC, __FILE__, __LINE__,
               __FUNCTION__);
        // Only the two output modes get a regulator setting; sensor mode goes on without one.
        if (boxModus__ == rc::WM_MODUS_CHARLIE || boxModus__ == rc::WM_MODUS_CHARLIE_PULSE) {
            processAsciiMessageToBrick("reg set %d 5200 on", boxRegulatorMillivolts__());
        }
        // Set before the plugs are sent, because sendPlug checks for READY and would otherwise
        // send nothing.
        wmstate__ = BRICKWMBOX_STATE_READY;
        sendPlugsToBricks__();
        break;
    case BRICKWMBOX_STATE_READY:
        break;
    }
}

void BrickWMBox::processBoxState__(const RuvoAppMsg& msg)
{
    const int state = msg.data()[0];
    if (setBoxState__(state) != 0 || state != BOX_CTRL_STATE_RUN) {
        return;
    }
    LOGGER("Box is in run state now", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    setPlugState__(1);
    // Past POR and INIT the mode may already be set or switching, so a repeated run report must
    // not reach the reset to UNDEFINED below.
    if (wmstate__ != BRICKWMBOX_STATE_POR && wmstate__ != BRICKWMBOX_STATE_INIT) {
        return;
    }
    wmstate__ = BRICKWMBOX_STATE_READY;
    if (boxModeRequested__) {
        applyBoxModus__();
    } else {
        boxModus__ = rc::WM_MODUS_UNDEFINED;
    }
}

// Stores the reported model in the box's subSubtype, from which boxModel__ later picks the map
// lines and the slot layout. The plug's state parameter goes to 0 here and to 1 with a run report.
void BrickWMBox::processBoxType__(const RuvoAppMsg& msg)
{
    if (box == nullptr) {
        return;
    }
    const int type = msg.data()[0];
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "box type %d received", type);
    parameter::IProp* subSubtype = box->getValueP("subSubtype");
    if (subSubtype != nullptr) {
        // Only the low four bits choose the entry, so the key is between 0 and 15: a report of
        // 0x1C looks up 12.
        subSubtype->set(railroadcontrol::intToBoxTypeMap.at(type & BOX_TYPE_MASK).c_str());
    }
    setPlugState__(0);
}

void BrickWMBox::setPlugState__(int value)
{
    if (box == nullptr) {
        return;
    }
    parameter::IProp* state = box->getValueP("state");
    if (state == nullptr) {
        LOGGER("no parameter state", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return;
    }
    state->set(value);
}

int BrickWMBox::setBoxState__(int state)
{
    // The range is checked before the cast, so an unknown number leaves boxState__ as it was.
    if (state < BOX_CTRL_STATE_POR || state > BOX_CTRL_STATE_RUN) {
        CLogger::getInstance()->error("BOX STATE INVALID", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return -1;
    }
    boxState__ = static_cast<box_states_t>(state);
    return 0;
}

// Gives 0 when the mode is already set or is accepted, 1 when it is released, -2 when another plug
// has fixed a different one and -1 for a mode out of range. A 0 does not mean that the brick has
// switched: applyBoxModus__ may only have noted the request.
int BrickWMBox::setModus(wm_modus_t modus, const Serial& serial)
{
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "modus %d requested", static_cast<int>(modus));
    // Tested before the serial, so several plugs can share one mode; the serial of the first stays
    // the defining one.
    if (modus == boxModus__) {
        LOGGER("modus already set to this value", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return 0;
    }
    // Only the plug that fixed the mode may change or release it. Once removeObject has cleared
    // the serial, the mode remains but any plug may change it.
    if (boxModus__ != rc::WM_MODUS_UNDEFINED && !(serialDefiningBoxModus__ == SERIAL_NULL) &&
        !(serialDefiningBoxModus__ == serial)) {
        LOGGER("Box modus already set", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        LOGGER("two different plugs in one brick!", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return -2;
    }
    if (modus >= rc::WM_MODUS_CHARLIE && modus <= rc::WM_MODUS_DCPWM) {
        boxModus__ = modus;
        serialDefiningBoxModus__ = serial;
        applyBoxModus__();
        return 0;
    }
    if (modus == rc::WM_MODUS_UNDEFINED) {
        boxModus__ = rc::WM_MODUS_UNDEFINED;
        applyBoxModus__();
        serialDefiningBoxModus__ = SERIAL_NULL;
        return 1;
    }
    return -1;
}

int BrickWMBox::boxRegulatorMillivolts__()
{
    // The setting is in volts and the result in millivolts: 12 V gives 12 * 1000 + 6300 = 18300.
    return Settings::getInstance()->getAccessoryVoltage() * 1000 + BOX_REGULATOR_OFFSET_MV;
}

// Called twice for one switch to a charlie mode. The first call sends "sysmode static" and stops
// at SWITCHING_STATE; the next state report calls it again to send the map and the mode. Without a
// running box the request is only remembered in boxModeRequested__.
int BrickWMBox::applyBoxModus__()
{
    if (boxState__ != BOX_CTRL_STATE_RUN) {
        boxModeRequested__ = true;
        LOGGER("", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return -1;
    }
    LOGGER("__boxState == BOX_CTRL_STATE_RUN", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    boxModeRequested__ = false;
    if (box == nullptr) {
        LOGGER("BrickWMBox has no BOX defined", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return -2;
    }
    const rc::plug_type_t type = box->getSubtype();
    const bool isBox = type == rc::PLUG_TYPE_BOX || type == rc::PLUG_TYPE_CON;
    const box_lines_t* lines = boxLines(type, boxModel__());
    // Modes outside the charlie range need no second stage: the brick is made static with its
    // regulator off, and nothing is sent if it is static already.
    if (boxModus__ < rc::WM_MODUS_CHARLIE || boxModus__ > rc::WM_MODUS_CHARLIE_SENSOR) {
        if (brick_->getState() != BRICK_SM_STATIC) {
            processAsciiMessageToBrick("sysmode static");
            processAsciiMessageToBrick("reg off");
        }
        return 0;
    }
    if (wmstate__ != BRICKWMBOX_STATE_SWITCHING_STATE) {
        processAsciiMessageToBrick("sysmode static");
        wmstate__ = BRICKWMBOX_STATE_SWITCHING_STATE;
        return 0;
    }
    if (boxModus__ == rc::WM_MODUS_CHARLIE_SENSOR) {
        const char* mode = lines != nullptr ? lines->sensor : nullptr;
        // A box or CON plug without a sensor line stops here, before "sysmode charlie", whereas a
        // plug of another type goes on without a mode line.
        if (mode == nullptr && isBox) {
            return -1;
        }
        if (mode != nullptr) {
            processAsciiMessageToBrick("%s", mode);
        }
        processAsciiMessageToBrick("sysmode charlie");
        wmstate__ = BRICKWMBOX_STATE_SWITCHED_STATE;
        return 0;
    }
    const bool pulse = boxModus__ == rc::WM_MODUS_CHARLIE_PULSE;
    // No row, or a null entry, only leaves out the map line; the mode and regulator lines still
    // follow.
    const char* map = lines == nullptr ? nullptr : (pulse ? lines->pulse : lines->charlie);
    if (map != nullptr) {
        processAsciiMessageToBrick("%s", map);
    }
    processAsciiMessageToBrick(pulse ? "sysmode charliePulse" : "sysmode charlie");
    processAsciiMessageToBrick("reg on");
    processAsciiMessageToBrick("reg mv %d", boxRegulatorMillivolts__());
    // The slot lines wait for the next state report, which confirms a state after the mode line
    // was sent.
    wmstate__ = BRICKWMBOX_STATE_SWITCHED_STATE;
    return 0;
}

int BrickWMBox::boxModel__() const
{
    parameter::IProp* subSubtype = box == nullptr ? nullptr : box->getValueP("subSubtype");
    const char* text = subSubtype == nullptr ? "" : subSubtype->asChar();
    char* end = nullptr;
    const long model = std::strtol(text, &end, 10);
    // The whole text must be a number: "12" gives 12, while an empty text or "12a" gives -1, a
    // model that no table row or slot layout knows.
    if (end == text || *end != '\0') {
        LOGGER("char subSubtype konnte nicht in int gewandelt werden.", LOG_LEVEL_BASIC, __FILE__, __LINE__,
               __FUNCTION__);
        return -1;
    }
    return static_cast<int>(model);
}

// Turns a slot number, counted from 1, into the first charlie channel of that slot, counted from
// 0. The spacing follows from how many of the twelve channels each slot has.
int BrickWMBox::boxSlotToCharlieChannel__(int slot) const
{
    const int model = boxModel__();
    switch (model) {
    case 4:
    case 54:
        for (int k = 0; k < 4; ++k) {
            if (FOUR_SLOTS[k] == slot) {
                // The position in FOUR_SLOTS counts, not the slot number: slots 1, 3, 4 and 6
                // start at channels 0, 3, 6 and 9.
                return 3 * k;
            }
        }
        LOGGER("no other channels are expected in a BOX-PAV or CON-PAV than 1, 3, 4, 6", LOG_LEVEL_BASIC, __FILE__,
               __LINE__, __FUNCTION__);
        return 0;
    case 6:
        // Two channels per slot: slot 3 starts at channel 4.
        return (slot - 1) * 2;
    case 10:
    case 12:
        return slot - 1;
    default:
        LOGGER("Box or CON subSubtype is not 4, 6, 10, 12 or 54", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "BOX/CON subSubtype: %d", model);
        return slot;
    }
}

int BrickWMBox::sendPlug(PlugView* plug) const
{
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "%d plugs in the box",
           static_cast<int>(plugs__.size()));
    if (plug == nullptr) {
        return 0;
    }
    // Before the box runs its mode, or while it switches, the brick would
    // ignore the lines; the end of the switch sends every slot plug.
    if (wmstate__ != BRICKWMBOX_STATE_READY || boxModus__ == rc::WM_MODUS_UNDEFINED) {
        LOGGER("box mode not set yet: the slot plug's lines follow it", LOG_LEVEL_BASIC, __FILE__, __LINE__,
               __FUNCTION__);
        return 0;
    }
    // The map is searched by plug because the lines depend on the slot it sits in. A plug that is
    // in no slot sends nothing.
    for (const auto& slotPlug : plugs__) {
        if (slotPlug.second != plug) {
            continue;
        }
        const int start = boxSlotToCharlieChannel__(slotPlug.first);
        switch (plug->getSubtype()) {
        case rc::PLUG_TYPE_SENSOR:
            // A sensor plug has no lines to send; the empty list only writes the line count to the
            // log.
            sendLines_({});
            break;
        case rc::PLUG_TYPE_ACCESSORY:
            sendLines_(plug->produceAccessoryOrders(start));
            break;
        case rc::PLUG_TYPE_TURNOUT:
            sendLines_(plug->produceTurnoutOrders(start));
            break;
        case rc::PLUG_TYPE_SIGNAL:
            sendLines_(plug->produceSignalOrders(start));
            break;
        default:
            LOGGER("invalid plugType", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            sendLines_({});
            break;
        }
        return 0;
    }
    return 0;
}

int BrickWMBox::sendPlugsToBricks__() const
{
    for (const auto& slotPlug : plugs__) {
        sendPlug(slotPlug.second);
    }
    return 0;
}

// Splits one key report into the slots' fields and writes each to the "pressed" parameter of its
// plug. Zero is written too, which is how a released key is cleared.
int BrickWMBox::processSensorMessage__(int pressedState)
{
    // The inputs are low when pressed, so inverting makes a pressed key 1: 0xFFB becomes 0x004.
    const int bits = ~pressedState & KEY_BITS_MASK;
    LOGGER(keyBitsText_(bits), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    // Each slot's field: first bit and width.
    std::unordered_map<int, std::pair<int, int>> fields;
    // The fields use the same spacing as boxSlotToCharlieChannel__, so a change of layout has to
    // be made in both. Model 54 ends in the default branch; its table row has no sensor line
    // either.
    switch (boxModel__()) {
    case 4:
        for (int k = 0; k < 4; ++k) {
            fields[FOUR_SLOTS[k]] = {3 * k, 3};
        }
        break;
    case 6:
        for (int slot = 1; slot <= 6; ++slot) {
            fields[slot] = {2 * (slot - 1), 2};
        }
        break;
    case 10:
    case 12:
        for (int slot = 1; slot <= boxModel__(); ++slot) {
            fields[slot] = {slot - 1, 1};
        }
        break;
    default:
        LOGGER("wrong box type", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return 0;
    }
    for (const auto& field : fields) {
        auto slotPlug = plugs__.find(field.first);
        if (slotPlug == plugs__.end()) {
            continue;
        }
        parameter::IProp* pressed = slotPlug->second->getValueP("pressed");
        if (pressed == nullptr) {
            LOGGER("no parameter pressed", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            continue;
        }
        // Shifts the slot's field down and cuts it to its width. With 0x004 on model 6, slot 2 has
        // first bit 2 and width 2, so it gets (4 >> 2) & 3 = 1, and slot 1 gets 0.
        pressed->set((bits >> field.second.first) & ((1 << field.second.second) - 1));
    }
    return 0;
}

} // namespace hardware
} // namespace norvane
