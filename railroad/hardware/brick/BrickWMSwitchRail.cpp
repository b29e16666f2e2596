/*
 * Sets a brick up to read the contacts of one bridge plug and turns its key reports into the
 * plug's "pressed" value. The set-up takes two rounds: updateWorker first puts the brick into the
 * static system mode, and the next state report calls updateWorker again, which sends the mode for
 * the plug's model. One more state report makes the state READY. Key reports do not depend on that
 * state: they need a plug and two data bytes, and the itemSubtype that chose the mode also decides
 * which bits count.
 */
#include "railroad/hardware/brick/BrickWMSwitchRail.h"

#include "comm/protocols/application/ruvo/RuvoAppMsg.h"
#include "tools/CLogger.h"
#include "tools/WordDwordHandler.h"

namespace norvane {
namespace hardware {

using protocols::IApplicationMsg;
using protocols::RuvoAppMsg;
using railroadcontrol::trackplan::PlugView;
using tools::LOG_LEVEL_BASIC;
namespace rc = railroadcontrol::trackplan;

namespace {

// The bridge model as the plug states it, also when it is none we know.
int itemSubtypeOf(PlugView* plug)
{
    // No plug and a plug without the parameter both read as 0, so callers need no null check of
    // their own.
    parameter::IProp* value = plug == nullptr ? nullptr : plug->getValueP("itemSubtype");
    return value == nullptr ? 0 : value->asInt();
}

} // namespace

BrickWMSwitchRail::BrickWMSwitchRail(Brick* brick, int channels)
    : BrickWM(brick, BRICK_WORKING_MODE_SWITCH_RAIL),
      plug__(nullptr),
      wmState__(BRICKWMSENSOR_STATE_POR),
      swRail__(false)
{
    (void)channels;
}

BrickWMSwitchRail::~BrickWMSwitchRail()
{
    LOGGER("deleting BrickWMSwitchRail", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
}

std::list<railroadcontrol::IBaseObject*> BrickWMSwitchRail::getObjects() const
{
    if (plug__ == nullptr) {
        return {};
    }
    return {plug__};
}

int BrickWMSwitchRail::addObject(railroadcontrol::IBaseObject* object, int channel)
{
    (void)channel;
    PlugView* plug = dynamic_cast<PlugView*>(object);
    if (plug == nullptr) {
        return -1;
    }
    LOGGER("object added", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    // A later plug replaces the earlier one. Neither is deleted here or in the destructor, so the
    // plug must outlive its use in this mode.
    plug__ = plug;
    return 0;
}

void BrickWMSwitchRail::updateWorker()
{
    // Outside SWITCHING_STATE a call begins the set-up anew, also from READY. The model's mode has
    // to wait for the state report that follows "sysmode static".
    if (wmState__ != BRICKWMSENSOR_STATE_SWITCHING_STATE) {
        processAsciiMessageToBrick("sysmode static");
        wmState__ = BRICKWMSENSOR_STATE_SWITCHING_STATE;
        return;
    }
    const int itemSubtype = itemSubtypeOf(plug__);
    swRail__ = false;
    // The range test relies on the numeric order of the subtype constants: SAV and WAV must lie
    // outside it, or their branches below would not be reached.
    if (itemSubtype >= rc::ITEM_SUBTYPE_BRIDGE_DAV && itemSubtype <= rc::ITEM_SUBTYPE_BRIDGE_PEV) {
        processAsciiMessageToBrick("charlie mode 3");
        processAsciiMessageToBrick("sysmode charlie");
    } else if (itemSubtype == rc::ITEM_SUBTYPE_BRIDGE_SAV) {
        processAsciiMessageToBrick("sysmode swRail");
        swRail__ = true;
    } else if (itemSubtype == rc::ITEM_SUBTYPE_BRIDGE_WAV) {
        processAsciiMessageToBrick("charlie mode 1");
        processAsciiMessageToBrick("sysmode charlie");
    } else {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "PLUG SUBTYPE %d IS NOT VALID", itemSubtype);
    }
    // An unknown model ends here too: it gets no mode command, and the next state report still
    // leads to READY.
    wmState__ = BRICKWMSENSOR_STATE_SWITCHED_STATE;
}

int BrickWMSwitchRail::processMessageFromBrick(IApplicationMsg* msg)
{
    RuvoAppMsg* report = dynamic_cast<RuvoAppMsg*>(msg);
    if (report == nullptr) {
        return -1;
    }
    switch (report->informationType()) {
    case RuvoAppMsg::IT_KEY_PRESSED:
        // processKeys__ uses the plug without a check, so this test has to come first.
        if (plug__ == nullptr) {
            LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "brick %s at %d: key report without a plug dropped",
                   brick_->getPnpSerial().getAsStr().c_str(), static_cast<int>(brick_->address()->i2c()));
        } else if (hasDataBytes_(*report, 2)) {
            processKeys__(*report);
        }
        break;
    case RuvoAppMsg::IT_STATE_CHANGED:
    case RuvoAppMsg::IT_STATE:
        // The first report after "sysmode static" triggers the second round, the one after that
        // ends the set-up. In POR and READY a state report changes nothing.
        if (wmState__ == BRICKWMSENSOR_STATE_SWITCHING_STATE) {
            updateWorker();
        } else if (wmState__ == BRICKWMSENSOR_STATE_SWITCHED_STATE) {
            wmState__ = BRICKWMSENSOR_STATE_READY;
        }
        break;
    default:
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "information type %d",
               static_cast<int>(report->informationType()));
        break;
    }
    return 0;
}

void BrickWMSwitchRail::processKeys__(const RuvoAppMsg& msg)
{
    // The parameter is created when it is absent, because the result is written through its
    // pointer at the end.
    if (plug__->getValueP("pressed") == nullptr) {
        plug__->addPar("pressed", parameter::NORVANE_PAR_NUMBER, parameter::NORVANE_PAR_VISIBILITY_VISIBLE);
        LOGGER("parameter 'pressed' was not here, I added it, but this was eventually wrong", LOG_LEVEL_BASIC,
               __FILE__, __LINE__, __FUNCTION__);
    }
    const int word = tools::WordDwordHandler::getWordValue(msg.data(), false);
    const int itemSubtype = itemSubtypeOf(plug__);
    // Except for SAV, a cleared bit in the word is a set contact, hence the inversion: for TAV a
    // word of 0xFFFE gives ~word & 3 = 1. An unknown model leaves 0.
    int contacts = 0;
    switch (itemSubtype) {
    case rc::ITEM_SUBTYPE_BRIDGE_DAV:
    case rc::ITEM_SUBTYPE_BRIDGE_DEV:
    case rc::ITEM_SUBTYPE_BRIDGE_DIV:
        contacts = (word & 1) == 0 ? 1 : 0;
        break;
    case rc::ITEM_SUBTYPE_BRIDGE_TAV:
        contacts = ~word & 3;
        break;
    case rc::ITEM_SUBTYPE_BRIDGE_PAV:
    case rc::ITEM_SUBTYPE_BRIDGE_PEV:
        contacts = ~word & 7;
        break;
    case rc::ITEM_SUBTYPE_BRIDGE_SAV:
        // SAV bits are taken as they come, from the low half of the first byte: 0x35 gives 5.
        contacts = msg.data()[0] & 0x0F;
        break;
    case rc::ITEM_SUBTYPE_BRIDGE_WAV:
        contacts = ~word & 0xFFF;
        break;
    default:
        break;
    }
    LOGGER(keyBitsText_(contacts), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    plug__->getValueP("pressed")->set(contacts);
}

} // namespace hardware
} // namespace norvane
