#ifndef NORVANE_TRACKPLAN_MICROELEMENTS_SPECIFICATIONS_POWERSUPPLY_H
#define NORVANE_TRACKPLAN_MICROELEMENTS_SPECIFICATIONS_POWERSUPPLY_H

#include "template/connection/TConnector.h"
#include "template/event/TEventGenerator.h"
#include "trackplan/events/PowerSupplyEvent.h"
#include "trackplan/microelements/MicroElement.h"
#include "trackplan/rolling/DecoderType.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

class Train;

// The current drawn on a block, as the plug classifies it. Reports arrive as
// plain numbers, so any int is a possible value.
enum power_supply_consumption_t : int {
    POWER_SUPPLY_CONSUMPTION_UNKNOWN = 0,
    POWER_SUPPLY_CONSUMPTION_NONE = 1,
    POWER_SUPPLY_CONSUMPTION_LOW = 2,
    POWER_SUPPLY_CONSUMPTION_HIGH = 3,
    POWER_SUPPLY_CONSUMPTION_VERYHIGH = 4,
    POWER_SUPPLY_CONSUMPTION_OVERLOAD = 5,
    POWER_SUPPLY_CONSUMPTION_COUNT = 6
};

// What a consumption means for the block's occupancy.
enum power_supply_power_state_t {
    POWER_SUPPLY_POWER_STATE_UNKNOWN = 0,
    POWER_SUPPLY_POWER_STATE_FREE = 1,
    POWER_SUPPLY_POWER_STATE_OCCUPIED = 2
};

enum power_supply_type_t : int {
    POWER_SUPPLY_TYPE_UNDEFINED = 0,
    POWER_SUPPLY_TYPE_POWERSUPPLY = 1,
    POWER_SUPPLY_TYPE_MUX_AC_POWERSUPPLY = 2
};

// The micro element through which a plug feeds one block. The block it is
// plugged into observes it: every change raises a power-supply event.
class PowerSupply : public MicroElement,
                    public TEventGenerator<PowerSupplyEvent, power_supply_event_t>,
                    public TConnector<PowerSupply> {
public:
    PowerSupply();
    ~PowerSupply() override;

    // A consumption above VERYHIGH is stored as OVERLOAD and reported as an
    // overload every time (-1); otherwise a rise or fall is reported (0).
    int setConsumptionState(power_supply_consumption_t consumption);
    power_supply_consumption_t getConsumptionState() const;
    // LOW to VERYHIGH occupy the block; OVERLOAD tells nothing.
    power_supply_power_state_t getPowerState() const;

    // Board and brick time stamps count ticks of 5 ms, 0 to 998: the board's
    // time base wraps after 999 ticks.
    static const int TIME_STAMP_TICK_MS = 5;
    static const int TIME_STAMP_TICKS = 999;

    // The brick's time stamp of the last occupancy report, in its ticks.
    void setTimeStamp(int timeStamp);
    int getTimeStamp() const;
    void setTimeStampPresent(bool present);
    bool isTimeStampPresent() const;

    // The train on the block; not owned. While the multiplexer has switched
    // the block off, the train is held under this supply's plug id. A null
    // train is refused by throwing "NO TRAIN GIVEN".
    void setTrain(Train* train);
    // Lifts this supply's hold on the train and forgets it.
    void removeTrain();
    Train* getTrain() const;
    // 0 without a train.
    int getTrainID() const;
    // DECODER_TYPE_UNKNOWN without a train.
    decoder_type_t getDecoderType() const;
    bool isDigital() const;
    bool isDC() const;

    // Any non-zero value is 1; setting the present value is reported as such.
    void setPolarity(int polarity);
    void invertPolarity();
    int getPolarity() const;

    void setTerminalLoop(int terminalLoop);
    int getTerminalLoop() const;
    void setPutOnBlock(int putOnBlock);
    int getPutOnBlock() const;

    // Reported on every set.
    void setInvert(int invert);
    int getInvert() const;
    void setVoltage(int voltage);
    int getVoltage() const;
    void setDigitalProtocol(int digitalProtocol);
    int getDigitalProtocol() const;
    void setAcquiredDigitalAddressAndProtocol(int address, int protocol);
    int getAcquiredDigitalAddress() const;
    int getAcquiredDigitalProtocol() const;

    void setPlugID(int plugID);
    int getPlugID() const;

    // The isolators a train passes when the block's direction is positive.
    void setInAndOutIsolatorIdIfDirectionPositive(int in, int out);
    int getInIsolatorIdIfDirectionPositive() const;
    int getOutIsolatorIdIfDirectionPositive() const;

    void setActive(bool active);
    bool getActive() const;
    void setChannel(int channel);
    int getChannel() const;
    void setStartCalibration(bool startCalibration);
    bool startCalibration() const;

    // Non-zero while the multiplexer has switched the block off, which holds
    // the train; negative values are ignored. Not reported as an event.
    void setMuxDeactivated(int muxDeactivated);
    int muxDeactivated() const;

private:
    // Holds the train while the multiplexer has switched the block off and
    // releases it otherwise; the release is logged with the given text.
    void applyMuxToTrain__(const char* releaseText);

    power_supply_consumption_t consumption__;
    Train* train__;
    int plugID__;
    int polarity__;
    bool active__;
    int channel__;
    int terminalLoop__;
    int voltage__;
    int invert__;
    int digitalProtocol__;
    int putOnBlock__;
    int acquiredDigitalProtocol__;
    int acquiredDigitalAddress__;
    int inIsolatorIdIfDirectionPositive__;
    int outIsolatorIdIfDirectionPositive__;
    bool startCalibration__;
    int muxDeactivated__;
    int timeStamp__;
    bool timeStampPresent__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
