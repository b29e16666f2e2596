/*
 * Drives the charlieplexed, pulsed or DC PWM outputs of one plug by sending text commands to the
 * brick and waiting for its state reports between the steps. setModus starts a switch by putting
 * the brick into static mode; the next state report sends the settings of the wanted kind, and the
 * one after it makes the mode ready and sends the plug's lines. wmState__ holds the step reached,
 * and sendPlug works only while it says ready.
 */
#include "railroad/hardware/brick/BrickWMCharlie.h"

#include "comm/protocols/application/ruvo/RuvoAppMsg.h"
#include "template/Settings.h"
#include "tools/CLogger.h"

namespace norvane {
namespace hardware {

using protocols::IApplicationMsg;
using protocols::RuvoAppMsg;
using railroadcontrol::trackplan::PlugView;
using railroadcontrol::trackplan::wm_modus_t;
using norvane::Settings;
using tools::LOG_LEVEL_BASIC;
namespace rc = railroadcontrol::trackplan;

BrickWMCharlie::BrickWMCharlie(Brick* brick, int channels)
    : BrickWM(brick, BRICK_WORKING_MODE_CHARLIE),
      plug__(nullptr),
      wmModus__(rc::WM_MODUS_UNDEFINED),
      wmState__(BRICKWMCHARLIE_STATE_POR)
{
    (void)channels;
}

std::list<railroadcontrol::IBaseObject*> BrickWMCharlie::getObjects() const
{
    return {plug__};
}

int BrickWMCharlie::addObject(railroadcontrol::IBaseObject* object, int channel)
{
    (void)channel;
    PlugView* plug = dynamic_cast<PlugView*>(object);
    if (plug == nullptr) {
        return -1;
    }
    plug__ = plug;
    return 0;
}

void BrickWMCharlie::updateWorker()
{
    // No command goes out here; the state alone is what lets sendPlug through.
    wmState__ = BRICKWMCHARLIE_STATE_READY;
}

int BrickWMCharlie::processMessageFromBrick(IApplicationMsg* msg)
{
    RuvoAppMsg* report = dynamic_cast<RuvoAppMsg*>(msg);
    if (report == nullptr || (report->informationType() != RuvoAppMsg::IT_STATE_CHANGED &&
                              report->informationType() != RuvoAppMsg::IT_STATE)) {
        return 0;
    }
    // data()[0] is read below, so a report without a byte is dropped before it can move the switch
    // on.
    if (!hasDataBytes_(*report, 1)) {
        return 0;
    }
    brick_->setState(static_cast<brick_state_t>(report->data()[0]));
    // wmState__ alone selects the step; the reported value is stored in the brick but not compared
    // with the wanted modus.
    if (wmState__ == BRICKWMCHARLIE_STATE_SWITCHING_STATE) {
        applyWMModus__();
    } else if (wmState__ == BRICKWMCHARLIE_STATE_SWITCHED_STATE) {
        // Lines that sendPlug refused with -1 during the switch are made up for here, since they
        // are produced only now.
        wmState__ = BRICKWMCHARLIE_STATE_READY;
        sendPlugsToBricks__();
    }
    return 0;
}

int BrickWMCharlie::setModus(wm_modus_t modus, const Serial& serial)
{
    (void)serial;
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "modus %d, requested %d", static_cast<int>(wmModus__),
           static_cast<int>(modus));
    if (modus == wmModus__) {
        LOGGER("modus already set to this value", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return 0;
    }
    // Checked before wmModus__ is stored, so a refused kind leaves the current modus and a running
    // switch as they were.
    if (modus != rc::WM_MODUS_CHARLIE && modus != rc::WM_MODUS_CHARLIE_PULSE && modus != rc::WM_MODUS_DCPWM) {
        return -1;
    }
    wmModus__ = modus;
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "modus set to %d", static_cast<int>(modus));
    applyWMModus__();
    return 0;
}

// Called twice for one switch: the first call sends only the static mode and returns, the second,
// made from the state report, sends the settings of wmModus__. A modus set again after the second
// step starts over from static.
int BrickWMCharlie::applyWMModus__()
{
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "applying modus %d", static_cast<int>(wmModus__));
    if (wmState__ != BRICKWMCHARLIE_STATE_SWITCHING_STATE) {
        processAsciiMessageToBrick("sysmode static");
        wmState__ = BRICKWMCHARLIE_STATE_SWITCHING_STATE;
        return 0;
    }
    // The regulator commands take millivolts: a setting of 16 goes out as 16000.
    const int millivolts = Settings::getInstance()->getAccessoryVoltage() * 1000;
    switch (wmModus__) {
    case rc::WM_MODUS_CHARLIE:
        // A modus can be set before a plug is added, hence the null check; without a plug the map
        // is 9, as for the other subtypes.
        if (plug__ != nullptr && plug__->getItemSubtype() == rc::ITEM_SUBTYPE_BRIDGE_FAV) {
            processAsciiMessageToBrick("charlie map 6");
        } else {
            processAsciiMessageToBrick("charlie map 9");
        }
        processAsciiMessageToBrick("sysmode charlie");
        processAsciiMessageToBrick("reg set %d 5200 on", millivolts);
        break;
    case rc::WM_MODUS_CHARLIE_PULSE:
        processAsciiMessageToBrick("charliePulse map 2");
        processAsciiMessageToBrick("sysmode charliePulse");
        processAsciiMessageToBrick("reg set %d 5200 on", millivolts);
        break;
    case rc::WM_MODUS_DCPWM:
        processAsciiMessageToBrick("pwm freq 8");
        processAsciiMessageToBrick("sysmode dcpwmHL");
        processAsciiMessageToBrick("reg on");
        processAsciiMessageToBrick("reg ma 5200");
        processAsciiMessageToBrick("reg mv %d", millivolts);
        break;
    default:
        break;
    }
    // The lines have to wait for one more state report, because the mode commands have only just
    // been sent.
    wmState__ = BRICKWMCHARLIE_STATE_SWITCHED_STATE;
    return 0;
}

int BrickWMCharlie::sendPlug() const
{
    if (wmState__ != BRICKWMCHARLIE_STATE_READY) {
        return -1;
    }
    sendPlugsToBricks__();
    return 0;
}

int BrickWMCharlie::sendPlugsToBricks__() const
{
    if (plug__ == nullptr) {
        return 0;
    }
    switch (plug__->getSubtype()) {
    // A sensor has nothing to switch, so it passes an empty list, as does an unknown type after
    // its log line.
    case rc::PLUG_TYPE_SENSOR:
        sendLines_({});
        break;
    case rc::PLUG_TYPE_ACCESSORY:
        sendLines_(plug__->produceAccessoryOrders(0));
        break;
    case rc::PLUG_TYPE_TURNOUT:
        sendLines_(plug__->produceTurnoutOrders(0));
        break;
    case rc::PLUG_TYPE_SIGNAL:
        sendLines_(plug__->produceSignalOrders(0));
        break;
    default:
        LOGGER("invalid plugType", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        sendLines_({});
        break;
    }
    return 0;
}

} // namespace hardware
} // namespace norvane
