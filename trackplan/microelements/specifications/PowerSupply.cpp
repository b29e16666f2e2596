/*
 * Holds the state of one block feed and tells observers about it through events. Reports and
 * settings enter through the setters, which store the new value before raising the event, so an
 * observer that asks back during the event reads the new state. The train pointer, the plug id and
 * the multiplexer state work together: whichever of train or multiplexer state arrives last,
 * applyMuxToTrain__ brings the train's speed limit in line with both. Decoder type and train id
 * are not stored but read from the present train.
 */
#include "trackplan/microelements/specifications/PowerSupply.h"

#include "tools/CLogger.h"
#include "trackplan/rolling/Train.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

namespace {

// Reduces a number to 0 or 1, so that 1 and 7 compare as the same setting and polarity can be
// inverted by subtraction.
int asFlag(int value)
{
    return value != 0 ? 1 : 0;
}

} // namespace

// A new supply has no train and an unknown consumption, which getPowerState reports as free. The
// time stamp starts at -1, outside the range of real ticks.
PowerSupply::PowerSupply()
    : MicroElement(MICRO_ELEMENT_POWER),
      TEventGenerator<PowerSupplyEvent, power_supply_event_t>(),
      TConnector<PowerSupply>(),
      consumption__(POWER_SUPPLY_CONSUMPTION_UNKNOWN),
      train__(nullptr),
      plugID__(0),
      polarity__(0),
      active__(false),
      channel__(0),
      terminalLoop__(0),
      voltage__(8),
      invert__(0),
      digitalProtocol__(0),
      putOnBlock__(0),
      acquiredDigitalProtocol__(0),
      acquiredDigitalAddress__(-1),
      inIsolatorIdIfDirectionPositive__(0),
      outIsolatorIdIfDirectionPositive__(0),
      startCalibration__(false),
      muxDeactivated__(0),
      timeStamp__(-1),
      timeStampPresent__(false)
{
}

PowerSupply::~PowerSupply() {}

int PowerSupply::setConsumptionState(power_supply_consumption_t consumption)
{
    // Catches every number above 4, so a report of 7 is stored as 5. This branch returns before
    // the comparison with the old value, which is why a repeated overload raises its event again.
    if (consumption > POWER_SUPPLY_CONSUMPTION_VERYHIGH) {
        LOGGER("OVERLOAD!", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        consumption__ = POWER_SUPPLY_CONSUMPTION_OVERLOAD;
        raiseEvent_(POWER_SUPPLY_EVENT_OVERLOAD);
        return -1;
    }
    // The old value is kept because the field is overwritten before the comparison. Going from LOW
    // (2) to HIGH (3) raises UP, falling from OVERLOAD (5) to LOW raises DOWN, and an equal value
    // raises nothing but still returns 0.
    const power_supply_consumption_t old = consumption__;
    consumption__ = consumption;
    if (consumption < old) {
        raiseEvent_(POWER_SUPPLY_EVENT_CONSUMPTION_DOWN);
    } else if (consumption > old) {
        raiseEvent_(POWER_SUPPLY_EVENT_CONSUMPTION_UP);
    }
    return 0;
}

power_supply_consumption_t PowerSupply::getConsumptionState() const { return consumption__; }

power_supply_power_state_t PowerSupply::getPowerState() const
{
    switch (consumption__) {
    case POWER_SUPPLY_CONSUMPTION_UNKNOWN:
    case POWER_SUPPLY_CONSUMPTION_NONE:
        return POWER_SUPPLY_POWER_STATE_FREE;
    case POWER_SUPPLY_CONSUMPTION_LOW:
    case POWER_SUPPLY_CONSUMPTION_HIGH:
    case POWER_SUPPLY_CONSUMPTION_VERYHIGH:
        return POWER_SUPPLY_POWER_STATE_OCCUPIED;
    case POWER_SUPPLY_CONSUMPTION_OVERLOAD:
        return POWER_SUPPLY_POWER_STATE_UNKNOWN;
    // Reached by numbers outside the enum. Large ones were already turned into OVERLOAD by
    // setConsumptionState, so negative ones remain.
    default:
        LOGGER("--- CONSUMPTION UNKNOWN---------", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return POWER_SUPPLY_POWER_STATE_UNKNOWN;
    }
}

void PowerSupply::setTimeStamp(int timeStamp) { timeStamp__ = timeStamp; }
int PowerSupply::getTimeStamp() const { return timeStamp__; }

void PowerSupply::setTimeStampPresent(bool present) { timeStampPresent__ = present; }
bool PowerSupply::isTimeStampPresent() const { return timeStampPresent__; }

void PowerSupply::setTrain(Train* train)
{
    LOGGER("<<", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    if (train == nullptr) {
        tools::CLogger::getInstance()->error("NULLPOINTER", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        // Thrown before any state changes, so the present train stays. The thrown object is a
        // string literal, which a handler must catch as const char*, not as std::exception.
        throw "NO TRAIN GIVEN";
    }
    // Setting the train that is already there neither touches its speed limit nor raises an event.
    if (train != train__) {
        train__ = train;
        // The field must be set first, because applyMuxToTrain__ works on train__. A multiplexer
        // state that was stored while the block had no train takes effect here.
        applyMuxToTrain__("train speed free");
        raiseEvent_(POWER_SUPPLY_EVENT_TRAIN_ID_CHANGED);
    }
    LOGGER(">>", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
}

void PowerSupply::removeTrain()
{
    if (train__ == nullptr) {
        return;
    }
    // The hold is lifted while the pointer is still known, and the pointer is cleared before the
    // event, so observers already see train id 0.
    train__->restoreSpeedLimitMux(plugID__);
    train__ = nullptr;
    raiseEvent_(POWER_SUPPLY_EVENT_TRAIN_ID_CHANGED);
}

Train* PowerSupply::getTrain() const { return train__; }

int PowerSupply::getTrainID() const { return train__ != nullptr ? train__->getId() : 0; }

decoder_type_t PowerSupply::getDecoderType() const
{
    return train__ != nullptr ? train__->getDecType() : DECODER_TYPE_UNKNOWN;
}

bool PowerSupply::isDigital() const { return isDigitalTrainDecoder(getDecoderType()); }

// False without a train, since the decoder type is then unknown.
bool PowerSupply::isDC() const { return getDecoderType() == DECODER_TYPE_ANALOG_DC; }

void PowerSupply::setPolarity(int polarity)
{
    const int flag = asFlag(polarity);
    // Compares the reduced flag, so 5 after 1 counts as unchanged. Unlike most setters, this one
    // raises an event of its own in that case.
    if (flag == polarity__) {
        raiseEvent_(POWER_SUPPLY_EVENT_SET_POLARITY_UNCHANGED);
        return;
    }
    LOGGER(polarity, tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    polarity__ = flag;
    raiseEvent_(POWER_SUPPLY_EVENT_POLARITY_CHANGED);
}

void PowerSupply::invertPolarity()
{
    // Relies on polarity__ being 0 or 1, which the constructor and setPolarity ensure.
    polarity__ = 1 - polarity__;
    LOGGER(polarity__, tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    raiseEvent_(POWER_SUPPLY_EVENT_POLARITY_CHANGED);
}

int PowerSupply::getPolarity() const { return polarity__; }

void PowerSupply::setTerminalLoop(int terminalLoop)
{
    changeAndRaise_(terminalLoop__, asFlag(terminalLoop), POWER_SUPPLY_EVENT_TERMINAL_LOOP_STATUS_CHANGED);
}
int PowerSupply::getTerminalLoop() const { return terminalLoop__; }

void PowerSupply::setPutOnBlock(int putOnBlock)
{
    changeAndRaise_(putOnBlock__, asFlag(putOnBlock), POWER_SUPPLY_EVENT_PUTONBLOCK_STATUS_CHANGED);
}
int PowerSupply::getPutOnBlock() const { return putOnBlock__; }

void PowerSupply::setInvert(int invert)
{
    invert__ = invert;
    raiseEvent_(POWER_SUPPLY_EVENT_HARDWARE_PARAMETER_CHANGED);
}
int PowerSupply::getInvert() const { return invert__; }

void PowerSupply::setVoltage(int voltage)
{
    voltage__ = voltage;
    raiseEvent_(POWER_SUPPLY_EVENT_HARDWARE_PARAMETER_CHANGED);
}
int PowerSupply::getVoltage() const { return voltage__; }

void PowerSupply::setDigitalProtocol(int digitalProtocol)
{
    digitalProtocol__ = digitalProtocol;
    raiseEvent_(POWER_SUPPLY_EVENT_HARDWARE_PARAMETER_CHANGED);
}
int PowerSupply::getDigitalProtocol() const { return digitalProtocol__; }

// Address and protocol are stored together before the single event, so an observer never reads a
// new address with an old protocol.
void PowerSupply::setAcquiredDigitalAddressAndProtocol(int address, int protocol)
{
    acquiredDigitalAddress__ = address;
    acquiredDigitalProtocol__ = protocol;
    raiseEvent_(POWER_SUPPLY_EVENT_DIGITAL_ADDRESS_AQUIRED);
}
int PowerSupply::getAcquiredDigitalAddress() const { return acquiredDigitalAddress__; }
int PowerSupply::getAcquiredDigitalProtocol() const { return acquiredDigitalProtocol__; }

// The plug id is the key under which the train's speed limit is held and restored, so it should be
// settled before a train is set and stay the same while one is there.
void PowerSupply::setPlugID(int plugID) { plugID__ = plugID; }
int PowerSupply::getPlugID() const { return plugID__; }

void PowerSupply::setInAndOutIsolatorIdIfDirectionPositive(int in, int out)
{
    // The pair counts as one value: going from (3, 4) to (3, 5) raises one event, and setting (0,
    // 0) on a new supply raises none.
    if (in == inIsolatorIdIfDirectionPositive__ && out == outIsolatorIdIfDirectionPositive__) {
        return;
    }
    inIsolatorIdIfDirectionPositive__ = in;
    outIsolatorIdIfDirectionPositive__ = out;
    raiseEvent_(POWER_SUPPLY_EVENT_ISOLATOR_DEFINED);
}
int PowerSupply::getInIsolatorIdIfDirectionPositive() const { return inIsolatorIdIfDirectionPositive__; }
int PowerSupply::getOutIsolatorIdIfDirectionPositive() const { return outIsolatorIdIfDirectionPositive__; }

void PowerSupply::setActive(bool active) { changeAndRaise_(active__, active, POWER_SUPPLY_EVENT_ACTIVE_CHANGED); }
bool PowerSupply::getActive() const { return active__; }

void PowerSupply::setChannel(int channel) { changeAndRaise_(channel__, channel, POWER_SUPPLY_EVENT_CHANNEL_CHANGED); }
int PowerSupply::getChannel() const { return channel__; }

// Shares its event with voltage, inversion and digital protocol, so an observer has to read the
// values to learn which one changed.
void PowerSupply::setStartCalibration(bool startCalibration)
{
    changeAndRaise_(startCalibration__, startCalibration, POWER_SUPPLY_EVENT_HARDWARE_PARAMETER_CHANGED);
}
bool PowerSupply::startCalibration() const { return startCalibration__; }

void PowerSupply::setMuxDeactivated(int muxDeactivated)
{
    LOGGER(muxDeactivated, tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    // An unchanged value stops here, so the train is not held or released a second time for the
    // same report.
    if (muxDeactivated < 0 || muxDeactivated == muxDeactivated__) {
        return;
    }
    LOGGER(muxDeactivated, tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    // Stored even without a train, for setTrain to apply later, and stored before the call below,
    // which reads it.
    muxDeactivated__ = muxDeactivated;
    if (train__ != nullptr) {
        applyMuxToTrain__("train speed restored");
    }
}

// Needs a train: setTrain and setMuxDeactivated both make sure of one before calling.
void PowerSupply::applyMuxToTrain__(const char* releaseText)
{
    if (muxDeactivated__ != 0) {
        LOGGER("train speed limited", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        train__->setSpeedLimitMux(plugID__);
    } else {
        LOGGER(releaseText, tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        train__->restoreSpeedLimitMux(plugID__);
    }
}
int PowerSupply::muxDeactivated() const { return muxDeactivated__; }

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
