/*
 * Configures a brick that feeds a track with text commands and works its reports into plug views,
 * calibration and decoder operations. updateWorker sends the whole configuration and runs again
 * when the brick reports a reset, followed by the digital trains. A state report makes the mode
 * READY unless a decoder address is being acquired. Occupancy goes to the plug on channel 0 or,
 * with AC power, to the multiplexer connected to that plug. While AC sync is awaited, one drive
 * command is held back until the sync state arrives or the wait has lasted too long.
 */
#include "railroad/hardware/brick/BrickWMTrain.h"

#include <cstdio>
#include <string>

#include "comm/protocols/application/ruvo/RuvoAppMsg.h"
#include "railroad/hardware/brick/BrickWMMux.h"
#include "railroad/railroadobjects/BrickTables.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "railroad/railroadobjects/views/TrainView.h"
#include "template/Settings.h"
#include "tools/CLogger.h"
#include "tools/ClockSource.h"
#include "tools/Delay.h"
#include "tools/TextTools.h"

namespace norvane {
namespace hardware {

using protocols::IApplicationMsg;
using protocols::RuvoAppMsg;
using railroadcontrol::trackplan::PlugView;
using tools::CLogger;
using tools::LOG_LEVEL_BASIC;

namespace {

// Raw values, in use until setCalibration or a calibration report replaces them. sendCalibration__
// scales them on the way out.
const unsigned int PRESET_CALIBRATION[NUM_CALIBRATION_VALUES] = {40, 60, 70, 95, 120, 140, 180, 210, 250, 320, 380};
// Header and ten 16-bit values.
const long CALIBRATION_MESSAGE_SIZE = 22;
// The ten values without the header, 10 * 2 bytes. Entry 0 of the table is not transmitted.
const int CALIBRATION_DATA_BYTES = 20;
const int ITEM_SUBTYPE_BRIDGE_PEV = 14;
const int SMALL_TRACK_CURRENT_MA = 4000;
const int LARGE_TRACK_CURRENT_MA = 5200;
const long SUBMODE_WAIT_MS = 100;
const int OCC_STATE_SHORT_CIRCUIT = 5;
const int OCC_STATE_OVERCURRENT = 6;

// Tells a missing parameter from one whose value is 0: both return 0, but present is false for the
// first. An object that is null or no plug counts as missing.
int intParameter(railroadcontrol::IBaseObject* object, const char* name, bool& present)
{
    PlugView* plug = dynamic_cast<PlugView*>(object);
    parameter::IProp* value = plug == nullptr ? nullptr : plug->getValueP(name);
    present = value != nullptr;
    return present ? value->asInt() : 0;
}

// A parameter the train does not have reads as 0.
int trainValue(railroadcontrol::TrainView* train, const char* name)
{
    parameter::IProp* value = train->getValueP(name);
    return value == nullptr ? 0 : value->asInt();
}

const char* protocolWord(int decoderType)
{
    switch (decoderType) {
    case 1:
        return "dcc";
    case 2:
        return "mm1";
    case 3:
        return "mm2";
    default:
        return "unknown";
    }
}

} // namespace

BrickWMTrain::BrickWMTrain(Brick* brick, int channels)
    : BrickWMDigitalBus(brick, channels),
      digiTrains__(nullptr),
      wmstate__(BRICKWMTRAIN_STATE_POR),
      askedDigitalProtocolDCC__(false),
      askedDigitalProtocolMM__(false),
      decoderAddr__(0),
      cv1ToWrite__(-1),
      cv17ToWrite__(-1),
      cv18ToWrite__(-1),
      cv29ToWrite__(-1),
      extendedAddressing__(0),
      cvWritten__(-1),
      decoderProgressUs__(0),
      acSyncAwaited__(false),
      acSyncSinceUs__(0),
      heldDriveLine__()
{
    // The base class constructor gets no working mode, so it is set here. sendRuvoSubmode looks at
    // this type later.
    setType_(BRICK_WORKING_MODE_TRAIN);
    for (unsigned int i = 0; i < NUM_CALIBRATION_VALUES; ++i) {
        calibration__.setValue(i, PRESET_CALIBRATION[i]);
    }
}

BrickWMTrain::~BrickWMTrain() {}

std::list<railroadcontrol::IBaseObject*> BrickWMTrain::getObjects() const
{
    std::list<railroadcontrol::IBaseObject*> objects;
    for (const auto& entry : blocks_) {
        // addObject stores what it is given, so an entry can be null and callers have to expect
        // that.
        objects.push_back(entry.second);
    }
    return objects;
}

int BrickWMTrain::addObject(railroadcontrol::IBaseObject* object, int channel)
{
    // The first object on a channel stays: a second one is logged and not stored, and the result
    // is 0 all the same. To replace an object, the old entry must leave blocks_ first.
    auto found = blocks_.find(channel);
    if (found != blocks_.end()) {
        LOGGER("error: plugview for this channel already in the list", LOG_LEVEL_BASIC, __FILE__, __LINE__,
               __FUNCTION__);
        if (found->second == object) {
            LOGGER("but it's the same object", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        }
    } else {
        blocks_[channel] = object;
    }
    // In a purely digital layout the digital bus gets the object too, even when the channel was
    // already taken above.
    if (Settings::getInstance()->isPureDigital()) {
        BrickWMDigitalBus::addObject(object, channel);
    }
    return 0;
}

// Sends the complete configuration in one go, without waiting for replies between the commands.
// The settings are read afresh on each call, so calling it again brings changed settings to the
// brick.
void BrickWMTrain::updateWorker()
{
    Settings* settings = Settings::getInstance();
    processAsciiMessageToBrick("ruvo mode train");

    // The defaults are those of track type Z, which an unknown track type also ends up with, after
    // a warning.
    const char* powerMode = "Z";
    int current = SMALL_TRACK_CURRENT_MA;
    switch (settings->getTrackType()) {
    case TRACK_TYPE_Z:
        break;
    case TRACK_TYPE_N:
    case TRACK_TYPE_TT:
        powerMode = "N";
        break;
    case TRACK_TYPE_H0:
    case TRACK_TYPE_0:
    case TRACK_TYPE_1:
    case TRACK_TYPE_G:
        powerMode = "H0";
        current = LARGE_TRACK_CURRENT_MA;
        // Of the track types, the four large ones alone get the AC calibration during set-up.
        sendCalibration__();
        break;
    default:
        CLogger::getInstance()->warning("trackType UNKNOWN, using powermode Z", LOG_LEVEL_BASIC, __FILE__, __LINE__,
                                        __FUNCTION__);
        break;
    }
    processAsciiMessageToBrick("ruvo powermode %s", powerMode);
    sendOccupancyMode__();

    const int frequency = settings->getDcPwmFrequency_Hz();
    auto index = railroadcontrol::dcPwmFreqHzToIdxForBrick.find(static_cast<railroadcontrol::dc_pwm_frequency_t>(frequency));
    int frequencyIndex = railroadcontrol::DC_PWM_FREQ_BRICK_IDX_25KHZ;
    // A frequency without an entry in the table falls back to the 25 kHz index with a warning, so
    // the command below always carries an index.
    if (index != railroadcontrol::dcPwmFreqHzToIdxForBrick.end()) {
        frequencyIndex = index->second;
    } else {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                        "Für DC-PWM-Freq %d kein Index für BRICK bestimmbar, nutze Freq-Index %d",
                                        frequency, frequencyIndex);
    }
    processAsciiMessageToBrick("ruvo train dcPwmFrq %d", frequencyIndex);

    // The submode change gets a pause of 100 ms on either side. Both block the caller, also for a
    // multiplexer, for which no submode is sent.
    tools::Delay::getInstance()->ms(SUBMODE_WAIT_MS);
    sendRuvoSubmode();
    tools::Delay::getInstance()->ms(SUBMODE_WAIT_MS);

    processAsciiMessageToBrick("ruvo reg %d %d", current, settings->getVoltage() * 1000);
    processAsciiMessageToBrick("ruvo occ 10 10 50 50 6 6 0 0 7 7");
    processAsciiMessageToBrick("occ delay 2");

    // The flag is not looked at here: a missing subtype reads as 0, which differs from the PEV
    // subtype 14 just as well.
    bool present = false;
    auto first = blocks_.find(0);
    const bool bridge = first != blocks_.end() &&
                        intParameter(first->second, "itemSubtype", present) == ITEM_SUBTYPE_BRIDGE_PEV;
    if (bridge) {
        // A PEV bridge gets the minimum PWM twice, once with index 1 and once with index 2; other
        // plugs get one command without an index.
        processAsciiMessageToBrick("ruvo train pwm %d %d", settings->getMinPwm(), 1);
        processAsciiMessageToBrick("ruvo train pwm %d %d", settings->getMinPwm(), 2);
    } else {
        processAsciiMessageToBrick("ruvo train pwm %d", settings->getMinPwm());
    }

    processAsciiMessageToBrick("ruvo occ dcThDrive %d", settings->getOccDcThStop());
    processAsciiMessageToBrick("ruvo occ dcThStop %d", settings->getOccDcThStop());
    processAsciiMessageToBrick("ruvo occ digiThStop %d", settings->getOccDigiTh());
    processAsciiMessageToBrick("ruvo occ digiThDrive %d", settings->getOccDigiTh());
    processAsciiMessageToBrick("digi set mmAddrDetOff %d", settings->getOffsetMMAddrDetect());

    sendCurrentLimits__();

    // The settings are in seconds, the command takes milliseconds, and the second delay is counted
    // on top of the first: a limit of 2 s and a stop delay of 3 s give 2000 and 5000.
    const int delay = settings->getOcurDelayLimit_s() * 1000;
    processAsciiMessageToBrick("reg dlys %d %d", delay, settings->getOcurDelayStopHBrigde_s() * 1000 + delay);
    processAsciiMessageToBrick("reg actOcur 1");
}

void BrickWMTrain::sendOccupancyMode__()
{
    // No objects at all is a normal case and passes silently, whereas objects without one on
    // channel 0 are logged as an error.
    if (blocks_.empty()) {
        return;
    }
    auto first = blocks_.find(0);
    if (first == blocks_.end()) {
        CLogger::getInstance()->error("Channel 0 ist nicht in blocks_ enthalten.", LOG_LEVEL_BASIC, __FILE__,
                                      __LINE__, __FUNCTION__);
        return;
    }
    bool present = false;
    const int itemSubtype = intParameter(first->second, "itemSubtype", present);
    // Without a subtype no command goes out, so the brick keeps the occupancy mode it has. This is
    // where 0 and missing must be told apart.
    if (present) {
        processAsciiMessageToBrick("occ pmde %d", itemSubtype == ITEM_SUBTYPE_BRIDGE_PEV ? 0 : 1);
    }
}

void BrickWMTrain::sendCurrentLimits__()
{
    Settings* settings = Settings::getInstance();
    // On a middle-rail layout that is not purely digital, the limit from the settings is ignored
    // and the maximum for the brick size is used.
    const bool acLayout = !settings->isPureDigital() && settings->isMiddleRail();
    const std::unordered_map<railroadcontrol::cur_lim_brick_m_h_ma_t, railroadcontrol::ocur_limit_values_t>* table =
        nullptr;
    const char* size = "";
    int limit = 0;
    switch (brick_->getSubtype()) {
    case BRICK_SUBTYPE_M:
        table = &railroadcontrol::ocurLimitsBrick_M;
        size = "BRICK-M";
        limit = acLayout ? railroadcontrol::CUR_LIM_BRICK_M_MAX_MA : settings->getOcurLimitBrickM_mA();
        break;
    case BRICK_SUBTYPE_H:
        table = &railroadcontrol::ocurLimitsBrick_H;
        size = "BRICK-H";
        limit = acLayout ? railroadcontrol::CUR_LIM_BRICK_H_MAX_MA : settings->getOcurLimitBrickH_mA();
        break;
    default:
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "BRICK-Subtype %d not supported for BrickWMTrain",
               static_cast<int>(brick_->getSubtype()));
        return;
    }
    // The limit is a key, not a range: it must match a table entry exactly, since the DAC values
    // belonging to it come from there. Without a match nothing is sent and the brick keeps its
    // former limits.
    auto values = table->find(static_cast<railroadcontrol::cur_lim_brick_m_h_ma_t>(limit));
    if (values == table->end()) {
        CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                      "%s: Eingestellte Strombegrenzung %d nicht in zugehöriger map enthalten", size,
                                      limit);
        return;
    }
    processAsciiMessageToBrick("reg ocurVals %d %d %d %d", limit, static_cast<int>(values->second.ocurLimit_DAC),
                               static_cast<int>(values->second.ocurLimit_mA_2x),
                               static_cast<int>(values->second.ocurLimit_DAC_2x));
}

void BrickWMTrain::sendCalibration__()
{
    Settings* settings = Settings::getInstance();
    // The line is the same for each channel and names none; it is sent once per object that is not
    // null.
    for (const auto& entry : blocks_) {
        if (entry.second == nullptr) {
            LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "plugID for this channel does not exist: %d",
                   entry.first);
            continue;
        }
        std::string line = "occ acLut";
        for (unsigned int i = 0; i < NUM_CALIBRATION_VALUES; ++i) {
            // The scaling is applied to a copy, so calibration__ keeps the raw values and repeated
            // sending does not scale them twice. A raw value of 40 with multiplier 1.5 and offset
            // 10 is sent as 70; fractions are cut off.
            const double value =
                calibration__.getValue(i) * settings->getOccAcThMultiplicator() + settings->getOccAcThOffset();
            line += " " + std::to_string(static_cast<unsigned int>(value));
        }
        processAsciiMessageToBrick("%s", line.c_str());
    }
}

// Returns -1 for a message that is no device report and for an occupancy report while there are no
// objects, else 0, also for an unknown information type.
int BrickWMTrain::processMessageFromBrick(IApplicationMsg* msg)
{
    RuvoAppMsg* report = dynamic_cast<RuvoAppMsg*>(msg);
    if (report == nullptr) {
        return -1;
    }
    switch (report->informationType()) {
    case RuvoAppMsg::IT_PNP_ID:
        LOGGER("brick reset happened", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        // The configuration has to go out before the trains, because updateWorker selects the
        // train mode and the submode in which they are to run.
        updateWorker();
        sendAllDigiTrains();
        break;
    case RuvoAppMsg::IT_OCC_STATE:
        if (blocks_.empty()) {
            CLogger::getInstance()->warning("no PowerSupplyViews to update", LOG_LEVEL_BASIC, __FILE__, __LINE__,
                                            __FUNCTION__);
            return -1;
        }
        processOccupancy__(report);
        break;
    case RuvoAppMsg::IT_STATE_CHANGED:
    case RuvoAppMsg::IT_STATE:
        processStateReport__(report);
        break;
    case RuvoAppMsg::IT_DECODER_ADDRESS:
    case RuvoAppMsg::IT_ACQUIRED_CV:
    case RuvoAppMsg::IT_CV_WRITTEN:
    case RuvoAppMsg::IT_ERROR:
        processDecoderReport__(report);
        break;
    case RuvoAppMsg::IT_OCC_MEASUREMENT_STATE:
    case RuvoAppMsg::IT_SYNC_STATE:
        break;
    case RuvoAppMsg::IT_RUVO_MODE:
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "ruvo mode: %d",
               report->getDataSize() > 0 ? report->data()[0] : -1);
        break;
    case RuvoAppMsg::IT_DECODER_SLOT:
        processDecoderSlotReport_(report);
        break;
    case RuvoAppMsg::IT_AC_CALIBRATION:
        processCalibration__(report);
        break;
    case RuvoAppMsg::IT_AC_DIRECTION_CHANGE:
        processAcDirectionChange__();
        break;
    default:
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "unknown information type: %d",
               static_cast<int>(report->informationType()));
        break;
    }
    return 0;
}

void BrickWMTrain::processStateReport__(RuvoAppMsg* msg)
{
    // The state is the first data byte, so an empty report must be dropped before it is read.
    if (msg->getDataSize() < 1) {
        CLogger::getInstance()->warning("state report without state dropped", LOG_LEVEL_BASIC, __FILE__, __LINE__,
                                        __FUNCTION__);
        return;
    }
    const int state = msg->data()[0];
    brick_->setState(static_cast<brick_state_t>(state));
    // This comes before the decoder branch, which may return early; otherwise a sync report
    // arriving during an address acquisition would not end the wait.
    processAcSyncState__(state);
    if (wmstate__ == BRICKWMTRAIN_STATE_ASKING_FOR_DIGITAL_ADDRESS) {
        // The brick was told to go digital for the acquisition.
        decoderProgressUs__ = tools::ClockSource::getInstance()->microseconds();
        if (state == BRICK_SM_DIGITAL) {
            processAsciiMessageToBrick("digi time start -1");
        }
        // Each state report during the acquisition calls this again with the same state. The
        // return keeps the mode from becoming READY in the middle of it.
        acquireAddress(BRICKWMTRAIN_STATE_ASKING_FOR_DIGITAL_ADDRESS);
        return;
    }
    if (isDecoderOperation__(wmstate__)) {
        // The operation ends here; the CV editor must not wait for it.
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "state report ends decoder operation %d",
               static_cast<int>(wmstate__));
        askedDigitalProtocolDCC__ = false;
        askedDigitalProtocolMM__ = false;
        // The pair of -1 stands for an operation without a result. It is queued before wmstate__
        // becomes READY below, as that overwrites the running operation.
        queueDecoderResult__(-1, -1);
    }
    processAsciiMessageToBrick("ruvo reg mv %d", Settings::getInstance()->getVoltage() * 1000);
    wmstate__ = BRICKWMTRAIN_STATE_READY;
    // Occupancy is asked for in the non-digital states, and the drive value for detection is set
    // in AC sync alone.
    if (state != BRICK_SM_DIGITAL) {
        processAsciiMessageToBrick("occ det ?");
        if (brick_->getState() == BRICK_SM_AC_PWM_SYNC) {
            processAsciiMessageToBrick("occ driveVal det 50");
        }
    }
}

void BrickWMTrain::processOccupancy__(RuvoAppMsg* msg)
{
    PlugView* plug = getPlugViewForChannel_(0);
    if (plug == nullptr) {
        return;
    }
    PlugView* connected = plug->getConnectedPlug();
    // With AC power and a connected plug the report ends in this branch in any case: when there is
    // no multiplexer, or it is in detection mode with no channel driven, the report is dropped.
    if (Settings::getInstance()->isAcPowerModeUsed() && connected != nullptr) {
        // This brick feeds a multiplexer: its reports belong to the channel
        // the multiplexer drives, never to its own plug.
        BrickWMMux* mux = connected->getMuxAcBwmMux();
        if (mux != nullptr && !mux->isMuxDetectionModeEnabled()) {
            mux->processMessageForwardedByBwmTrain(msg);
        }
        return;
    }
    applyOccupancy_(msg);
}

// Writes the report to this brick's own plug on channel 0, without asking whether a multiplexer is
// connected; processOccupancy__ has decided that before.
void BrickWMTrain::applyOccupancy_(RuvoAppMsg* msg)
{
    PlugView* plug = getPlugViewForChannel_(0);
    if (plug == nullptr) {
        return;
    }
    if (msg->getDataSize() < 1) {
        CLogger::getInstance()->warning("occupancy report without state dropped", LOG_LEVEL_BASIC, __FILE__,
                                        __LINE__, __FUNCTION__);
        return;
    }
    const int state = msg->data()[0];
    logBridgeFault_(plug, state, brick_);
    parameter::IProp* value = plug->getValueP("occupied");
    const int old = value == nullptr ? 0 : value->asInt();
    // One number holds two states: the tens digit belongs to component CA02, the ones digit to the
    // other. With an old value of 21, state 5 from CA02 gives 1 + 50 = 51, and from another
    // component 20 + 5 = 25. The digit not reported is kept.
    const int occupied =
        msg->componentAssembly() == RuvoAppMsg::CA02 ? old % 10 + 10 * state : (old / 10) * 10 + state;
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "occupied %d -> %d", old, occupied);
    setOccupancyValues_(plug, msg, occupied);
}

void BrickWMTrain::setOccupancyValues_(PlugView* plug, RuvoAppMsg* msg, int occupied)
{
    // The time stamp is written before "occupied", so whoever sees the new occupancy finds the
    // stamp of the same report.
    plug->setPar("timeStamp", msg->getTimeStamp());
    plug->setPar("tiStaPresent", msg->isTimeStampPresent());
    plug->setPar("occupied", occupied);
}

void BrickWMTrain::logBridgeFault_(PlugView* plug, int state, Brick* brick)
{
    // Nothing but states 5 and 6 is logged. The state passed in is the single reported one, not
    // the combined two-digit value.
    if (state != OCC_STATE_SHORT_CIRCUIT && state != OCC_STATE_OVERCURRENT) {
        return;
    }
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "%s an BRIDGE-ID: %d, BRICKstate: %d",
           state == OCC_STATE_SHORT_CIRCUIT ? "Kurzschluss" : "Überstrom", plug->getID(), brick->getStateAsInt());
}

void BrickWMTrain::processCalibration__(RuvoAppMsg* msg)
{
    LOGGER("calibration received", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    // Both sizes are checked: the whole message must be exactly 22 bytes, and the data must hold
    // the 20 bytes that the loop reads.
    if (msg->size() != CALIBRATION_MESSAGE_SIZE || msg->getDataSize() < CALIBRATION_DATA_BYTES) {
        LOGGER("wrong message size", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return;
    }
    const uint8_t* d = msg->data();
    // The ten received values fill entries 1 to 10, so entry 0 is set to 0 and no longer holds its
    // preset.
    calibration__.setValue(0, 0);
    for (unsigned int i = 0; i + 1 < NUM_CALIBRATION_VALUES; ++i) {
        // The low byte comes first: the bytes 0x2C, 0x01 give 1 * 256 + 44 = 300. At i = 9, the
        // last round, bytes 18 and 19 go into entry 10.
        const unsigned int value = d[2 * i + 1] * 256u + d[2 * i];
        if (calibration__.setValue(i + 1, value) == 0) {
            LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "kalibrierung %d :%u",
                   static_cast<int>(100 * (i + 1)), value);
        } else {
            LOGGER("Kalibrierung konnte nicht gesetzt werden", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        }
    }
    // The table goes back to the brick scaled with the settings, even when single values could not
    // be set.
    sendCalibration__();
}

// The report comes from the brick that feeds the multiplexer, so the way to it leads over the plug
// on channel 0 and the plug connected to that one.
void BrickWMTrain::processAcDirectionChange__()
{
    if (blocks_.empty()) {
        CLogger::getInstance()->warning("muxAcChgDir: blocks_ empty, no pV to update", LOG_LEVEL_BASIC, __FILE__,
                                        __LINE__, __FUNCTION__);
        return;
    }
    PlugView* plug = getPlugViewForChannel_(0);
    if (plug == nullptr || plug->getConnectedPlug() == nullptr) {
        LOGGER("muxAcChgDir pV: not connected or nullptr", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return;
    }
    BrickWMMux* mux = plug->getConnectedPlug()->getMuxAcBwmMux();
    // The multiplexer finishes the change only if it has started one and its active channel is
    // set. A report outside such a change is logged and has no other effect.
    if (mux != nullptr && mux->isMuxAcDirChangeStartedAndActChSet()) {
        mux->finishMuxAcDirectionChange();
    } else {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                        "muxAcChgDir PlugV:%d : bwmTrain == nullptr, not startet or ch not set",
                                        plug->getID());
    }
}

int BrickWMTrain::setCalibration(const ACCalibration* calibration)
{
    // Null leaves the table as it is, so such a call merely sends the present values again.
    if (calibration != nullptr) {
        for (unsigned int i = 0; i < NUM_CALIBRATION_VALUES; ++i) {
            calibration__.setValue(i, calibration->getValue(i));
        }
    }
    // Before READY the values are just stored. Sending here does not depend on the track type,
    // unlike in updateWorker.
    if (wmstate__ == BRICKWMTRAIN_STATE_READY) {
        sendCalibration__();
    }
    return 0;
}

int BrickWMTrain::setDigiTrainsList(train_set_t* trains)
{
    // The pointer is kept, not the contents: the set must live as long as it is in use here, and
    // later changes to it show up in the next sendAllDigiTrains. Null switches that sending off.
    digiTrains__ = trains;
    return 0;
}

void BrickWMTrain::addNewDigiTrain(const params_add_digi_loc_t& params, int stopTimestamp, int startTimestamp)
{
    processAsciiMessageToBrick("digi add %s %d %d %d %d %d", protocolWord(params.protocol), params.address,
                               params.speedSteps, params.slotLocDecArray, stopTimestamp, startTimestamp);
}

void BrickWMTrain::removeDigiTrain(int slot, int stopTimestamp, int startTimestamp)
{
    processAsciiMessageToBrick("digi remove %d %d %d", slot, stopTimestamp, startTimestamp);
}

void BrickWMTrain::sendAllDigiTrains()
{
    if (digiTrains__ == nullptr) {
        return;
    }
    for (railroadcontrol::TrainView* train : *digiTrains__) {
        if (train == nullptr) {
            continue;
        }
        params_add_digi_loc_t params;
        params.protocol = trainValue(train, "decoderType");
        params.address = trainValue(train, "address");
        params.speedSteps = trainValue(train, "speedSteps");
        params.slotLocDecArray = trainValue(train, "digitalSlot");
        // A negative slot marks a train that has no place in the brick; it is left out.
        if (params.slotLocDecArray >= 0) {
            addNewDigiTrain(params, -1, -1);
        }
    }
}

int BrickWMTrain::sendRuvoSubmode()
{
    // A multiplexer gets no submode from here, though it shares this class's code.
    if (getType() == BRICK_WORKING_MODE_MUX) {
        return 0;
    }
    processAsciiMessageToBrick(Settings::getInstance()->isMiddleRail() ? "ruvo submode acSync" : "ruvo submode dc");
    return 0;
}

int BrickWMTrain::setAcSync()
{
    // A second request during the wait sends nothing and does not restart the clock, so repeated
    // calls cannot prolong the wait.
    if (acSyncAwaited__) {
        return 0;
    }
    acSyncAwaited__ = true;
    acSyncSinceUs__ = tools::ClockSource::getInstance()->microseconds();
    processAsciiMessageToBrick("ruvo submode acSync");
    // The wait can end only with a state report, or by running over, so the mode is queried
    // straight after the switch.
    processAsciiMessageToBrick("sysmode ?");
    return 0;
}

// True means the line has been taken over and will be sent later; on false the caller has to send
// it itself.
bool BrickWMTrain::holdUntilAcSync(const std::string& driveLine)
{
    // When the wait has just run over, endOverdueAcSync sends the line held so far first, and the
    // caller's newer line follows, so the order stays right.
    if (!acSyncAwaited__ || endOverdueAcSync()) {
        return false;
    }
    // There is room for one line: a newer one replaces the older, so just the latest drive command
    // reaches the track after the sync.
    heldDriveLine__ = driveLine;
    return true;
}

bool BrickWMTrain::endOverdueAcSync()
{
    const uint64_t nowUs = tools::ClockSource::getInstance()->microseconds();
    // Seconds are compared as microseconds, in 64 bits. An elapsed time equal to the patience
    // already counts as overdue.
    if (!acSyncAwaited__ || nowUs - acSyncSinceUs__ < static_cast<uint64_t>(AC_SYNC_PATIENCE_S) * 1000000u) {
        return false;
    }
    CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                  "%s: no AC sync within %d s, given up",
                                  tools::TextTools::escaped(brick_->getPnpSerial().getAsStr()).c_str(),
                                  AC_SYNC_PATIENCE_S);
    // The held line goes out although the sync never came, and the next setAcSync starts a new
    // wait.
    sendHeldDriveLine__();
    return true;
}

void BrickWMTrain::processAcSyncState__(int state)
{
    if (!acSyncAwaited__) {
        return;
    }
    if (state == BRICK_SM_AC_PWM_SYNC) {
        LOGGER("ac mode enabled", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        sendHeldDriveLine__();
    } else if (state != BRICK_SM_CHANGING_MODE) {
        // Any other state means the switch has not taken hold, so it is requested again. While the
        // brick is still changing modes it is left alone. The start time stays, so these repeats
        // do not extend the wait.
        processAsciiMessageToBrick("ruvo submode acSync");
    }
}

void BrickWMTrain::sendHeldDriveLine__()
{
    // The wait is over even when no line is held, so the flag is cleared outside the condition.
    acSyncAwaited__ = false;
    if (!heldDriveLine__.empty()) {
        // The line is passed as an argument and not as the format, so a percent sign in it stays
        // plain text.
        processAsciiMessageToBrick("%s", heldDriveLine__.c_str());
        heldDriveLine__.clear();
    }
}

// Null has two causes: a channel without an entry, which is logged, and an object that is null or
// no plug, which is not. Callers have to check the result in either case.
PlugView* BrickWMTrain::getPlugViewForChannel_(int channel)
{
    auto found = blocks_.find(channel);
    if (found == blocks_.end()) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                        "Channel %d nicht als Key in blocks_ enthalten", channel);
        return nullptr;
    }
    return dynamic_cast<PlugView*>(found->second);
}

} // namespace hardware
} // namespace norvane
