#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "simulation/driver/VirtualDriver.h"
#include "template/Settings.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/ManualClock.h"
#include "testsupport/RunningTimeBase.h"
#include "trackplan/abstractelements/Block.h"
#include "trackplan/actions/Turnout.h"
#include "trackplan/microelements/specifications/PowerSupply.h"
#include "trackplan/microelements/specifications/SensorSwitch.h"
#include "trackplan/nets/blocknet/Blocknet.h"
#include "trackplan/rolling/Train.h"
#include "trackplan/tests/support/AnalysedTrackplan.h"
#include "trackplan/tests/support/ReferenceLayout.h"

using namespace norvane;
using namespace norvane::railroadcontrol::trackplan;
using namespace norvane::railroadcontrol::trackplan::testsupport;
using norvane::simulation::VirtualDriver;

namespace {

const double STEP_S = 0.02;
// 200 km/h at PWM 1000 runs 209 mm/s on the layout.
const double SPEED_MMS = 209.0;
const double TRAIN_MM = 100.0;

// Everything a layout reports, in order: "<name>+" and "<name>-" for a block
// reported occupied and free, "<name>*" and "<name>." for a sensor closing
// and opening; with the moment and the board time stamp of each report.
class Reports : public IObserver {
public:
    struct entry_t {
        std::string text;
        double at;
        int timeStamp;
    };

    explicit Reports(const norvane::testsupport::ManualClock& clock) : clock__(clock) {}
    ~Reports() override
    {
        for (const auto& named : names__) {
            named.first->unregisterObserver(this);
        }
    }

    void watch(Observable* reporter, const std::string& name)
    {
        names__[reporter] = name;
        reporter->registerObserver(this);
    }

    void processUpdate(Observable* observable) override
    {
        const std::string& name = names__[observable];
        const double at = clock__.nanoseconds() / 1e9;
        if (PowerSupply* supply = dynamic_cast<PowerSupply*>(observable)) {
            const bool occupied = supply->getPowerState() == POWER_SUPPLY_POWER_STATE_OCCUPIED;
            entries.push_back({name + (occupied ? "+" : "-"), at, supply->getTimeStamp()});
        } else if (SensorSwitch* sensor = dynamic_cast<SensorSwitch*>(observable)) {
            entries.push_back({name + (sensor->getPressed() == SWITCH_PRESSED_OFF ? "." : "*"), at, -1});
        }
    }

    std::string sequence() const
    {
        std::string text;
        for (const entry_t& e : entries) {
            text += (text.empty() ? "" : " ") + e.text;
        }
        return text;
    }
    // The n-th report with that text.
    const entry_t& nth(const std::string& text, int n) const
    {
        for (const entry_t& e : entries) {
            if (e.text == text && n-- == 0) {
                return e;
            }
        }
        throw std::string("no report " + text);
    }

    std::vector<entry_t> entries;

private:
    const norvane::testsupport::ManualClock& clock__;
    std::map<Observable*, std::string> names__;
};

// A layout analysed on a clock the test moves, a train calibrated to run
// SPEED_MMS at its top speed, and the driver.
class VirtualDriverTest : public ::testing::Test {
protected:
    VirtualDriverTest()
        : clock(100, 0), timeBase(clock), layout(), plan(), reports(clock),
          pureDigital__(Settings::getInstance()->isPureDigital())
    {
        Settings::getInstance()->setPureDigital(false);
        train.setId(7);
        train.setDecType(norvane::railroadcontrol::DECODER_TYPE_DCC_TRAIN);
        train.pwmMin = 200;
        train.pwmMax = 1000;
        train.setTopSpeed(kmh(200));
        train.setVTrain1kmhMRwS(mms(10));
        train.setVTrainSpeedTopMRwS(mms(SPEED_MMS));
        train.setLength(TRAIN_MM / 1000.0);
        train.requestDrivingDirection(Train::DRIVING_DIRECTION_FORWARD);
    }
    ~VirtualDriverTest() override
    {
        driver.reset();
        Settings::getInstance()->setPureDigital(pureDigital__);
    }

    static physics::Velocity kmh(double value)
    {
        return physics::Velocity(value, physics::VELOCITY_UNIT_KILOMETER_PER_HOUR);
    }
    static physics::Velocity mms(double value)
    {
        return physics::Velocity(value, physics::VELOCITY_UNIT_MILLIMETER_PER_SECOND);
    }

    PowerSupply* supplyAt(const TrackplanPosition& cell, const std::string& name)
    {
        PowerSupply* supply =
            static_cast<PowerSupply*>(layout->add(std::unique_ptr<MicroElement>(new PowerSupply()), cell,
                                                  TrackplanMicroPosition(0, 0, 0)));
        reports.watch(supply, name);
        return supply;
    }
    SensorSwitch* sensorAt(const TrackplanPosition& cell, const std::string& name)
    {
        SensorSwitch* sensor = static_cast<SensorSwitch*>(layout->add(
            std::unique_ptr<MicroElement>(new SensorSwitch(SENSOR_TYPE_REED)), cell, TrackplanMicroPosition(0, 0, 0)));
        reports.watch(sensor, name);
        return sensor;
    }
    Isolator* isolatorAt(const TrackplanPosition& cell)
    {
        for (MicroElement* m : layout->microElements()) {
            if (m->position() == cell && dynamic_cast<Isolator*>(m) != nullptr) {
                return static_cast<Isolator*>(m);
            }
        }
        return nullptr;
    }

    void analyse()
    {
        layout->fill(plan);
        ASSERT_EQ(0, plan.save());
        driver.reset(new VirtualDriver(plan));
    }
    std::vector<Block*> blocks() const
    {
        std::vector<Block*> all;
        for (Segment* segment : plan.segments()) {
            for (Block* block : segment->blocknet->blocks()) {
                all.push_back(block);
            }
        }
        return all;
    }
    Block* blockOf(PowerSupply* supply) const
    {
        for (Block* block : blocks()) {
            if (block->connector() == supply) {
                return block;
            }
        }
        return nullptr;
    }
    void drive(double kmhSpeed) { train.hardSetSpeed(kmh(kmhSpeed)); }
    // Runs the layout in steps of STEP_S for `seconds`, or until `done`.
    void run(double seconds, const std::function<bool()>& done = nullptr)
    {
        for (double t = 0.0; t < seconds; t += STEP_S) {
            clock.advanceMicroseconds(static_cast<uint64_t>(STEP_S * 1e6));
            driver->step();
            plan.task();
            if (done && done()) {
                return;
            }
        }
    }

    norvane::testsupport::InstalledClock clock;
    // The board's time base, started at 100 s.
    norvane::testsupport::RunningTimeBase timeBase;
    std::unique_ptr<ReferenceLayout> layout;
    AnalysedTrackplan plan;
    // Goes before the reporters it watches.
    Reports reports;
    Train train;
    std::unique_ptr<VirtualDriver> driver;

private:
    bool pureDigital__;
};


// The controller's settings of the track system may arrive after the world
// was laid out: the world is measured anew, each placed train standing where
// it stood, so that it passes every contact in turn, each opening once its
// tail has passed.
TEST_F(VirtualDriverTest, ANewTrackSystemMeasuresTheWorldAnewWithTheTrainsWhereTheyStood)
{
    const track_type_t trackType = Settings::getInstance()->getTrackType();
    Settings::getInstance()->setTrackType(TRACK_TYPE_Z);
    Settings::getInstance()->setPureDigital(true);
    layout = ReferenceLayout::oval();
    sensorAt(TrackplanPosition(0, 1, 0), "A");
    sensorAt(TrackplanPosition(3, 1, 0), "B");
    SensorSwitch* c = sensorAt(TrackplanPosition(2, 0, 0), "C");
    analyse();
    Block* start = nullptr;
    for (Block* block : blocks()) {
        if (block->hasElementAt(TrackplanPosition(0, 0, 0))) {
            start = block;
        }
    }
    ASSERT_EQ(0, driver->place(&train, start, c));
    const double standsAt = driver->headOf(&train)->to;
    // Z elements are 110 mm long, N elements 120 mm.
    Settings::getInstance()->setTrackType(TRACK_TYPE_N);
    driver->step();
    EXPECT_DOUBLE_EQ(standsAt * 120.0 / 110.0, driver->headOf(&train)->to);
    drive(200);
    run(10.0, [this]() { return reports.entries.size() == 8; });
    Settings::getInstance()->setTrackType(trackType);
    EXPECT_EQ("A* A. B* B. C* C. A* A.", reports.sequence());
}

} // namespace

// Four blocks round the oval: W (0,0 and 0,1), S (1,1 and 2,1), E (3,1 and
// 3,0), N (2,0 and 1,0); trains start in W behind the delimiter to N.
class VirtualDriverOvalTest : public VirtualDriverTest {
protected:
    void SetUp() override
    {
        layout = ReferenceLayout::oval();
        layout->addIsolator(TrackplanPosition(2, 0, 0), TrackplanMicroPosition(110, 0, 0));
        layout->addIsolator(TrackplanPosition(1, 1, 0), TrackplanMicroPosition(-110, 0, 0));
        west = supplyAt(TrackplanPosition(0, 1, 0), "W");
        south = supplyAt(TrackplanPosition(1, 1, 0), "S");
        supplyAt(TrackplanPosition(3, 0, 0), "E");
        PowerSupply* north = supplyAt(TrackplanPosition(2, 0, 0), "N");
        analyse();
        fromNorth = isolatorAt(TrackplanPosition(1, 0, 0));
        ASSERT_NE(nullptr, blockOf(west));
        ASSERT_EQ(blockOf(north), fromNorth->getOppositeBlock(blockOf(west)));
    }

    PowerSupply* west = nullptr;
    PowerSupply* south = nullptr;
    Isolator* fromNorth = nullptr;
};

TEST_F(VirtualDriverOvalTest, ATrainGoesRoundBlockByBlockAtTheSpeedOfItsPwm)
{
    ASSERT_EQ(0, driver->place(&train, blockOf(west), fromNorth));
    EXPECT_EQ("W+", reports.sequence());
    drive(200);
    const double lap = 8 * Settings::getInstance()->getStandardElementLengthInMm() / SPEED_MMS;
    run(2 * lap, [this]() { return reports.entries.size() == 11; });

    EXPECT_EQ("W+ S+ W- E+ S- N+ E- W+ N- S+ W-", reports.sequence());
    // One lap from S to S; the tail leaves W a train length after the head
    // entered S.
    EXPECT_NEAR(lap, reports.nth("S+", 1).at - reports.nth("S+", 0).at, STEP_S);
    EXPECT_NEAR(TRAIN_MM / SPEED_MMS, reports.nth("W-", 0).at - reports.nth("S+", 0).at, STEP_S);
    // The board time stamps tell the moment of passing, not of the step.
    const int ticks = (reports.nth("S+", 1).timeStamp - reports.nth("S+", 0).timeStamp + 999) % 999;
    EXPECT_NEAR(static_cast<int>(lap / 0.005 + 0.5) % 999, ticks, 1);

    // Standing, the debounced blocks show what the driver holds.
    drive(0);
    run(2.0);
    for (Block* block : blocks()) {
        EXPECT_EQ(driver->isOccupied(block) ? BLOCK_STATE_OCCUPIED : BLOCK_STATE_FREE, block->getBlockState())
            << block->getLocalId();
    }
    EXPECT_EQ(std::vector<Block*>{blockOf(south)}, driver->blocksUnder(&train));
}

// Runs every train at the speed and in the direction it is set to.
struct FixedMotor : public norvane::simulation::ITrainMotor {
    double speed(Train&) override { return mmPerS; }
    Train::driving_direction_t direction(Train&) override { return way; }

    double mmPerS = 0.0;
    Train::driving_direction_t way = Train::DRIVING_DIRECTION_UNKNOWN;
};

TEST_F(VirtualDriverOvalTest, AMotorRunsTheTrainWhateverItsOwnSpeedAndDirection)
{
    FixedMotor motor;
    motor.mmPerS = SPEED_MMS;
    motor.way = Train::DRIVING_DIRECTION_FORWARD;
    driver->setMotor(&motor);
    ASSERT_EQ(0, driver->place(&train, blockOf(west), fromNorth));
    drive(0);
    run(10.0, [this]() { return reports.entries.size() == 3; });
    EXPECT_EQ("W+ S+ W-", reports.sequence());
    EXPECT_NEAR(TRAIN_MM / SPEED_MMS, reports.nth("W-", 0).at - reports.nth("S+", 0).at, STEP_S);

    // Backwards while the train itself still says forward: its new head,
    // the old tail, lies on the delimiter and enters W at once.
    motor.way = Train::DRIVING_DIRECTION_BACKWARD;
    run(STEP_S);
    EXPECT_EQ("W+ S+ W- W+", reports.sequence());

    // A motor standing still holds a train that would run at its top speed.
    motor.mmPerS = 0.0;
    drive(200);
    run(5.0);
    EXPECT_EQ("W+ S+ W- W+", reports.sequence());
    EXPECT_EQ((std::vector<Block*>{blockOf(west), blockOf(south)}), driver->blocksUnder(&train));
}

TEST_F(VirtualDriverOvalTest, StampsAsTheBoardCountsFrom0To998InACycleOf49941Pulses)
{
    // 100 s after the board's time base started are 1,000,000 pulses of 100
    // us: 20 cycles of 49941 and 1180 pulses, 23 whole steps of 50.
    EXPECT_EQ(0, driver->timeStamp());
    clock.advance(100, 0);
    EXPECT_EQ(23, driver->timeStamp());
    // 48760 pulses on, the counter is at 0: the cycle's last stamp.
    clock.advanceMicroseconds(4876000);
    EXPECT_EQ(998, driver->timeStamp());
    // One pulse later the next cycle starts.
    clock.advanceMicroseconds(100);
    EXPECT_EQ(0, driver->timeStamp());
}

TEST_F(VirtualDriverOvalTest, ABlockStaysOccupiedWhileAnyTrainIsInIt)
{
    Train standing;
    standing.setId(8);
    ASSERT_EQ(0, driver->place(&standing, blockOf(west), fromNorth));
    ASSERT_EQ(0, driver->place(&train, blockOf(west), fromNorth));
    drive(200);
    run(10.0, [this]() { return reports.entries.size() == 4; });
    EXPECT_EQ("W+ S+ E+ S-", reports.sequence());
    EXPECT_EQ(0, driver->remove(&standing));
    EXPECT_EQ("W+ S+ E+ S- W-", reports.sequence());
}

// The yard: a line P from a bumper through its delimiter into the block T of
// the three-way turnout and its straight siding; sidings L and R behind
// their delimiters.
class VirtualDriverYardTest : public VirtualDriverTest {
protected:
    void SetUp() override
    {
        layout = ReferenceLayout::yard();
        line = supplyAt(TrackplanPosition(1, 6, 0), "P");
        toe = supplyAt(TrackplanPosition(3, 6, 0), "T");
        left = supplyAt(TrackplanPosition(4, 5, 0), "L");
        right = supplyAt(TrackplanPosition(4, 7, 0), "R");
        layout->groupAt(TrackplanPosition(2, 6, 0))->setItemModel(&turnout);
        analyse();
        entry = isolatorAt(TrackplanPosition(1, 6, 0));
    }

    // Places the train in T coming from P, and lets it run into a dead end.
    void runIntoTheYard()
    {
        ASSERT_EQ(0, driver->place(&train, blockOf(toe), entry));
        drive(200);
        const std::string output = norvane::testsupport::capturedOutput(
            [this]() { run(10.0, [this]() { return driver->isAtDeadEnd(&train); }); });
        const size_t logged = output.find("stopped at a dead end");
        EXPECT_NE(std::string::npos, logged);
        EXPECT_EQ(logged, output.rfind("stopped at a dead end"));
        ASSERT_TRUE(driver->isAtDeadEnd(&train));
    }

    Turnout turnout;
    PowerSupply* line = nullptr;
    PowerSupply* toe = nullptr;
    PowerSupply* left = nullptr;
    PowerSupply* right = nullptr;
    Isolator* entry = nullptr;
};

TEST_F(VirtualDriverYardTest, ATrainFollowsTheTurnoutAndStopsAtTheEndOfTheSiding)
{
    struct Case {
        int state;
        const char* reported;
        PowerSupply* siding;
    };
    const Case cases[] = {
        {STATE_LEFT, "T+ L+ T-", left},
        {STATE_RIGHT, "T+ R+ T-", right},
        {STATE_STRAIGHT, "T+", toe},
    };
    for (const Case& c : cases) {
        turnout.requestState(statemachine::State(c.state));
        reports.entries.clear();
        runIntoTheYard();
        EXPECT_EQ(c.reported, reports.sequence()) << c.state;
        EXPECT_EQ(std::vector<Block*>{blockOf(c.siding)}, driver->blocksUnder(&train)) << c.state;

        // It stands there, and leaves its block when taken off.
        run(1.0);
        EXPECT_EQ(c.reported, reports.sequence()) << c.state;
        EXPECT_EQ(0, driver->remove(&train));
        EXPECT_FALSE(driver->isOccupied(blockOf(c.siding))) << c.state;
    }
    EXPECT_EQ(-1, driver->remove(&train));
}

TEST_F(VirtualDriverYardTest, AReversedTrainRunsBackTheWayItCame)
{
    turnout.requestState(statemachine::State(STATE_LEFT));
    runIntoTheYard();
    reports.entries.clear();

    train.requestDrivingDirection(Train::DRIVING_DIRECTION_BACKWARD);
    run(10.0, [this]() { return driver->isAtDeadEnd(&train); });
    EXPECT_EQ("T+ L- P+ T-", reports.sequence());
    EXPECT_EQ(std::vector<Block*>{blockOf(line)}, driver->blocksUnder(&train));
}

TEST_F(VirtualDriverYardTest, ATrainReversedRightAfterPlacingCrossesTheDelimiterItStandsOn)
{
    ASSERT_EQ(0, driver->place(&train, blockOf(toe), entry));
    train.requestDrivingDirection(Train::DRIVING_DIRECTION_BACKWARD);
    drive(200);
    run(10.0, [this]() { return driver->isAtDeadEnd(&train); });
    EXPECT_EQ("T+ P+ T-", reports.sequence());
    EXPECT_EQ(std::vector<Block*>{blockOf(line)}, driver->blocksUnder(&train));
}

TEST_F(VirtualDriverYardTest, OnlyAWayIntoTheBlockPlacesATrain)
{
    EXPECT_EQ(-1, driver->place(&train, blockOf(left), entry));
    EXPECT_EQ(-1, driver->place(nullptr, blockOf(toe), entry));
    EXPECT_TRUE(reports.entries.empty());
    EXPECT_EQ(0, driver->place(&train, blockOf(toe), entry));
    EXPECT_EQ(-1, driver->place(&train, blockOf(line), entry));
    EXPECT_EQ("T+", reports.sequence());
}

// Pure digital: reed contacts A at (0,1), B at (3,1) and C at (2,0) bound the
// sensor blocks; the train starts behind C. The power supply P stays silent.
TEST_F(VirtualDriverTest, OnAPurelyDigitalLayoutTheTrainPressesTheSensorsItPasses)
{
    Settings::getInstance()->setPureDigital(true);
    layout = ReferenceLayout::oval();
    SensorSwitch* a = sensorAt(TrackplanPosition(0, 1, 0), "A");
    sensorAt(TrackplanPosition(3, 1, 0), "B");
    SensorSwitch* c = sensorAt(TrackplanPosition(2, 0, 0), "C");
    supplyAt(TrackplanPosition(1, 1, 0), "P");
    analyse();
    Block* start = nullptr;
    for (Block* block : blocks()) {
        if (block->hasElementAt(TrackplanPosition(0, 0, 0))) {
            start = block;
        }
    }
    ASSERT_NE(nullptr, c->getOppositeBlock(start));

    ASSERT_EQ(0, driver->place(&train, start, c));
    drive(200);
    run(10.0, [this]() { return reports.entries.size() == 8; });
    EXPECT_EQ("A* A. B* B. C* C. A* A.", reports.sequence());
    EXPECT_EQ(std::vector<Block*>{a->getOppositeBlock(start)}, driver->blocksUnder(&train));
}
