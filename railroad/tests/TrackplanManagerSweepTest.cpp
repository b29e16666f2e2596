// The run turn's sweep visits the objects that have something to do only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "railroad/railroadobjects/views/LayerView.h"
#include "railroad/tests/TrackplanManagerFixture.h"
#include "testsupport/ManualClock.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testmanagers;

namespace {

// A layer that counts the turns its task ran in.
class CountedLayer : public LayerView {
public:
    // The count goes up before the base task runs, and its result is returned unchanged, so the
    // manager treats this layer like a plain one.
    bool trackplanManagerTask() override
    {
        ++tasks;
        return LayerView::trackplanManagerTask();
    }
    int tasks = 0;
};

class TrackplanManagerSweepTest : public TrackplanManagerTest {
protected:
    void SetUp() override { runningEmpty(); }

    // The SETs sent since the last call, as receiver and object id.
    std::vector<std::vector<int>> setsSent()
    {
        // Everything received is taken out and only the SETs are kept, so a call with its result
        // ignored clears what earlier steps sent.
        std::vector<std::vector<int>> sets;
        for (const Json::Value& message : peers.received()) {
            if (message["command"]["type"].asInt() == CMD_TYPE_SET) {
                sets.push_back({message["to"].asInt(), message["command"]["content"]["id"].asInt()});
            }
        }
        return sets;
    }
};

int tasksOf(const std::vector<CountedLayer*>& layers)
{
    int tasks = 0;
    for (CountedLayer* layer : layers) {
        tasks += layer->tasks;
    }
    return tasks;
}

} // namespace

TEST_F(TrackplanManagerSweepTest, AnIdlePlanSweepsNothingAndAChangedObjectIsSweptUntilItsChangeIsPassedOn)
{
    std::vector<CountedLayer*> layers;
    for (int i = 0; i < 30; ++i) {
        CountedLayer* layer = new CountedLayer();
        layer->setParValue("id", 500 + i);
        layer->setParValue("name", ("Ebene " + std::to_string(i)).c_str());
        manager.objectstorage.objects->add(layer);
        // Added by hand instead of by a message, because only an object made here can be a
        // CountedLayer.
        manager.processNew_(layer);
        layers.push_back(layer);
    }
    // New layers have work of their own first. These turns let it run out, then messages and
    // counters are cleared so that the counts below start from an idle plan.
    turns(12);
    setsSent();
    for (CountedLayer* layer : layers) {
        layer->tasks = 0;
    }
    turns(50);
    EXPECT_EQ(tasksOf(layers), 0);
    EXPECT_TRUE(setsSent().empty());

    // Accepted by the layer's task, passed on in the next full sweep.
    layers[7]->getValueP("name")->request("Keller");
    turns(1);
    EXPECT_EQ(layers[7]->tasks, 1);
    turns(10);
    // Layer 7 has id 500 + 7 = 507. The order is checked too: database first, then web.
    EXPECT_EQ(setsSent(), (std::vector<std::vector<int>>{{MANAGER_TYPE_DATABASE, 507}, {MANAGER_TYPE_WEB, 507}}));
    const int untilPassedOn = layers[7]->tasks;
    // At most one task per turn: 1 + 10 turns give the limit of 11.
    EXPECT_LE(untilPassedOn, 11);
    // The sum over all 30 layers equals layer 7's own count, so no other layer was swept along
    // with it.
    EXPECT_EQ(tasksOf(layers), untilPassedOn);
    turns(50);
    EXPECT_EQ(tasksOf(layers), untilPassedOn);
    EXPECT_TRUE(setsSent().empty());
}

TEST_F(TrackplanManagerSweepTest, ATrainWhosePositionWaitsForItsIntervalIsSweptUntilThePositionIsStored)
{
    // Time stands still until it is advanced below, so the turns alone cannot let the interval
    // pass.
    norvane::testsupport::InstalledClock clock(1000, 0);
    deliver(MANAGER_TYPE_DATABASE, CMD_TYPE_SET, OBJECT_TYPE_TRAIN, CONTAINER_TYPE_SINGLE,
            R"({"id": 31, "type": 11, "parameter": {}})");
    // Drops what the new train itself caused, leaving only the answer to the position.
    setsSent();
    deliver(MANAGER_TYPE_WEB, CMD_TYPE_SET, OBJECT_TYPE_TRAIN, CONTAINER_TYPE_SINGLE,
            R"({"id": 31, "type": 11, "parameter": {"x1": {"value": 10}}})");
    turns(11);
    // Shown at once, not stored within the interval.
    EXPECT_EQ(setsSent(), (std::vector<std::vector<int>>{{MANAGER_TYPE_WEB, 31}}));
    // No message comes any more; the interval passes.
    clock.advance(1, 1000000);
    turns(11);
    const std::vector<Json::Value> stored = peers.received();
    // Asserted, since the next lines read the first element.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["to"].asInt(), MANAGER_TYPE_DATABASE);
    EXPECT_EQ(stored[0]["command"]["content"]["parameter"]["x1"]["value"].asInt(), 10);
    // The position is stored once; further turns send nothing.
    turns(22);
    EXPECT_TRUE(peers.received().empty());
}

TEST_F(TrackplanManagerSweepTest, AnObjectRemovedWhileItWaitsToBeSweptIsNotSweptAnyMore)
{
    CountedLayer* layer = new CountedLayer();
    layer->setParValue("id", 600);
    manager.objectstorage.objects->add(layer);
    manager.processNew_(layer);
    turns(12);
    layer->getValueP("name")->request("Dach");
    deliver(MANAGER_TYPE_DATABASE, CMD_TYPE_REMOVE, OBJECT_TYPE_LAYER, CONTAINER_TYPE_SINGLE,
            R"({"id": 600, "type": 15})");
    // Looked up by id, as the pointer is not used after the removal.
    EXPECT_EQ(stored(600, OBJECT_TYPE_LAYER), nullptr);
    // Clears what was sent up to the removal, so a SET found below could only come from a later
    // sweep.
    setsSent();
    turns(22);
    EXPECT_TRUE(setsSent().empty());
}
