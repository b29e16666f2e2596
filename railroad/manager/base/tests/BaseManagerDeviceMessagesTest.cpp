// The status messages of simulated bricks as the base manager's run turn
// dispatches them: to its own handlers or to the brick's controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "comm/protocols/application/ruvo/RuvoAppMsgOccState.h"
#include "railroad/manager/base/tests/BaseManagerRig.h"
#include "railroad/railroadobjects/views/CalibrationView.h"
#include "template/Settings.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/ManualClock.h"

namespace norvane {
namespace railroadcontrol {
namespace {

using hardware::Serial;
using protocols::RuvoAppMsg;
using protocols::RuvoAppMsgOccState;
using testplugs::BaseManagerRig;
using testsupport::capturedOutput;
using testsupport::contains;

// Serials of the plugs with ids 51 and 52; the constructor stores the plugs under them and lets
// bricks 1 and 2 report them.
const char* const TRACK = "PL01000000000001";
const char* const SWITCH_RAIL = "PL02000000000002";
// Log text that marks a processed occupancy message. It is matched as a substring, so a type such
// as 15 would count as well; use it for turns in which only occupancy arrives.
const char* const PROCESSED_OCCUPANCY = "msg->informationType() : 1";
// Log text that marks a message handed on to the brick's controller.
const char* const TO_CONTROLLER = "BrickWorkingMode vorhanden";

// Moves on by one character after a hit, so overlapping hits count: "aa" is found twice in "aaa".
size_t count(const std::string& log, const std::string& text)
{
    size_t found = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
        ++found;
    }
    return found;
}

// A line shorter than the start does not match, and an empty list gives false.
bool hasLineStartingWith(const std::vector<std::string>& lines, const std::string& start)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.compare(0, start.size(), start) == 0; });
}

// Brick 1 drives a track (train working mode), brick 2 watches a switch rail.
const char* const TRACK_AND_SWITCH_RAIL = R"({"bases": [{"bricks": [
    {"port": 1, "serial": "RB01000000000001", "train": true},
    {"port": 2, "serial": "RB01000000000002"},
    {"port": 3, "serial": "RB01000000000003", "subtype": 3}]}]})";

// Starts each test with two plugs already set up: 51, a power supply on brick 1, and 52, a sensor
// on brick 2. A test lets a simulated brick report something, runs turns() and then looks at the
// log, at the lines the bricks received or at the messages sent to other managers.
class BaseManagerDeviceMessagesTest : public BaseManagerRig {
protected:
    BaseManagerDeviceMessagesTest() : BaseManagerRig(TRACK_AND_SWITCH_RAIL), clock(1000, 0)
    {
        // The plugs are stored before the bricks report their serials, so the turns below find a
        // plug for each report.
        storedPlug(51, TRACK, trackplan::PLUG_TYPE_POWERSUPPLY);
        storedPlug(52, SWITCH_RAIL, trackplan::PLUG_TYPE_SENSOR);
        device(1).reportPnpId(RuvoAppMsg::BRICK, TRACK);
        device(2).reportPnpId(RuvoAppMsg::BRICK, SWITCH_RAIL);
        turns();
        for (int port = 1; port <= 2; ++port) {
            // Moves the marks past the commands of the set-up, so that tests see only what their
            // own messages cause.
            commandsBefore[static_cast<size_t>(port - 1)] = device(port).commands().size();
        }
        frequencyBefore = Settings::getInstance()->getDcPwmFrequency_Hz();
    }

    // The frequency lives in the process-wide Settings object and would otherwise carry over into
    // later tests.
    ~BaseManagerDeviceMessagesTest() override { Settings::getInstance()->setDcPwmFrequency_Hz(frequencyBefore); }

    void occupancy(int port, RuvoAppMsgOccState::occ_check_detect_state_t state)
    {
        device(port).reportOccupancy(RuvoAppMsg::CA01, state, 0);
    }

    // Holds time still, so deadlines pass only when a test advances it. As a member it is created
    // after the rig and destroyed before it.
    testsupport::InstalledClock clock;
    int frequencyBefore = 0;
};

// The hold lets a short fault vanish: a different state within 1.5 s cancels it, while a repeat
// neither extends the hold nor adds a second processing.
TEST_F(BaseManagerDeviceMessagesTest, ABridgeFaultOfATrainBrickIsHeldFor1500ms)
{
    // Followed by another state within the hold: never processed.
    occupancy(1, RuvoAppMsgOccState::OCC_DET_ST_BRIDGE_OVERCURRENT);
    std::string log = turns();
    clock.advanceMicroseconds(500000);
    occupancy(1, RuvoAppMsgOccState::OCC_DET_ST_TRAIN_DETECTED);
    log += turns();
    // The one hit is the train detection; the fault before it was dropped, not merely delayed.
    EXPECT_EQ(count(log, PROCESSED_OCCUPANCY), 1u) << log;
    // Now 2.5 s after the fault, well past its 1.5 s, so a fault still held would show up here.
    clock.advanceMicroseconds(2000000);
    EXPECT_EQ(count(turns(), PROCESSED_OCCUPANCY), 0u);

    // Repeated within the hold: processed once, at the first one's deadline.
    occupancy(1, RuvoAppMsgOccState::OCC_DET_ST_BRIDGE_ERROR);
    log = turns();
    clock.advanceMicroseconds(1000000);
    occupancy(1, RuvoAppMsgOccState::OCC_DET_ST_BRIDGE_ERROR);
    log += turns();
    // 1.0 s + 0.499 s = 1.499 s after the first fault: one millisecond short of the deadline.
    clock.advanceMicroseconds(499000);
    log += turns();
    EXPECT_EQ(count(log, PROCESSED_OCCUPANCY), 0u) << log;
    // Exactly 1.5 s after the first fault, which shows that the deadline itself already counts as
    // reached.
    clock.advanceMicroseconds(1000);
    log = turns();
    // A hold started by the repeat would have ended 2.5 s after the first fault. This step goes to
    // 3.5 s, so a second processing would be counted.
    clock.advanceMicroseconds(2000000);
    log += turns();
    EXPECT_EQ(count(log, PROCESSED_OCCUPANCY), 1u) << log;

    // A switch rail's fault is no train's: processed at once.
    occupancy(2, RuvoAppMsgOccState::OCC_DET_ST_BRIDGE_OVERCURRENT);
    EXPECT_EQ(count(turns(), PROCESSED_OCCUPANCY), 1u);
}

// Brick 1 asks, and the sync line is looked for at brick 2. It comes at 1000 Hz and not at 5000
// Hz, while the message reaches brick 1's controller in both cases.
TEST_F(BaseManagerDeviceMessagesTest, ASyncRequestIsAnsweredOnlyAtLowPwmFrequencies)
{
    struct Case {
        int frequency;
        bool answered;
    };
    for (const Case& c : {Case{1000, true}, Case{5000, false}}) {
        Settings::getInstance()->setDcPwmFrequency_Hz(c.frequency);
        size_t before = received(2).size();
        device(1).reportStatus(RuvoAppMsg::IT_SYNC_STATE, RuvoAppMsg::BRICK, {6});
        std::string log = turns();
        std::vector<std::string> lines = received(2);
        // The list still holds the lines of the earlier round, so these are cut off; otherwise the
        // sync line sent at 1000 Hz would be found again at 5000 Hz.
        lines.erase(lines.begin(), lines.begin() + static_cast<long>(before));
        EXPECT_EQ(hasLineStartingWith(lines, "pwm sync "), c.answered) << c.frequency;
        EXPECT_EQ(count(log, TO_CONTROLLER), 1u) << log;
    }
}

// The messages come from the constructor, so the body only counts. Both size notices are added up:
// setting up two plugs may give one notice in total, whichever size it names.
TEST_F(BaseManagerDeviceMessagesTest, SettingUpTrackConnectionsTellsTheWebManagerTheBrickSizeOnce)
{
    int notices = 0;
    for (const Json::Value& action : sentTo(MANAGER_TYPE_WEB, CMD_TYPE_ACTION)) {
        const int id = action["actionID"].asInt();
        notices += id == INTERNAL_NOTIFICATION_ACTION_MUX_OR_PS_DETECTED_BRICK_M ||
                   id == INTERNAL_NOTIFICATION_ACTION_MUX_OR_PS_DETECTED_BRICK_H;
    }
    EXPECT_EQ(notices, 1);
}

// The plug on the brick decides: at the power supply the web manager is told which plug is
// overloaded and the brick is not reset, while the sensor's brick is reset and no overload is
// shown.
TEST_F(BaseManagerDeviceMessagesTest, AnOvercurrentIsShownAtAPowerSupplyAndResetElsewhere)
{
    // The set-up's brick-size notice is no part of this.
    auto overloads = [this] {
        // Filters by action id and returns every overload sent so far, not just the new ones.
        std::vector<Json::Value> found;
        for (const Json::Value& action : sentTo(MANAGER_TYPE_WEB, CMD_TYPE_ACTION)) {
            if (action["actionID"].asInt() == INTERNAL_NOTIFICATION_ACTION_BRICK_OVERLOADED) {
                found.push_back(action);
            }
        }
        return found;
    };
    device(1).reportStatus(RuvoAppMsg::IT_OVERCURRENT, RuvoAppMsg::BRICK, {});
    turns();
    std::vector<Json::Value> actions = overloads();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0]["actionID"].asInt(), INTERNAL_NOTIFICATION_ACTION_BRICK_OVERLOADED);
    EXPECT_EQ(actions[0]["ids"][0].asInt(), 51);
    EXPECT_FALSE(hasLineStartingWith(received(1), "reg rst"));

    device(2).reportStatus(RuvoAppMsg::IT_OVERCURRENT, RuvoAppMsg::BRICK, {});
    turns();
    EXPECT_TRUE(hasLineStartingWith(received(2), "reg rst"));
    // Still the one from brick 1, since reading does not empty the list; brick 2 has added none.
    EXPECT_EQ(overloads().size(), 1u);
    std::vector<Json::Value> notes = sentTo(MANAGER_TYPE_WEB, CMD_TYPE_NOTIFICATION);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[1]["type"].asInt(), NOTIFICATION_ID_INFO_SHORTCUT_PLEASE_RESOLVE);
}

// The 20 bytes are ten values of two bytes each. Bytes 0 and 1 give acLUT1 = 52 + 2 * 256 = 564,
// and bytes 18 and 19 give acLUT10 = 255 + 1 * 256 = 511. acLUT0 is not in the message and is
// stored as 0.
TEST_F(BaseManagerDeviceMessagesTest, AnAcCalibrationIsStoredLowByteFirstAndRequestedOnce)
{
    std::vector<uint8_t> values(20, 0);
    values[0] = 52;
    values[1] = 2;
    values[18] = 0xff;
    values[19] = 0x01;
    device(1).reportStatus(RuvoAppMsg::IT_AC_CALIBRATION, RuvoAppMsg::BRICK, values);
    std::string log = turns();
    EXPECT_TRUE(contains(log, "neue Kalibrierung wird erstellt")) << log;
    std::vector<Json::Value> news = sentTo(MANAGER_TYPE_BASE, CMD_TYPE_NEW);
    ASSERT_EQ(news.size(), 1u);
    const Json::Value& parameters = news[0]["parameter"];
    EXPECT_EQ(parameters["plugID"]["value"].asInt(), 51);
    EXPECT_EQ(parameters["brickSerial"]["value"].asString(), "RB01000000000001");
    EXPECT_EQ(parameters["acLUT0"]["value"].asInt(), 0);
    EXPECT_EQ(parameters["acLUT1"]["value"].asInt(), 564);
    EXPECT_EQ(parameters["acLUT10"]["value"].asInt(), 511);
    EXPECT_TRUE(hasLineStartingWith(received(1), "ruvo train pwm "));

    // A calibration the manager holds takes the values; nothing new is asked.
    CalibrationView known;
    hardware::ACCalibration model;
    // The key comes from these fields, so plug, brick serial and voltage must equal those the
    // manager uses for this brick; otherwise it would ask for a new calibration again.
    known.fill(51, "RB01000000000001", Settings::getInstance()->getVoltage(), &model);
    known.createViewObjectModel();
    access->calibrations()[known.getKeys()] = &known;
    values[0] = 10;
    values[1] = 0;
    device(1).reportStatus(RuvoAppMsg::IT_AC_CALIBRATION, RuvoAppMsg::BRICK, values);
    log = turns();
    EXPECT_TRUE(contains(log, "calibrierung bereits vorhanden")) << log;
    // Bytes 10 and 0 give 10, and they land at index 1 because index 0 is not part of the message.
    EXPECT_EQ(known.viewObjectModel()->getValue(1), 10u);
    // Still the request from the first half; the known calibration has caused no second one.
    EXPECT_EQ(sentTo(MANAGER_TYPE_BASE, CMD_TYPE_NEW).size(), 1u);
    // The map holds a pointer to the local view, so it is emptied before that view goes out of
    // scope.
    access->calibrations().clear();
    known.deleteViewObjectModel();
}

// The AC calibration the train brick's table holds, as the calibration
// values 0 to 100 in steps of 10 give it without scaling.
class AcCalibrationTest : public BaseManagerDeviceMessagesTest {
protected:
    AcCalibrationTest()
        : offsetBefore(Settings::getInstance()->getOccAcThOffset()),
          multiplicatorBefore(Settings::getInstance()->getOccAcThMultiplicator())
    {
        // An offset of 0 and a factor of 1 leave the values as they are, so the table sent can be
        // compared with them directly. The old settings were saved in the initializers above,
        // before this change.
        Settings::getInstance()->setOccAcThOffset(0);
        Settings::getInstance()->setOccAcThMultiplicator(1.0);
        for (unsigned int k = 0; k < 11; ++k) {
            model.setValue(k, 10 * k);
        }
    }

    ~AcCalibrationTest() override
    {
        // A failed assertion leaves a test before its own clean-up; this still drops the pointer
        // to its local view before the rig is destroyed.
        access->calibrations().clear();
        Settings::getInstance()->setOccAcThOffset(offsetBefore);
        Settings::getInstance()->setOccAcThMultiplicator(multiplicatorBefore);
    }

    // The brick's first state report, which makes its train mode ready.
    void stateReport()
    {
        device(1).reportStatus(RuvoAppMsg::IT_STATE, RuvoAppMsg::BRICK, {hardware::BRICK_SM_DC_PWM_HL});
        turns();
    }

    // All tables brick 1 has received, oldest first. The 9 is the length of the text compared, so
    // the two must change together.
    std::vector<std::string> tables()
    {
        std::vector<std::string> found;
        for (const std::string& line : received(1)) {
            if (line.compare(0, 9, "occ acLut") == 0) {
                found.push_back(line);
            }
        }
        return found;
    }

    // Eleven numbers: the fixed 0 in front and the ten values from 10 to 100.
    static constexpr const char* MEASURED = "occ acLut 0 10 20 30 40 50 60 70 80 90 100";
    int offsetBefore;
    double multiplicatorBefore;
    hardware::ACCalibration model;
};

// The state report comes first because the mode takes a table only once it is ready. The last
// table is the one compared, as an earlier one may have been sent before the measurement.
TEST_F(AcCalibrationTest, AMeasuredCalibrationReachesTheTrainMode)
{
    stateReport();
    std::vector<uint8_t> values;
    for (int k = 1; k <= 10; ++k) {
        // Low byte, then high byte; 100 is the largest value, so the high byte stays 0.
        values.push_back(static_cast<uint8_t>(10 * k));
        values.push_back(0);
    }
    device(1).reportStatus(RuvoAppMsg::IT_AC_CALIBRATION, RuvoAppMsg::BRICK, values);
    turns();
    const std::vector<std::string> sent = tables();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), MEASURED);
}

TEST_F(AcCalibrationTest, AStoredCalibrationIsTakenWhenItsPlugIsSetUp)
{
    // Only a large track's brick gets its table when its mode starts.
    const track_type_t trackBefore = Settings::getInstance()->getTrackType();
    Settings::getInstance()->setTrackType(TRACK_TYPE_H0);
    CalibrationView stored;
    stored.fill(51, "RB01000000000001", Settings::getInstance()->getVoltage(), &model);
    stored.createViewObjectModel();
    // Has to be in the map before the plug is reported again, because the set-up is when the
    // stored calibration is picked up.
    access->calibrations()[stored.getKeys()] = &stored;
    // Set up again after the brick restarted.
    device(1).reportPnpId(RuvoAppMsg::BRICK, "0000000000000000");
    device(1).reportPnpId(RuvoAppMsg::BRICK, TRACK);
    turns();
    stateReport();
    const std::vector<std::string> sent = tables();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), MEASURED);
    access->calibrations().clear();
    stored.deleteViewObjectModel();
    // The track type is process-wide as well, and the base fixture does not put it back.
    Settings::getInstance()->setTrackType(trackBefore);
}

// The length is checked before anything is handed on, so a message that is too short reaches
// neither its handler nor the controller.
TEST_F(BaseManagerDeviceMessagesTest, ShortMessagesAreDroppedAndUnknownKindsGoToTheController)
{
    struct Case {
        RuvoAppMsg::information_type_t type;
        std::vector<uint8_t> data;
        const char* logged;
    };
    // Each row stays below what its type needs: 2 of 20, 0 of 1 and 1 of 2 bytes.
    const Case cases[] = {
        {RuvoAppMsg::IT_AC_CALIBRATION, {52, 2}, "information type 20, 2 of 20 data bytes"},
        {RuvoAppMsg::IT_SYNC_STATE, {}, "information type 9, 0 of 1 data bytes"},
        {RuvoAppMsg::IT_DECODER_SLOT, {5}, "information type 15, 1 of 2 data bytes"},
    };
    for (const Case& c : cases) {
        device(1).reportStatus(c.type, RuvoAppMsg::BRICK, c.data);
        std::string log = turns();
        EXPECT_TRUE(contains(log, c.logged)) << log;
        EXPECT_EQ(count(log, TO_CONTROLLER), 0u) << log;
    }
    // The two bytes of the short calibration were not used to create one.
    EXPECT_TRUE(sentTo(MANAGER_TYPE_BASE, CMD_TYPE_NEW).empty());

    // 40 belongs to no handler of the manager, so the message is passed to the controller once.
    device(1).reportStatus(static_cast<RuvoAppMsg::information_type_t>(40), RuvoAppMsg::BRICK, {1, 2, 3});
    std::string log = turns();
    EXPECT_TRUE(contains(log, "msg->informationType() : 40")) << log;
    EXPECT_EQ(count(log, TO_CONTROLLER), 1u) << log;
}

} // namespace
} // namespace railroadcontrol
} // namespace norvane
