// Trains placed, driven, turned and emptied through the plan manager's SETs,
// as a browser's frames reach it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "railroad/railroadobjects/views/BlockView.h"
#include "railroad/railroadobjects/views/TrainView.h"
#include "railroad/tests/TrackplanManagerFixture.h"
#include "testsupport/CapturedOutput.h"
#include "trackplan/abstractelements/Block.h"
#include "trackplan/rolling/Train.h"
#include "trackplan/traintracker/Tracker.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testmanagers;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;
using trackplan::testsupport::ReferenceLayout;

namespace {

// Drives the plan manager through JSON frames on the oval layout and then looks at the train and
// block models behind the stored views. The helpers differ in who sends the frame: trains are made
// by the database manager, while changes, placing and removal come from the web manager.
class TrackplanManagerTrainsTest : public TrackplanManagerDrivingTest {
protected:
    void SetUp() override
    {
        // A fatal failure inside runningWith returns from that function alone, so the macro is
        // needed to end SetUp here too.
        ASSERT_NO_FATAL_FAILURE(runningWith(*oval));
        std::unique_ptr<TRuvoObjectContainer<ITrackplanObject*>> all(
            manager.objectstorage.objects->get(OBJECT_TYPE_BLOCK, CONTAINER_TYPE_ALL));
        for (ITrackplanObject* block : all->elements) {
            blocks.push_back(block->getPar("id")->getP("value")->asLong());
        }
        // The tests index blocks[0] and blocks[1] directly, so a layout with another number of
        // blocks has to stop them here.
        ASSERT_EQ(blocks.size(), 2u);
    }

    void browserSet(int type, const std::string& content)
    {
        deliver(MANAGER_TYPE_WEB, CMD_TYPE_SET, type, CONTAINER_TYPE_SINGLE, content);
    }

    // The parameters text goes into the frame unquoted, so it must be a complete JSON object with
    // its own braces.
    void trainSet(long id, const std::string& parameters)
    {
        browserSet(OBJECT_TYPE_TRAIN,
                   R"({"id": )" + std::to_string(id) + R"(, "type": 11, "parameter": )" + parameters + "}");
    }

    // The closing assertion leaves this helper but not its caller. Callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE, or they would go on with a train that has no tracker.
    void trainMade(long id, int decoderType)
    {
        deliver(MANAGER_TYPE_DATABASE, CMD_TYPE_SET, OBJECT_TYPE_TRAIN, CONTAINER_TYPE_SINGLE,
                R"({"id": )" + std::to_string(id) + R"(, "type": 11, "parameter": {"decoderType": {"value": )" +
                    std::to_string(decoderType) + R"(}, "trainMembers": {"value": "7"}, )" +
                    R"("vMRwSAt1kmh": {"value": 10}, "vMRwSAtSpeedMax": {"value": 209}}})");
        ASSERT_NE(manager.trackerController_.tracker(id), nullptr);
    }

    // A train is placed by a SET of the block that names the train as its itemID; the train itself
    // gets no frame.
    void placedOn(long block, long id)
    {
        browserSet(OBJECT_TYPE_BLOCK, R"({"id": )" + std::to_string(block) + R"(, "parameter": {"itemID": {"value": )" +
                                          std::to_string(id) + "}}}");
    }

    void trainRemoved(long id)
    {
        deliver(MANAGER_TYPE_WEB, CMD_TYPE_REMOVE, OBJECT_TYPE_TRAIN, CONTAINER_TYPE_SINGLE,
                R"({"id": )" + std::to_string(id) + "}");
    }

    // Null if nothing is stored under the id or the object is no TrainView. The model is looked up
    // anew on each call, so no pointer outlives a removal.
    trackplan::Train* train(long id)
    {
        TrainView* view = dynamic_cast<TrainView*>(stored(id, OBJECT_TYPE_TRAIN));
        return view != nullptr ? view->viewObjectModel() : nullptr;
    }

    trackplan::Block* blockModel(long id)
    {
        BlockView* view = dynamic_cast<BlockView*>(stored(id, OBJECT_TYPE_BLOCK));
        return view != nullptr ? view->viewObjectModel() : nullptr;
    }

    // Built before SetUp runs and kept as a member, so the layout lasts as long as the test that
    // drives on it.
    std::unique_ptr<ReferenceLayout> oval = ReferenceLayout::oval();
    std::vector<long> blocks;
};

} // namespace

// A driving train put on the other block is taken off the first one and
// placed there anew, standing; it neither recurses nor keeps the old block.
TEST_F(TrackplanManagerTrainsTest, ADrivingTrainPlacedOnAnotherBlockMovesThereStanding)
{
    // All passes share one manager, so each case has its own train id.
    const struct {
        long id;
        int decoderType;
    } cases[] = {{85, DECODER_TYPE_DCC_TRAIN}, {86, DECODER_TYPE_ANALOG_DC}, {87, DECODER_TYPE_MM2_TRAIN}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.decoderType);
        ASSERT_NO_FATAL_FAILURE(trainMade(c.id, c.decoderType));
        placedOn(blocks[1], c.id);
        // The train has to be under way before the move. With a zero target, the checks for a
        // standing train below would prove nothing.
        trainSet(c.id, R"({"speedTarget": {"value": 60}})");
        driven(50);
        ASSERT_TRUE(train(c.id)->isPlacedOnTrackplan());
        ASSERT_TRUE(train(c.id)->getSpeedTarget().isNotZero());

        // No displace frame comes first: this one SET has to free blocks[1] as well as fill
        // blocks[0].
        placedOn(blocks[0], c.id);
        trackplan::Tracker* tracker = manager.trackerController_.tracker(c.id);
        EXPECT_EQ(tracker->state(), trackplan::TrackerBase::TRACKER_STATE_BLOCK);
        EXPECT_TRUE(train(c.id)->isPlacedOnTrackplan());
        EXPECT_TRUE(train(c.id)->getSpeedTarget().isZero());
        EXPECT_TRUE(train(c.id)->speed().isZero());
        EXPECT_EQ(train(c.id)->getLastBlockLocalID(), blockModel(blocks[0])->getLocalId());
        // The same tracker is asked for on the old block, which would still name it if the move
        // had only added the new place.
        EXPECT_FALSE(blockModel(blocks[1])->occupiedBy(tracker));

        // Given its speed there it is still followed from that block.
        trainSet(c.id, R"({"speedTarget": {"value": 60}})");
        driven(50);
        EXPECT_TRUE(train(c.id)->isPlacedOnTrackplan());
        EXPECT_EQ(tracker->state(), trackplan::TrackerBase::TRACKER_STATE_BLOCK);

        // Removing the train leaves the blocks to the next case, which starts on blocks[1] again.
        // Driving on afterwards covers the layout with the train gone.
        trainRemoved(c.id);
        driven(12);
    }
}

// The four frames of a browser that empties a train and turns it, on the
// plan, taken off it, or never put on it.
TEST_F(TrackplanManagerTrainsTest, AnEmptiedTrainTurnedRaisesNoTrackerError)
{
    // A train can be displaced only after it was placed, so the pairs used are on the plan, taken
    // off it, and never on it.
    const struct {
        long id;
        int decoderType;
        bool placed;
        bool displaced;
    } cases[] = {{111, DECODER_TYPE_ANALOG_DC, true, false},  {112, DECODER_TYPE_ANALOG_DC, true, true},
                 {113, DECODER_TYPE_ANALOG_DC, false, false}, {114, DECODER_TYPE_DCC_TRAIN, true, false},
                 {115, DECODER_TYPE_DCC_TRAIN, false, false}, {116, DECODER_TYPE_MM2_TRAIN, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_NO_FATAL_FAILURE(trainMade(c.id, c.decoderType));
        if (c.placed) {
            placedOn(blocks[0], c.id);
            ASSERT_TRUE(train(c.id)->isPlacedOnTrackplan());
        }
        if (c.displaced) {
            trainSet(c.id, R"({"displace": {"value": 1}})");
            ASSERT_FALSE(train(c.id)->isPlacedOnTrackplan());
        }
        sent();
        // The frames and the driving after them run inside the capture, so an error raised late,
        // while driving, is found as well.
        const std::string log = capturedOutput([&] {
            browserSet(OBJECT_TYPE_BLOCK, R"({"id": )" + std::to_string(blocks[0]) +
                                              R"(, "parameter": {"items": {"value": []}}})");
            // Direction 1 comes before the train is emptied and -1 after it, so the last turn
            // meets a train without members.
            trainSet(c.id, R"({"direction": {"value": 1}})");
            trainSet(c.id, R"({"items": [], "trainMembers": {"value": ""}})");
            trainSet(c.id, R"({"direction": {"value": -1}})");
            driven(12);
        });
        EXPECT_FALSE(contains(log, "NO LAST BLOCK")) << log;
        // The error could also reach the peers as a message without being logged, so their frames
        // are searched too.
        for (const Json::Value& message : peers.received()) {
            EXPECT_FALSE(contains(message.toStyledString(), "NO LAST BLOCK")) << message;
        }
        EXPECT_EQ(train(c.id)->drivingDirection(), trackplan::Train::DRIVING_DIRECTION_BACKWARD);
        // Emptying the block's items and the train's members must not change the placing: 111 and
        // 114 stay on the plan, the other four are off it.
        EXPECT_EQ(train(c.id)->isPlacedOnTrackplan(), c.placed && !c.displaced);
        trainRemoved(c.id);
    }
}
