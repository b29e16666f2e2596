#ifndef NORVANE_RAILROAD_HARDWARE_BRICK_BRICKWMTRAIN_H
#define NORVANE_RAILROAD_HARDWARE_BRICK_BRICKWMTRAIN_H

#include <map>
#include <set>
#include <string>

#include "comm/InternalNotification.h"
#include "hardware/common/ACCalibration.h"
#include "railroad/hardware/brick/BrickWMDigitalBus.h"
#include "railroad/hardware/brick/CvEditorRequestedValues.h"

namespace norvane {
namespace railroadcontrol {
class TrainView;
} // namespace railroadcontrol

namespace hardware {

enum brickwmtrain_state_t {
    BRICKWMTRAIN_STATE_POR = 0,
    BRICKWMTRAIN_STATE_INIT = 1,
    BRICKWMTRAIN_STATE_READY = 2,
    BRICKWMTRAIN_STATE_SWITCHING_STATE_TO_DIGITAL = 3,
    BRICKWMTRAIN_STATE_SWITCHING_STATE_TO_ANALOG = 4,
    BRICKWMTRAIN_STATE_ADDING_TRAIN = 5,
    BRICKWMTRAIN_STATE_REMOVING_TRAIN = 6,
    BRICKWMTRAIN_STATE_SWITCHED_STATE = 7,
    BRICKWMTRAIN_STATE_ASKING_FOR_DIGITAL_ADDRESS = 8,
    BRICKWMTRAIN_STATE_CVE_ASK_DIGITAL_ADDRESS = 9,
    BRICKWMTRAIN_STATE_CVE_WRITE_DIGITAL_ADDRESS = 10,
    BRICKWMTRAIN_STATE_CVE_VERIFY_WRITE_DIGITAL_ADDRESS = 11,
    BRICKWMTRAIN_STATE_CVE_ASK_CV_VALUE = 12,
    BRICKWMTRAIN_STATE_CVE_WRITE_CV_VALUE = 13
};

// One digital train for a slot of the brick's decoder array.
struct params_add_digi_loc_t {
    int protocol = 0;
    int address = 0;
    int speedSteps = 0;
    int slotLocDecArray = 0;
};

// A brick that feeds track: it drives analogue trains by PWM, generates the
// digital track signal for the trains in its slots and reports the
// occupancy of its channels, which this mode writes into the channels'
// plug views.
class BrickWMTrain : public BrickWMDigitalBus {
public:
    typedef std::set<railroadcontrol::TrainView*> train_set_t;

    // How long a drive line waits for the brick's AC sync, on the process
    // clock.
    static const int AC_SYNC_PATIENCE_S = 5;

    BrickWMTrain(Brick* brick, int channels);
    ~BrickWMTrain() override;

    std::list<railroadcontrol::IBaseObject*> getObjects() const override;
    // The channel's plug view; an occupied channel keeps its first one. 0.
    int addObject(railroadcontrol::IBaseObject* object, int channel) override;
    void updateWorker() override;
    // 0, or -1 for a message that is no device status message and for an
    // occupancy report while no channel is known.
    int processMessageFromBrick(protocols::IApplicationMsg* msg) override;

    // Takes the values (null: none) and sends them once the brick is ready. 0.
    int setCalibration(const ACCalibration* calibration);
    // The base manager's digital trains, re-added after a brick reset. 0.
    int setDigiTrainsList(train_set_t* trains);
    void addNewDigiTrain(const params_add_digi_loc_t& params, int stopTimestamp, int startTimestamp);
    void removeDigiTrain(int slot, int stopTimestamp, int startTimestamp);
    void sendAllDigiTrains();
    // Tells the brick to switch to synchronised AC and returns at once; a
    // switch already awaited is not asked again. 0.
    int setAcSync();
    // True while the brick's AC sync is awaited: the mode then keeps the
    // drive line (the latest only) and sends it once the brick reports AC
    // sync, or once it has waited AC_SYNC_PATIENCE_S.
    bool holdUntilAcSync(const std::string& driveLine);
    // Gives up an AC sync awaited for AC_SYNC_PATIENCE_S; true when it did.
    bool endOverdueAcSync();
    int sendRuvoSubmode();

    // Decoder address acquisition and CV programming: one operation at a
    // time; a request while another runs is dropped. The result is queued
    // as an internal notification on the plug view of channel 0.
    // How long an operation waits for the brick's next report, on the
    // process clock, before it ends with its failure result.
    static const int DECODER_PATIENCE_S = 5;
    // `state` is BRICKWMTRAIN_STATE_ASKING_FOR_DIGITAL_ADDRESS or
    // BRICKWMTRAIN_STATE_CVE_ASK_DIGITAL_ADDRESS.
    void acquireAddress(brickwmtrain_state_t state);
    // A request with a value out of range is answered at once with the
    // failure result and sends nothing.
    void processCveRequest(cvEditor_request_t request, const CvEditorRequestedValues& values);
    // Ends an operation whose brick has been silent for DECODER_PATIENCE_S;
    // true when it did.
    bool endOverdueDecoderOperation();

protected:
    railroadcontrol::trackplan::PlugView* getPlugViewForChannel_(int channel);
    // Writes one occupancy report into the plug view of channel 0.
    void applyOccupancy_(protocols::RuvoAppMsg* msg);
    // Time stamp, whether it was sent, then the value, so the plug's
    // observers see the stamp with the new value.
    static void setOccupancyValues_(railroadcontrol::trackplan::PlugView* plug, protocols::RuvoAppMsg* msg,
                                    int occupied);
    static void logBridgeFault_(railroadcontrol::trackplan::PlugView* plug, int state, Brick* brick);

    std::map<int, railroadcontrol::IBaseObject*> blocks_;

private:
    void processStateReport__(protocols::RuvoAppMsg* msg);
    void processOccupancy__(protocols::RuvoAppMsg* msg);
    void processCalibration__(protocols::RuvoAppMsg* msg);
    void processAcDirectionChange__();
    // An awaited AC sync ends with the brick's AC sync state; another
    // state but the change under way asks again.
    void processAcSyncState__(int state);
    void sendHeldDriveLine__();
    void sendCalibration__();
    void sendOccupancyMode__();
    void sendCurrentLimits__();

    // Decoder operations.
    bool admitDecoderOperation__(brickwmtrain_state_t state);
    // False when the brick is not digital yet and was told to become so.
    bool enterServiceMode__();
    void processDecoderReport__(protocols::RuvoAppMsg* msg);
    void processAcquiredCv__(protocols::RuvoAppMsg* msg);
    void processAddressCv__(int number, int value);
    void processAddressWriteCv__(int value);
    void processDecoderAddress__(protocols::RuvoAppMsg* msg);
    void processCvWritten__();
    void processDecoderError__();
    void writeCv__(int number, int value);
    // "digi mode stop", the brick static, the result queued, the mode ready.
    // `noPlugLog`: the error line when no plug view takes the result.
    void endDecoderOperation__(int first, int second, bool afterError, const char* noPlugLog = "no plugView!!!");
    // False after an error line when there is no plug view to queue it on.
    bool queueDecoderResult__(int first, int second, const char* noPlugLog = "no plugView!!!");
    static bool isDecoderOperation__(brickwmtrain_state_t state);

    train_set_t* digiTrains__;
    brickwmtrain_state_t wmstate__;
    ACCalibration calibration__;
    bool askedDigitalProtocolDCC__;
    bool askedDigitalProtocolMM__;
    int decoderAddr__;
    int cv1ToWrite__;
    int cv17ToWrite__;
    int cv18ToWrite__;
    int cv29ToWrite__;
    int extendedAddressing__;
    // The brick CV number of the write in progress.
    int cvWritten__;
    // When the operation last heard from the brick, on the process clock.
    uint64_t decoderProgressUs__;
    bool acSyncAwaited__;
    // When the brick was told to switch to AC sync, on the process clock.
    uint64_t acSyncSinceUs__;
    std::string heldDriveLine__;
};

} // namespace hardware
} // namespace norvane

#endif
