/*
 * Exercises the two ways a Block is handed to trackers, a queue of reservations and a single
 * occupation, and what remains of both once a tracker or a block is deleted. Apart from the last
 * test, which builds bare blocks, the tests drive a BlockRig whose trackers a and b carry the
 * train ids 1 and 2. They then read back the block state, the train id, the observers and the
 * recorded events.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "testsupport/CapturedOutput.h"
#include "trackplan/abstractelements/tests/BlockFixture.h"

using namespace norvane::railroadcontrol::trackplan;
using namespace norvane::railroadcontrol::trackplan::test;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;
using norvane::testsupport::EventRecorder;

namespace {

class BlockReservationTest : public BlockFixture {
protected:
    // The observer container holds IObserver pointers, so the tracker is cast to that base before
    // the lookup.
    bool observes(Block& block, IBlockTracker* tracker)
    {
        return block.getObserver()->count(static_cast<norvane::IObserver*>(tracker)) != 0;
    }
};

} // namespace

TEST_F(BlockReservationTest, TrackersQueueFirstComeFirstServed)
{
    // Declared before the rig, c is destroyed after it, so the rig's block is gone before this
    // tracker ends.
    FakeBlockTracker c(3);
    BlockRig rig;
    EXPECT_FALSE(rig.block.askForReservation(nullptr));
    EXPECT_TRUE(rig.block.askForReservation(&rig.a));
    EXPECT_EQ(BLOCK_STATE_RESERVED, rig.block.getBlockState());
    EXPECT_EQ(1, rig.block.getTrainId());
    // A false answer means "not the holder yet", not "turned away": the request is queued all the
    // same. The queue now reads a, b, c, b, and b already observes the block while it waits.
    EXPECT_FALSE(rig.block.askForReservation(&rig.b));
    EXPECT_FALSE(rig.block.askForReservation(&c));
    EXPECT_FALSE(rig.block.askForReservation(&rig.b));
    EXPECT_TRUE(rig.block.isReservedFor(&rig.a));
    EXPECT_TRUE(observes(rig.block, &rig.b));

    // The holder leaves: the next in line holds it without a state change.
    EventRecorder<Block, block_event_t> events(rig.block);
    capturedOutput([&] { rig.block.releaseReservation(&rig.a); });
    EXPECT_EQ(BLOCK_STATE_RESERVED, rig.block.getBlockState());
    EXPECT_EQ(2, rig.block.getTrainId());
    EXPECT_TRUE(events.take().empty());
    EXPECT_FALSE(observes(rig.block, &rig.a));

    // One release takes every entry of a tracker that asked twice.
    capturedOutput([&] { rig.block.releaseReservation(&rig.b); });
    EXPECT_TRUE(rig.block.isReservedFor(&c));
    EXPECT_EQ(3, rig.block.getTrainId());
    EXPECT_FALSE(observes(rig.block, &rig.b));

    // The last one frees the block and takes the train off the supply.
    capturedOutput([&] { rig.block.releaseReservation(&c); });
    EXPECT_EQ(BLOCK_STATE_FREE, rig.block.getBlockState());
    EXPECT_EQ(0, rig.block.getTrainId());
    EXPECT_EQ(BlockEvents({BLOCK_EVENT_STATE_CHANGED}), events.take());
    EXPECT_FALSE(rig.block.isReservedFor(&c));
}

TEST_F(BlockReservationTest, TrackerWhoseTrainIsGoneStillQueues)
{
    // A tracker with a null train gets the reservation like any other. The block then reports
    // RESERVED together with train id 0, so an id of 0 alone does not show that a block is free.
    FakeBlockTracker trainless(nullptr);
    BlockRig rig;
    EXPECT_TRUE(rig.block.askForReservation(&trainless));
    EXPECT_EQ(BLOCK_STATE_RESERVED, rig.block.getBlockState());
    EXPECT_EQ(0, rig.block.getTrainId());
    capturedOutput([&] { rig.block.releaseReservation(&trainless); });
    EXPECT_EQ(BLOCK_STATE_FREE, rig.block.getBlockState());
}

TEST_F(BlockReservationTest, ReleasingAReservationOfAnOccupiedBlockOnlyDequeues)
{
    BlockRig rig;
    rig.occupied();
    rig.block.commitTrainEnter(&rig.a);
    // The request of b must not disturb the train of a, which is already in the block. Withdrawing
    // it leaves the state OCCUPIED and the train id at 1, where a release on a merely reserved
    // block could free it.
    EXPECT_FALSE(rig.block.askForReservation(&rig.b));
    rig.block.releaseReservation(&rig.b);
    EXPECT_EQ(BLOCK_STATE_OCCUPIED, rig.block.getBlockState());
    EXPECT_EQ(1, rig.block.getTrainId());
    EXPECT_FALSE(rig.block.isReservedFor(&rig.b));
}

TEST_F(BlockReservationTest, OneTrackerAtATimeOccupiesTheBlock)
{
    BlockRig rig;
    EventRecorder<Block, block_event_t> events(rig.block);
    // With no occupant, releasing succeeds for whoever asks and raises no event.
    EXPECT_TRUE(rig.block.releaseOccupation(&rig.b)) << "nobody occupies it";
    EXPECT_TRUE(rig.block.occupiable(&rig.b));
    EXPECT_EQ(BlockEvents(), events.take());

    EXPECT_TRUE(rig.block.occupy(&rig.a));
    // Occupying is not repeatable, even for the occupant. The two refusals differ in their
    // message: "could not occupy" for the same tracker, "already occupied" for another one.
    std::string log = capturedOutput([&] { EXPECT_FALSE(rig.block.occupy(&rig.a)); });
    EXPECT_TRUE(contains(log, "could not occupy")) << log;
    log = capturedOutput([&] { EXPECT_FALSE(rig.block.occupy(&rig.b)); });
    EXPECT_TRUE(contains(log, "already occupied")) << log;
    EXPECT_TRUE(rig.block.occupiedBy(&rig.a));
    // occupiable stays true for the occupant itself, although a second occupy has just been
    // refused.
    EXPECT_TRUE(rig.block.occupiable(&rig.a));
    EXPECT_FALSE(rig.block.occupiable(&rig.b));
    EXPECT_FALSE(rig.block.releaseOccupation(&rig.b));

    EXPECT_TRUE(rig.block.releaseOccupation(&rig.a));
    // One event in total for a granted occupy, three refused calls and the final release, so
    // refusals report nothing.
    EXPECT_EQ(BlockEvents({BLOCK_EVENT_STATE_CHANGED}), events.take());
    EXPECT_TRUE(rig.block.occupiable(&rig.b));

    // An appearance nobody claimed drops the occupying tracker.
    rig.block.occupy(&rig.b);
    rig.occupied();
    after(rig.block, 500);
    EXPECT_TRUE(rig.block.occupiable(&rig.a));
}

TEST_F(BlockReservationTest, ADeletedTrackerLeavesNoBlockHoldingIt)
{
    // Declared first so that the train outlives the tracker built on it.
    Train train;
    train.setId(5);
    BlockRig queued, occupied, released;
    std::unique_ptr<FakeBlockTracker> gone(new FakeBlockTracker(&train));
    // It holds one block, queues before b for it, occupies another and has
    // just released a third.
    EXPECT_TRUE(queued.block.askForReservation(gone.get()));
    EXPECT_FALSE(queued.block.askForReservation(&queued.b));
    occupied.block.occupy(gone.get());
    // Registered by hand, so that the empty observer set checked below shows that deleting the
    // tracker removes this entry too.
    occupied.block.registerObserver(gone.get());
    released.occupied();
    released.block.commitTrainEnter(gone.get());
    released.free();
    after(released.block, 500);
    released.block.release(gone.get());

    capturedOutput([&] { gone.reset(); });

    // Its reservation passed on, and nobody calls it again: the sanitizer
    // reports any call into the deleted tracker.
    EXPECT_EQ(BLOCK_STATE_RESERVED, queued.block.getBlockState());
    EXPECT_EQ(2, queued.block.getTrainId());
    EXPECT_TRUE(occupied.block.occupiable(&occupied.a));
    EXPECT_TRUE(occupied.block.getObserver()->empty());
    released.occupied();
    EXPECT_EQ(BLOCK_STATE_OCCUPIED, released.block.getBlockState());
    after(released.block, 500);
    occupied.block.placeTrain(4);
}

TEST_F(BlockReservationTest, ADeletedBlockIsDroppedFromItsTrackers)
{
    FakeBlockTracker tracker(1);
    Block kept;
    // Held by pointer so that the block can be deleted while its tracker is still alive.
    std::unique_ptr<Block> block(new Block());
    block->askForReservation(&tracker);
    block->occupy(&tracker);
    kept.askForReservation(&tracker);
    // The first block is both reserved and occupied by the tracker, yet has one entry in
    // holders(). Deleting the block must clear that entry and leave the other block's reservation
    // alone.
    ASSERT_EQ((std::set<Block*>{block.get(), &kept}), tracker.holders());

    block.reset();
    EXPECT_EQ(std::set<Block*>{&kept}, tracker.holders());
    EXPECT_TRUE(kept.isReservedFor(&tracker));
    // The tracker's own end reaches the kept block only.
}
