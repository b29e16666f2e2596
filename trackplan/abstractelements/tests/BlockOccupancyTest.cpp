#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "testsupport/CapturedOutput.h"
#include "trackplan/abstractelements/tests/BlockFixture.h"

using namespace norvane::railroadcontrol::trackplan;
using namespace norvane::railroadcontrol::trackplan::test;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;
using norvane::testsupport::EventRecorder;

namespace {

const block_event_t CHANGED = BLOCK_EVENT_STATE_CHANGED;
const block_event_t APPEARED = BLOCK_EVENT_TRAIN_APPEARED;
const block_event_t DISAPPEARED = BLOCK_EVENT_TRAIN_DISAPPEARED;
const block_event_t PLACED = BLOCK_EVENT_TRAIN_PLACED;
const block_event_t REAPPEARED = BLOCK_EVENT_BLOCK_REAPPEARED;

const Block::block_tracking_state_t IDLE = Block::BLOCK_TRACKING_STATE_IDLE;
const Block::block_tracking_state_t WAIT_CLAIM = Block::BLOCK_TRACKING_STATE_WAITING_FOR_OCCUPY_BY_TRAIN;
const Block::block_tracking_state_t WAIT_CLAIM_FREE =
    Block::BLOCK_TRACKING_STATE_WAITING_FOR_OCCUPY_BY_TRAIN_BUT_RECEIVED_FREE_SIGNAL;
const Block::block_tracking_state_t WAIT_RELEASE = Block::BLOCK_TRACKING_STATE_WAITING_FOR_FREE_BY_TRAIN;
const Block::block_tracking_state_t WAIT_FREE_HOLDS = Block::BLOCK_TRACKING_STATE_WAITING_FOR_FREE_BY_PLUG;
const Block::block_tracking_state_t WAIT_DRIVE = Block::BLOCK_TRACKING_STATE_WAITING_FOR_TRAIN_TO_DRIVE;
const Block::block_tracking_state_t RELEASED = Block::BLOCK_TRACKING_STATE_JUST_RELEASED;

// One walk through the tracking machine. Steps: O and F the supply reports
// occupied or free; a number moves the clock by that many milliseconds and
// runs one turn; E tracker A (train 1) claims the train, S says it stays, R
// releases the block; Q tracker B (train 2) asks for a reservation; P the
// user places train 9.
struct Walk {
    const char* steps;
    block_state_t state;
    Block::block_tracking_state_t tracking;
    BlockEvents observed;
    BlockEvents toA;
    int trainOnSupply;
};

class BlockOccupancyTest : public BlockFixture {
protected:
    void run(BlockRig& rig, const std::string& steps)
    {
        std::istringstream in(steps);
        std::string step;
        while (in >> step) {
            switch (step[0]) {
            case 'O': rig.occupied(); break;
            case 'F': rig.free(); break;
            case 'E': rig.block.commitTrainEnter(&rig.a); break;
            case 'S': rig.block.commitTrainStay(); break;
            case 'R': rig.block.release(&rig.a); break;
            case 'Q': rig.block.askForReservation(&rig.b); break;
            case 'P': rig.block.placeTrain(9); break;
            default: after(rig.block, std::stoi(step)); break;
            }
        }
    }
};

} // namespace

TEST_F(BlockOccupancyTest, TrackingMachineFollowsTheReportsTheTimersAndTheTrackers)
{
    const Walk walks[] = {
        // Nobody claims an occupancy: announced once its 0.5 s have passed.
        {"O 499", BLOCK_STATE_OCCUPIED, WAIT_CLAIM, {CHANGED}, {}, 0},
        {"O 499 1 1000", BLOCK_STATE_OCCUPIED, IDLE, {CHANGED, APPEARED}, {}, 0},
        // A tracker claims it in time: no announcement, its train on the supply.
        {"O 400 E 600", BLOCK_STATE_OCCUPIED, IDLE, {CHANGED}, {}, 1},
        // Occupied for 0.4 s, then free: no appearance, but a disappearance.
        {"O 400 F 499", BLOCK_STATE_OCCUPIED, WAIT_CLAIM_FREE, {CHANGED}, {}, 0},
        {"O 400 F 500", BLOCK_STATE_FREE, WAIT_RELEASE, {CHANGED, CHANGED}, {}, 0},
        {"O 400 F 500 999", BLOCK_STATE_FREE, WAIT_RELEASE, {CHANGED, CHANGED}, {}, 0},
        {"O 400 F 500 1000", BLOCK_STATE_FREE, IDLE, {CHANGED, CHANGED, DISAPPEARED}, {}, 0},
        // Occupied again before the free report held: waits for a claim anew.
        {"O 400 F 200 O 499", BLOCK_STATE_OCCUPIED, WAIT_CLAIM, {CHANGED}, {}, 0},
        {"O 400 F 200 O 500", BLOCK_STATE_OCCUPIED, IDLE, {CHANGED, APPEARED}, {}, 0},
        // A claimed block whose free report does not hold stays occupied ...
        {"O E F 499", BLOCK_STATE_OCCUPIED, WAIT_FREE_HOLDS, {CHANGED}, {}, 1},
        {"O E F 499 O 2000", BLOCK_STATE_OCCUPIED, IDLE, {CHANGED}, {}, 1},
        // ... one whose free report holds turns free, then loses the train.
        {"O E F 500", BLOCK_STATE_FREE, WAIT_RELEASE, {CHANGED, CHANGED}, {}, 1},
        {"O E F 500 1000", BLOCK_STATE_FREE, IDLE, {CHANGED, CHANGED, DISAPPEARED}, {}, 0},
        // A queued tracker gets the block as soon as the free report holds.
        {"O E Q F 500", BLOCK_STATE_RESERVED, IDLE, {CHANGED, CHANGED}, {}, 2},
        {"O E F 500 Q 2000", BLOCK_STATE_RESERVED, IDLE, {CHANGED, CHANGED, CHANGED}, {}, 2},
        // Released by its tracker: the train goes from the supply 1 s later,
        // without an event ...
        {"O E F 500 R 999", BLOCK_STATE_FREE, RELEASED, {CHANGED, CHANGED}, {}, 1},
        {"O E F 500 R 1000", BLOCK_STATE_FREE, IDLE, {CHANGED, CHANGED}, {}, 0},
        {"O E F R", BLOCK_STATE_FREE, RELEASED, {CHANGED, CHANGED}, {}, 1},
        // ... or to the tracker queued for it.
        {"O E Q F R 1000", BLOCK_STATE_FREE, IDLE, {CHANGED, CHANGED}, {}, 2},
        // A train that stays after the block reported free waits without timer.
        {"O E F 500 S 5000", BLOCK_STATE_FREE, WAIT_DRIVE, {CHANGED, CHANGED}, {}, 1},
        {"O E F 500 S 5000 R", BLOCK_STATE_FREE, RELEASED, {CHANGED, CHANGED}, {}, 1},
        // Occupied again soon after the release: the same train came back,
        // which only the releasing tracker is told.
        {"O E F 500 R 999 O", BLOCK_STATE_OCCUPIED, WAIT_CLAIM, {CHANGED, CHANGED, CHANGED}, {REAPPEARED}, 1},
        {"O E F 500 R 1000 O", BLOCK_STATE_OCCUPIED, WAIT_CLAIM, {CHANGED, CHANGED, CHANGED}, {}, 0},
        // A free report on a reserved block changes nothing.
        {"Q F 2000", BLOCK_STATE_RESERVED, IDLE, {CHANGED}, {}, 2},
        // A placed train is not announced as one that appeared.
        {"P 2000", BLOCK_STATE_OCCUPIED, IDLE, {CHANGED, PLACED}, {}, 0},
    };
    for (const Walk& walk : walks) {
        SCOPED_TRACE(walk.steps);
        BlockRig rig;
        EventRecorder<Block, block_event_t> observed(rig.block);
        capturedOutput([&] { run(rig, walk.steps); });
        EXPECT_EQ(walk.state, rig.block.getBlockState());
        EXPECT_EQ(walk.tracking, rig.block.getTrackingState());
        EXPECT_EQ(walk.observed, observed.take());
        EXPECT_EQ(walk.toA, rig.a.received);
        EXPECT_EQ(walk.trainOnSupply, rig.block.getTrainId());
    }
}

TEST_F(BlockOccupancyTest, WithoutSupplyTheBlockIsUnknownUntilAReportOrAPlacedTrain)
{
    BlockRig rig;
    EXPECT_EQ(-1, rig.block.plugIn(static_cast<PowerSupply*>(nullptr)));
    PowerSupply second;
    EXPECT_EQ(-1, rig.block.plugIn(&second));
    EXPECT_EQ(&rig.supply, rig.block.connector());

    rig.supply.setTrain(rig.a.train());
    EXPECT_EQ(&rig.supply, rig.block.unplug());
    EXPECT_EQ(nullptr, rig.block.unplug());
    EXPECT_EQ(BLOCK_STATE_UNKNOWN, rig.block.getBlockState());
    EXPECT_EQ(nullptr, rig.supply.getTrain());
    // The unplugged supply no longer reaches the block.
    rig.occupied();
    EXPECT_EQ(BLOCK_STATE_UNKNOWN, rig.block.getBlockState());

    // Leaving UNKNOWN starts no tracking; a reservation meanwhile only queues.
    EXPECT_FALSE(rig.block.askForReservation(&rig.b));
    rig.block.simulatePowerSupplyState(POWER_SUPPLY_POWER_STATE_FREE);
    EXPECT_EQ(BLOCK_STATE_FREE, rig.block.getBlockState());
    EXPECT_EQ(Block::BLOCK_TRACKING_STATE_IDLE, rig.block.getTrackingState());

    // Plugging a supply in takes over its report.
    Block fresh;
    EventRecorder<Block, block_event_t> events(fresh);
    EXPECT_EQ(0, fresh.plugIn(&second));
    EXPECT_EQ(BlockEvents({BLOCK_EVENT_PLUG_CONNECTED}), events.take());
    fresh.unplug();
    second.setConsumptionState(POWER_SUPPLY_CONSUMPTION_LOW);
    EXPECT_EQ(0, fresh.plugIn(&second));
    EXPECT_EQ(BLOCK_STATE_OCCUPIED, fresh.getBlockState());
    fresh.unplug();
}

TEST_F(BlockOccupancyTest, PureDigitalLayoutsTakeOccupancyOnlyFromTerminalLoopsAndPutOnBlocks)
{
    struct Case {
        int terminalLoop;
        int putOnBlock;
        block_state_t afterOccupied;
    };
    const Case cases[] = {
        {0, 0, BLOCK_STATE_FREE},
        {1, 0, BLOCK_STATE_OCCUPIED},
        {0, 1, BLOCK_STATE_OCCUPIED},
    };
    settings_.set(true, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.terminalLoop * 10 + c.putOnBlock);
        BlockRig rig;
        rig.supply.setTerminalLoop(c.terminalLoop);
        rig.supply.setPutOnBlock(c.putOnBlock);
        const std::string log = capturedOutput([&] { rig.occupied(); });
        EXPECT_EQ(c.afterOccupied, rig.block.getBlockState());
        EXPECT_EQ(c.afterOccupied == BLOCK_STATE_FREE, contains(log, "powersupplystate ignored")) << log;
        // The trackers feed the block themselves there.
        rig.block.simulatePowerSupplyState(POWER_SUPPLY_POWER_STATE_OCCUPIED);
        EXPECT_EQ(BLOCK_STATE_OCCUPIED, rig.block.getBlockState());
    }
}

TEST_F(BlockOccupancyTest, SupplyEventsReachTheBlockObservers)
{
    BlockRig rig;
    EventRecorder<Block, block_event_t> events(rig.block);
    rig.supply.setTimeStamp(321);
    rig.supply.setTimeStampPresent(true);
    rig.occupied();
    EXPECT_EQ(321, rig.block.getTimeStamp());
    EXPECT_TRUE(rig.block.isTimeStampPresent());
    rig.supply.setConsumptionState(POWER_SUPPLY_CONSUMPTION_OVERLOAD);
    rig.supply.setAcquiredDigitalAddressAndProtocol(3, 2);
    EXPECT_EQ(BlockEvents({BLOCK_EVENT_STATE_CHANGED, BLOCK_EVENT_OVERLOAD, BLOCK_EVENT_DIGITAL_ADDRESS_ACQUIRED}),
              events.take());
    EXPECT_EQ(3, rig.block.acquiredDigitalAddress);
    EXPECT_EQ(2, rig.block.acquiredDigitalProtocol);

    PowerSupply stranger;
    rig.block.processUpdate(&stranger);
    Block other;
    const std::string log = capturedOutput([&] { rig.block.processUpdate(&other); });
    EXPECT_TRUE(contains(log, "unbekanntes Observable gemeldet!")) << log;
}
