/*
 * Lets several track channels share one brick, of which at most one is driven while the others are
 * marked deactivated. activeIndex__ is the shared key to this: 0 means that the box only detects,
 * any other value is the driven channel, and occupancy reports are assigned by it. Reversing a
 * train on AC runs as a chain over the brick's reports: the channel is activated, its report
 * switches the relay to the external input, and the relay's report makes the bridge brick send the
 * reversing command. The chain ends through finishMuxAcDirectionChange, called from outside or
 * after too long a wait.
 */
#include "railroad/hardware/brick/BrickWMMux.h"

#include <iterator>

#include "comm/protocols/application/ruvo/RuvoAppMsg.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "template/Settings.h"
#include "tools/CLogger.h"
#include "tools/ClockSource.h"
#include "tools/Delay.h"

namespace norvane {
namespace hardware {

using protocols::IApplicationMsg;
using protocols::RuvoAppMsg;
using railroadcontrol::trackplan::PlugView;
using tools::CLogger;
using tools::LOG_LEVEL_BASIC;

namespace {

// The same value as BOX_CTRL_STATE_RUN in BrickWMBox.
const int BOX_STATE_RUNNING = 6;
const long ACTIVATE_WAIT_MS = 100;

} // namespace

BrickWMMux::BrickWMMux(Brick* brick, int channels)
    : BrickWMTrain(brick, channels),
      activeIndex__(0),
      activeDigital__(false),
      muxInputRelaisState__(MUX_INPUT_RELAIS_STATE_DC_INTERNAL),
      ignoreMessage__(true),
      bwmTrainMuxBridgeGox__(nullptr),
      muxAcDirChangeStarted__(false),
      muxAcDirChangeActiveChSet__(false),
      muxAcDirChangeStartUs__(0)
{
    // The BrickWMTrain constructor is given no working mode, so the type is set here afterwards.
    setType_(BRICK_WORKING_MODE_MUX);
}

BrickWMMux::~BrickWMMux() {}

int BrickWMMux::addObject(railroadcontrol::IBaseObject* object, int channel)
{
    PlugView* plug = dynamic_cast<PlugView*>(object);
    if (plug == nullptr) {
        return -1;
    }
    // Channel 0 is handed to BrickWMTrain and never becomes a key of plugs__, which lets 0 stand
    // for "no channel" everywhere else. The result is still -1, so 0 tells the caller only that a
    // plug was stored under a mux channel.
    if (channel == 0) {
        BrickWMTrain::addObject(object, channel);
        return -1;
    }
    if (channel < FIRST_CHANNEL || channel > LAST_CHANNEL) {
        return -1;
    }
    plugs__[channel] = object;
    serialToChannelMap__[plug->serialNumber()] = channel;
    return 0;
}

void BrickWMMux::removeObject(railroadcontrol::IBaseObject* object)
{
    for (auto channel = plugs__.begin(); channel != plugs__.end();) {
        if (channel->second != object) {
            ++channel;
            continue;
        }
        // A driven channel is switched off while its entry still exists, so that the deactivation
        // marks of all plugs are cleared. The object must therefore still be alive when it is
        // removed.
        if (channel->first == activeIndex__) {
            deactivate(channel->first);
        }
        for (auto serial = serialToChannelMap__.begin(); serial != serialToChannelMap__.end();) {
            serial = serial->second == channel->first ? serialToChannelMap__.erase(serial) : std::next(serial);
        }
        channel = plugs__.erase(channel);
    }
}

void BrickWMMux::updateWorker()
{
    BrickWMTrain::updateWorker();
    processAsciiMessageToBrick("ruvo muxDetPwm %d", Settings::getInstance()->getMinPwm());
}

// Returns 0 for an unknown serial. The lookup uses find, because operator[] would add an entry for
// each unknown plug.
int BrickWMMux::channelOf__(const Serial& plug) const
{
    auto found = serialToChannelMap__.find(plug);
    return found == serialToChannelMap__.end() ? 0 : found->second;
}

// Since 0 is never a key of plugs__, an except of 0 reaches every plug.
void BrickWMMux::setChannelsDeactivated__(int except, int value)
{
    for (const auto& entry : plugs__) {
        PlugView* plug = dynamic_cast<PlugView*>(entry.second);
        if (plug != nullptr && entry.first != except) {
            plug->setPar("muxDeactivated", value);
        }
    }
}

// Only one channel can be driven, so another one must be deactivated first; until then the result
// is -1 and nothing is sent. A repeat for the driven channel returns 0 at once without comparing
// digital. Otherwise the submode goes out first, and the channel is switched on after a wait of
// 100 ms.
int BrickWMMux::activate(int channel, bool digital)
{
    if (channel == activeIndex__) {
        return 0;
    }
    if (activeIndex__ != 0) {
        LOGGER("error: other channel already active", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return -1;
    }
    LOGGER("activating", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    processAsciiMessageToBrick(digital ? "ruvo submode digi" : "ruvo submode dc");
    tools::Delay::getInstance()->ms(ACTIVATE_WAIT_MS);
    processAsciiMessageToBrick("box emc %d", channel);
    setChannelsDeactivated__(channel, 1);
    activeIndex__ = channel;
    // Kept so that processBoxState__ can drive the channel again in the same submode after a box
    // restart.
    activeDigital__ = digital;
    return 0;
}

int BrickWMMux::activate(const Serial& plug, bool digital)
{
    return activate(channelOf__(plug), digital);
}

// Succeeds without sending anything when no channel is driven. Naming a channel other than the
// driven one gives -1 and leaves the driven one on.
int BrickWMMux::deactivate(int channel)
{
    if (activeIndex__ == 0) {
        return 0;
    }
    if (channel != activeIndex__) {
        LOGGER("error: other channel active", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return -1;
    }
    LOGGER("deactivating", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    setChannelsDeactivated__(0, 0);
    processAsciiMessageToBrick("ruvo submode detect");
    activeIndex__ = 0;
    return 0;
}

int BrickWMMux::deactivate(const Serial& plug)
{
    return deactivate(channelOf__(plug));
}

// Channel 0 is refused, which also covers serials that channelOf__ doesn't know. With channel 3
// driven, only 3 passes; with none driven, every channel but 0 does.
bool BrickWMMux::activateable(int channel) const
{
    return channel != 0 && (channel == activeIndex__ || activeIndex__ == 0);
}

bool BrickWMMux::activateable(const Serial& plug) const
{
    return activateable(channelOf__(plug));
}

bool BrickWMMux::isMuxDetectionModeEnabled() const
{
    return activeIndex__ == 0;
}

// Compares with the last state requested, not with one reported by the box. As the constructor
// starts with DC_INTERNAL, asking for that state first sends nothing.
void BrickWMMux::setMuxRelaisState(mux_input_relais_state_t state)
{
    if (state == muxInputRelaisState__) {
        return;
    }
    muxInputRelaisState__ = state;
    processAsciiMessageToBrick("box smr %d", static_cast<int>(state));
}

// Switches the relay and names the driven channel in a single command, so it needs a channel that
// is already active. The new state is stored in the same field that setMuxRelaisState compares
// with, which is why the later return to DC_INTERNAL is really sent.
void BrickWMMux::setMuxRelaisStateExternAndEnableCh()
{
    if (activeIndex__ == 0) {
        CLogger::getInstance()->warning("MUX ist nicht im Fahrmodus", LOG_LEVEL_BASIC, __FILE__, __LINE__,
                                        __FUNCTION__);
        return;
    }
    if (muxInputRelaisState__ == MUX_INPUT_RELAIS_STATE_AC_EXTERNAL) {
        LOGGER("MUX-Relais bereits in Zustand AC/Extern", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return;
    }
    muxInputRelaisState__ = MUX_INPUT_RELAIS_STATE_AC_EXTERNAL;
    processAsciiMessageToBrick("box msrec 1 %d", activeIndex__);
}

int BrickWMMux::processMessageFromBrick(IApplicationMsg* msg)
{
    // Comes before the message is handled, so a report that arrives too late finds the direction
    // change already cancelled and can't carry it on.
    abandonStaleAcDirectionChange();
    RuvoAppMsg* report = dynamic_cast<RuvoAppMsg*>(msg);
    if (report == nullptr) {
        return BrickWMTrain::processMessageFromBrick(msg);
    }
    switch (report->informationType()) {
    case RuvoAppMsg::IT_OCC_STATE:
        processOccupancy__(report);
        return 0;
    case RuvoAppMsg::IT_BOX_STATE:
        processBoxState__(report);
        return 0;
    case RuvoAppMsg::IT_BOX_TYPE:
        setOwnState__(0);
        LOGGER("IT_BOX_TYPE", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return 0;
    case RuvoAppMsg::IT_MUX_ACTIVE_CHANNEL:
        // Only the first such report after the start counts; the second flag keeps later ones from
        // repeating the step.
        if (muxAcDirChangeStarted__ && !muxAcDirChangeActiveChSet__) {
            LOGGER("MUX-AC: Fahrtrichtungswechsel Schritt 2", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            muxAcDirChangeActiveChSet__ = true;
            setMuxRelaisStateExternAndEnableCh();
        }
        return 0;
    case RuvoAppMsg::IT_MUX_RELAIS_TOGGLE:
        processRelaisToggle__(report);
        return 0;
    default:
        return BrickWMTrain::processMessageFromBrick(msg);
    }
}

void BrickWMMux::processBoxState__(RuvoAppMsg* msg)
{
    LOGGER("IT_BOX_STATE", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    if (msg->getDataSize() < 1) {
        CLogger::getInstance()->warning("box state report without state dropped", LOG_LEVEL_BASIC, __FILE__,
                                        __LINE__, __FUNCTION__);
        return;
    }
    if (msg->data()[0] == BOX_STATE_RUNNING) {
        setOwnState__(1);
        LOGGER("runstate", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        // A box that runs anew drives none of its channels: a channel driven
        // before is driven again, or its train would stand without power
        // and the channel could never be switched again.
        const int driven = activeIndex__;
        // activeIndex__ must be 0 before activate is called below, or activate would take the
        // channel for driven already and send nothing.
        if (driven != 0) {
            setChannelsDeactivated__(0, 0);
            activeIndex__ = 0;
        }
        processAsciiMessageToBrick("ruvo submode detect");
        if (driven != 0) {
            activate(driven, activeDigital__);
        }
    }
}

// Shows in the box plug's "state" whether the box runs: 1 after a running report, 0 after a box
// type report. Without a plug on channel 0, or without that property, it only logs.
void BrickWMMux::setOwnState__(int state)
{
    auto own = blocks_.find(0);
    PlugView* plug = own == blocks_.end() ? nullptr : dynamic_cast<PlugView*>(own->second);
    if (plug == nullptr || plug->getValueP("state") == nullptr) {
        LOGGER("no parameter state", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return;
    }
    plug->setPar("state", state);
}

void BrickWMMux::processRelaisToggle__(RuvoAppMsg* msg)
{
    if (msg->getDataSize() < 1) {
        CLogger::getInstance()->warning("relay report without state dropped", LOG_LEVEL_BASIC, __FILE__, __LINE__,
                                        __FUNCTION__);
        return;
    }
    // A 0 in the report, or a report outside a direction change that has passed step 2, must not
    // trigger the bridge.
    if (msg->data()[0] == 0 || !muxAcDirChangeStarted__ || !muxAcDirChangeActiveChSet__) {
        return;
    }
    LOGGER("MUX-AC: Fahrtrichtungswechsel Schritt 3", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    if (bwmTrainMuxBridgeGox__ == nullptr) {
        CLogger::getInstance()->warning("Umschaltimpuls kann nicht ausgelöst werden", LOG_LEVEL_BASIC, __FILE__,
                                        __LINE__, __FUNCTION__);
        return;
    }
    // Goes to the bridge's brick, not to this one. The change stays marked as started until
    // finishMuxAcDirectionChange is called.
    bwmTrainMuxBridgeGox__->processAsciiMessageToBrick("ruvo train chgDirAC");
}

void BrickWMMux::processOccupancy__(RuvoAppMsg* msg)
{
    // All four conditions must hold for a report to be ignored. In detection, in digital mode or
    // when forwarded by the bridge, it is processed even with AC power.
    if (Settings::getInstance()->isAcPowerModeUsed() && activeIndex__ != 0 && ignoreMessage__ &&
        brick_->getState() != BRICK_SM_DIGITAL) {
        // The AC bridge measures the driven channel and forwards its reports.
        return;
    }
    LOGGER("IT_OCC_STATE", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    if (msg->getDataSize() < 1) {
        CLogger::getInstance()->warning("occupancy report without state dropped", LOG_LEVEL_BASIC, __FILE__,
                                        __LINE__, __FUNCTION__);
        return;
    }
    // While a channel is driven, the report belongs to it whatever assembly it names, as a
    // forwarded one comes from another brick. With channel 5 driven, a report naming assembly 1
    // counts for 5; with none driven, it counts for 1.
    const int channel = activeIndex__ != 0 ? activeIndex__ : static_cast<int>(msg->componentAssembly());
    auto found = plugs__.find(channel);
    PlugView* plug = found == plugs__.end() ? nullptr : dynamic_cast<PlugView*>(found->second);
    if (plug == nullptr) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                        "Channel %d nicht als Key in plugs__ enthalten", channel);
        return;
    }
    const int state = msg->data()[0];
    logBridgeFault_(plug, state, brick_);
    parameter::IProp* value = plug->getValueP("occupied");
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "occupied %d -> %d",
           value == nullptr ? 0 : value->asInt(), state);
    setOccupancyValues_(plug, msg, state);
}

// ignoreMessage__ is lowered only for this one call, which lets the report past the AC check in
// processOccupancy__. It has to be raised again afterwards, or the brick's own reports would be
// taken for the driven channel too.
void BrickWMMux::processMessageForwardedByBwmTrain(IApplicationMsg* msg)
{
    ignoreMessage__ = false;
    processMessageFromBrick(msg);
    ignoreMessage__ = true;
}

// The bridge pointer is kept until finishMuxAcDirectionChange clears it, so the bridge must live
// that long.
void BrickWMMux::startMuxAcDirectionChange(const Serial& plug, BrickWMTrain* bridge)
{
    if (bridge == nullptr) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                        "Für %s ist BrickWM == nullptr, kein Fahrtrichtungswechsel ausgeführt",
                                        plug.getAsStr().c_str());
        return;
    }
    LOGGER("MUX-AC: Fahrtrichtungswechsel starten", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    // Done before any field of the change is set: if another channel is driven, a change already
    // under way keeps its bridge and its start time.
    if (activate(plug, false) != 0) {
        return;
    }
    muxAcDirChangeStarted__ = true;
    bwmTrainMuxBridgeGox__ = bridge;
    muxAcDirChangeStartUs__ = tools::ClockSource::getInstance()->microseconds();
}

bool BrickWMMux::isMuxAcDirChangeStartedAndActChSet() const
{
    return muxAcDirChangeStarted__ && muxAcDirChangeActiveChSet__;
}

// There is no timer here: the wait is checked when this is called, which processMessageFromBrick
// does for each message. True means that a change was given up just now.
bool BrickWMMux::abandonStaleAcDirectionChange()
{
    if (!muxAcDirChangeStarted__) {
        return false;
    }
    const uint64_t waitedUs = tools::ClockSource::getInstance()->microseconds() - muxAcDirChangeStartUs__;
    // The cast comes before the multiplication, so the product is formed in 64 bits. A patience of
    // 3 would give 3000000 microseconds, and a wait of exactly that length already counts as too
    // long.
    if (waitedUs < static_cast<uint64_t>(AC_DIRECTION_CHANGE_PATIENCE_S) * 1000000u) {
        return false;
    }
    // Logged before the clean-up, because that sets activeIndex__ to 0 and the channel number
    // would be lost.
    CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                  "MUX-AC: Fahrtrichtungswechsel auf Kanal %d nach %d s abgebrochen", activeIndex__,
                                  AC_DIRECTION_CHANGE_PATIENCE_S);
    finishMuxAcDirectionChange();
    return true;
}

// Also the way out of a change that stopped halfway: the channel returns to detection first, then
// the relay goes back to the internal input if it had been switched. Clearing both flags and the
// bridge makes later relay reports do nothing.
void BrickWMMux::finishMuxAcDirectionChange()
{
    LOGGER("MUX-AC: Fahrtrichtungswechsel beenden", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    deactivate(activeIndex__);
    setMuxRelaisState(MUX_INPUT_RELAIS_STATE_DC_INTERNAL);
    muxAcDirChangeStarted__ = false;
    muxAcDirChangeActiveChSet__ = false;
    bwmTrainMuxBridgeGox__ = nullptr;
}

} // namespace hardware
} // namespace norvane
