// Objects removed from the plan manager: every other manager that may hold a
// copy hears of every one but a block, and nothing of the plan manager keeps
// hold of what went.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "railroad/railroadobjects/views/ElementView.h"
#include "railroad/railroadobjects/views/SignalView.h"
#include "railroad/railroadobjects/views/TrainView.h"
#include "railroad/railroadobjects/views/TurnoutView.h"
#include "railroad/tests/TrackplanManagerFixture.h"
#include "testsupport/CapturedOutput.h"
#include "trackplan/actions/Turnout.h"
#include "trackplan/elements/ElementGroup.h"
#include "trackplan/rolling/Train.h"
#include "trackplan/traintracker/Tracker.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testmanagers;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;
using trackplan::testsupport::ReferenceLayout;

namespace {

class TrackplanManagerRemovalsTest : public TrackplanManagerDrivingTest {
protected:
    void removed(int type, const std::string& content)
    {
        deliver(MANAGER_TYPE_WEB, CMD_TYPE_REMOVE, type, CONTAINER_TYPE_SINGLE, content);
    }

    void removed(int type, long id) { removed(type, R"({"id": )" + std::to_string(id) + "}"); }

    // The REMOVE the browser's web manager asked for, passed on to every
    // other manager that may hold a copy.
    static std::vector<std::vector<int>> passedOn(int type)
    {
        return {{MANAGER_TYPE_BASE, CMD_TYPE_REMOVE, type},
                {MANAGER_TYPE_TRAIN, CMD_TYPE_REMOVE, type},
                {MANAGER_TYPE_DATABASE, CMD_TYPE_REMOVE, type}};
    }

    // The removals among the messages sent since the last call.
    std::vector<std::vector<int>> removals()
    {
        std::vector<std::vector<int>> messages = sent();
        messages.erase(std::remove_if(messages.begin(), messages.end(),
                                      [](const std::vector<int>& m) { return m[1] != CMD_TYPE_REMOVE; }),
                       messages.end());
        return messages;
    }

    // A re-analysis of what is left, into RUN again.
    void reanalysed()
    {
        deliver(MANAGER_TYPE_WEB, CMD_TYPE_ACTION, 0, CONTAINER_TYPE_NDEF,
                R"({"actionID": )" + std::to_string(INTERNAL_NOTIFICATION_ACTION_TRACKPLAN_CHANGED) + "}");
        turns(204);
        ASSERT_EQ(manager.state(), TrackplanManager::TRACKPLAN_MANAGER_STATE_RUN);
    }

    // Three ovals joined by two crossover groups, a turnout item on each
    // group, and a digital train that drives off from a block it was put
    // on with the turnouts of its way locked for it.
    void trainDrivingOverTurnouts()
    {
        ASSERT_NO_FATAL_FAILURE(runningWith(*crossed));
        ASSERT_NO_FATAL_FAILURE(turnoutsOnCrossovers(*crossed));
        deliver(MANAGER_TYPE_DATABASE, CMD_TYPE_SET, OBJECT_TYPE_TRAIN, CONTAINER_TYPE_SINGLE,
                R"({"id": 31, "type": 11, "parameter": {"decoderType": {"value": 1}, "vMRwSAt1kmh": {"value": 10}, )"
                R"("vMRwSAtSpeedMax": {"value": 209}}})");
        std::unique_ptr<TRuvoObjectContainer<ITrackplanObject*>> blocks(
            manager.objectstorage.objects->get(OBJECT_TYPE_BLOCK, CONTAINER_TYPE_ALL));
        for (ITrackplanObject* block : blocks->elements) {
            deliver(MANAGER_TYPE_WEB, CMD_TYPE_SET, OBJECT_TYPE_BLOCK, CONTAINER_TYPE_SINGLE,
                    R"({"id": )" + std::to_string(idOf(block)) + R"(, "parameter": {"itemID": {"value": 31}}})");
            deliver(MANAGER_TYPE_WEB, CMD_TYPE_SET, OBJECT_TYPE_TRAIN, CONTAINER_TYPE_SINGLE,
                    R"({"id": 31, "type": 11, "parameter": {"speedTarget": {"value": 60}}})");
            driven(20);
            if (anyTurnoutLocked()) {
                return;
            }
        }
        FAIL() << "no block lets the train drive over a crossover";
    }

    // A turnout item on each crossover group of the layout, from 201 on,
    // connected by a new analysis.
    void turnoutsOnCrossovers(const ReferenceLayout& layout)
    {
        long turnout = 201;
        for (const ReferenceLayout::Placed& placed : layout.placed()) {
            if (placed.type != TRACKPLAN_ELEMENT_TYPE_CROSSOVER_LEFT) {
                continue;
            }
            crossovers.push_back(placed.group->getId());
            turnouts.push_back(turnout);
            deliver(MANAGER_TYPE_DATABASE, CMD_TYPE_SET, OBJECT_TYPE_TURNOUT, CONTAINER_TYPE_SINGLE,
                    R"({"id": )" + std::to_string(turnout++) + R"(, "type": 1, "parameter": {"elementID": {"value": )" +
                        std::to_string(placed.group->getId()) + "}}}");
        }
        ASSERT_EQ(turnouts.size(), 2u);
        reanalysed();
    }

    bool anyTurnoutLocked()
    {
        for (long id : turnouts) {
            TurnoutView* view = dynamic_cast<TurnoutView*>(stored(id, OBJECT_TYPE_TURNOUT));
            if (view != nullptr && view->viewObjectModel() != nullptr && view->viewObjectModel()->locked()) {
                return true;
            }
        }
        return false;
    }

    trackplan::Train* train()
    {
        TrainView* view = dynamic_cast<TrainView*>(stored(31, OBJECT_TYPE_TRAIN));
        return view != nullptr ? view->viewObjectModel() : nullptr;
    }

    std::unique_ptr<ReferenceLayout> oval = ReferenceLayout::oval();
    std::unique_ptr<ReferenceLayout> crossed = ReferenceLayout::ovalsJoinedByCrossovers(3, 10);
    std::vector<long> crossovers;
    std::vector<long> turnouts;
};

} // namespace

TEST_F(TrackplanManagerRemovalsTest, EveryObjectButABlockIsRemovedEverywhereElseTooAndLeavesTheStore)
{
    runningWith(*oval);
    deliver(MANAGER_TYPE_DATABASE, CMD_TYPE_SET, OBJECT_TYPE_LAYER, CONTAINER_TYPE_SINGLE,
            R"({"id": 300, "type": 15, "parameter": {}})");
    // A plug that drives a turnout.
    deliver(MANAGER_TYPE_BASE, CMD_TYPE_SET, OBJECT_TYPE_PLUG, CONTAINER_TYPE_SINGLE,
            R"({"id": 101, "type": 17, "parameter": {"subtype": {"value": 9}}})");
    deliver(MANAGER_TYPE_DATABASE, CMD_TYPE_SET, OBJECT_TYPE_TURNOUT, CONTAINER_TYPE_SINGLE,
            R"({"id": 201, "type": 1, "parameter": {"plugID": {"value": 101}}})");
    std::unique_ptr<TRuvoObjectContainer<ITrackplanObject*>> blocks(
        manager.objectstorage.objects->get(OBJECT_TYPE_BLOCK, CONTAINER_TYPE_ALL));
    ASSERT_EQ(blocks->elements.size(), 2u);
    const long block = idOf(blocks->elements.front());
    blocks.reset();
    struct Case {
        int type;
        long id;
        bool passed;
    } const cases[] = {
        {OBJECT_TYPE_BLOCK, block, false},
        {OBJECT_TYPE_LAYER, 300, true},
        {OBJECT_TYPE_PLUG, 101, true},
        {OBJECT_TYPE_TRACKPLANMICROELEMENT, 9, true},
        {OBJECT_TYPE_TRACKPLANELEMENT, 3, true},
    };
    for (const Case& c : cases) {
        sent();
        removed(c.type, c.id);
        EXPECT_EQ(removals(), c.passed ? passedOn(c.type) : std::vector<std::vector<int>>()) << c.type;
        EXPECT_EQ(stored(c.id, c.type), nullptr) << c.type;
        turns(12);
    }
    // What is left is built again; the turnout's state still changes.
    reanalysed();
    deliver(MANAGER_TYPE_WEB, CMD_TYPE_SET, OBJECT_TYPE_TURNOUT, CONTAINER_TYPE_SINGLE,
            R"({"id": 201, "type": 1, "parameter": {"state": {"value": 1}}})");
    turns(12);
}

TEST_F(TrackplanManagerRemovalsTest, ARemovalOfNothingChangesNothing)
{
    runningWith(*oval);
    const size_t objects = manager.objectstorage.objects->elements.size();
    sent();
    for (const char* content : {R"({"id": "3"})", R"({"id": 3.5})", R"({"id": 4444})", "{}", "null", "[3]"}) {
        const std::string log = capturedOutput([&] { removed(OBJECT_TYPE_TRACKPLANELEMENT, content); });
        EXPECT_TRUE(contains(log, "object is not in the storage anymore")) << content;
        EXPECT_TRUE(sent().empty()) << content;
        EXPECT_EQ(manager.objectstorage.objects->elements.size(), objects) << content;
    }
    EXPECT_NE(stored(3, OBJECT_TYPE_TRACKPLANELEMENT), nullptr);
}

TEST_F(TrackplanManagerRemovalsTest, ARemovedTurnoutFreesItsPlugAndItsElement)
{
    runningWith(*oval);
    deliver(MANAGER_TYPE_BASE, CMD_TYPE_SET, OBJECT_TYPE_PLUG, CONTAINER_TYPE_SINGLE,
            R"({"id": 101, "type": 17, "parameter": {"subtype": {"value": 9}, "subSubtype": {"value": "2"}}})");
    deliver(MANAGER_TYPE_DATABASE, CMD_TYPE_SET, OBJECT_TYPE_TURNOUT, CONTAINER_TYPE_SINGLE,
            R"({"id": 201, "type": 1, "parameter": {"plugID": {"value": 101}, "elementID": {"value": 5}}})");
    ElementView* element = dynamic_cast<ElementView*>(stored(5, OBJECT_TYPE_TRACKPLANELEMENT));
    ASSERT_NE(element, nullptr);
    ASSERT_NE(element->viewObjectModel(), nullptr);
    ASSERT_NE(element->viewObjectModel()->getElementList().front()->itemModel(), nullptr);
    ITrackplanObject* plug = stored(101, OBJECT_TYPE_PLUG);
    ASSERT_EQ(plug->getPar("subtype")->getP("value")->asInt(), 9);

    sent();
    removed(OBJECT_TYPE_TURNOUT, 201);
    EXPECT_EQ(plug->getPar("subtype")->getP("value")->asInt(), 0);
    EXPECT_STREQ(plug->getPar("subSubtype")->getP("value")->asChar(), "");
    EXPECT_EQ(element->viewObjectModel()->getElementList().front()->itemModel(), nullptr);
    EXPECT_EQ(stored(201, OBJECT_TYPE_TURNOUT), nullptr);
    std::vector<std::vector<int>> messages = sent();
    EXPECT_EQ(std::count(messages.begin(), messages.end(),
                         std::vector<int>{MANAGER_TYPE_DATABASE, CMD_TYPE_REMOVE, OBJECT_TYPE_TURNOUT}),
              1);
    // The plug's reset goes out with the next sweep.
    turns(12);
    reanalysed();
}

TEST_F(TrackplanManagerRemovalsTest, ARemovedTrainIsNoLongerTracked)
{
    runningWith(*oval);
    deliver(MANAGER_TYPE_DATABASE, CMD_TYPE_SET, OBJECT_TYPE_TRAIN, CONTAINER_TYPE_SINGLE,
            R"({"id": 31, "type": 11, "parameter": {"isSet": {"value": 1}}})");
    ASSERT_NE(manager.trackerController_.tracker(31), nullptr);
    sent();
    removed(OBJECT_TYPE_TRAIN, 31);
    EXPECT_EQ(manager.trackerController_.tracker(31), nullptr);
    EXPECT_EQ(stored(31, OBJECT_TYPE_TRAIN), nullptr);
    EXPECT_EQ(sent(), passedOn(OBJECT_TYPE_TRAIN));
    // The tracking and the sweeps run on without it.
    turns(24);
    reanalysed();
}

// The base manager passes on a plug's removal: no item keeps naming it,
// and each item's "plugID" 0 goes to the database and the browsers.
TEST_F(TrackplanManagerRemovalsTest, ARemovedPlugIsNamedByNoItemAnyMore)
{
    runningWith(*oval);
    deliver(MANAGER_TYPE_BASE, CMD_TYPE_SET, OBJECT_TYPE_PLUG, CONTAINER_TYPE_SINGLE,
            R"({"id": 101, "type": 17, "parameter": {"subtype": {"value": 9}}})");
    deliver(MANAGER_TYPE_DATABASE, CMD_TYPE_SET, OBJECT_TYPE_TURNOUT, CONTAINER_TYPE_SINGLE,
            R"({"id": 201, "type": 1, "parameter": {"plugID": {"value": 101}, "elementID": {"value": 5}}})");
    ITrackplanObject* turnout = stored(201, OBJECT_TYPE_TURNOUT);
    ASSERT_NE(turnout, nullptr);
    ASSERT_EQ(turnout->getPar("plugID")->getP("value")->asInt(), 101);
    turns(12);
    peers.received();

    deliver(MANAGER_TYPE_BASE, CMD_TYPE_REMOVE, OBJECT_TYPE_PLUG, CONTAINER_TYPE_SINGLE, R"({"id": 101})");
    EXPECT_EQ(stored(101, OBJECT_TYPE_PLUG), nullptr);
    EXPECT_EQ(turnout->getPar("plugID")->getP("value")->asInt(), 0);
    std::vector<int> told;
    std::vector<int> removedAt;
    for (const Json::Value& message : peers.received()) {
        const Json::Value& command = message["command"];
        if (command["type"] == CMD_TYPE_SET && command["subject"] == OBJECT_TYPE_TURNOUT) {
            EXPECT_EQ(command["content"]["parameter"]["plugID"]["value"], 0);
            told.push_back(message["to"].asInt());
        } else if (command["type"] == CMD_TYPE_REMOVE) {
            removedAt.push_back(message["to"].asInt());
        }
    }
    EXPECT_EQ(told, (std::vector<int>{MANAGER_TYPE_DATABASE, MANAGER_TYPE_WEB}));
    EXPECT_EQ(removedAt, (std::vector<int>{MANAGER_TYPE_WEB, MANAGER_TYPE_TRAIN, MANAGER_TYPE_DATABASE}));
    turns(12);
    reanalysed();
}

// The signal's model is the plan's micro element, which outlives the view.
TEST_F(TrackplanManagerRemovalsTest, ARemovedSignalNoLongerHearsFromItsModel)
{
    std::unique_ptr<ReferenceLayout> ovals = ReferenceLayout::signalledOvals(1, 1);
    runningWith(*ovals);
    int microId = 0;
    for (trackplan::MicroElement* micro : ovals->microElements()) {
        if (micro->type() == trackplan::MICRO_ELEMENT_SIGNAL) {
            microId = micro->getId();
        }
    }
    ASSERT_NE(microId, 0);
    deliver(MANAGER_TYPE_DATABASE, CMD_TYPE_SET, OBJECT_TYPE_SIGNAL, CONTAINER_TYPE_SINGLE,
            R"({"id": 401, "type": 3, "parameter": {"elementID": {"value": )" + std::to_string(microId) + "}}}");
    SignalView* signal = dynamic_cast<SignalView*>(stored(401, OBJECT_TYPE_SIGNAL));
    ASSERT_NE(signal, nullptr);
    ASSERT_NE(signal->viewObjectModel(), nullptr);
    trackplan::Signal* model = signal->viewObjectModel();

    sent();
    removed(OBJECT_TYPE_SIGNAL, 401);
    EXPECT_EQ(sent(), passedOn(OBJECT_TYPE_SIGNAL));
    EXPECT_EQ(stored(401, OBJECT_TYPE_SIGNAL), nullptr);
    // The model tells its observers of the change.
    model->setState(trackplan::SIGNAL_STATE_HP1_FB1);
    turns(12);
    reanalysed();
}

// The turnouts go while the train drives over them; it drives on, stops and
// is taken off, and the next analysis builds the plan without them.
TEST_F(TrackplanManagerRemovalsTest, TurnoutsRemovedUnderADrivingTrainLetItDriveOnAndStop)
{
    ASSERT_NO_FATAL_FAILURE(trainDrivingOverTurnouts());
    for (long turnout : turnouts) {
        removed(OBJECT_TYPE_TURNOUT, turnout);
        EXPECT_EQ(stored(turnout, OBJECT_TYPE_TURNOUT), nullptr);
    }
    driven(20);
    EXPECT_TRUE(train()->speed().isNotZero());
    deliver(MANAGER_TYPE_WEB, CMD_TYPE_SET, OBJECT_TYPE_TRAIN, CONTAINER_TYPE_SINGLE,
            R"({"id": 31, "type": 11, "parameter": {"speedTarget": {"value": 0}, "speed": {"value": 0}}})");
    driven(20);
    EXPECT_TRUE(train()->speed().isZero());
    deliver(MANAGER_TYPE_WEB, CMD_TYPE_SET, OBJECT_TYPE_TRAIN, CONTAINER_TYPE_SINGLE,
            R"({"id": 31, "type": 11, "parameter": {"displace": {"value": 1}}})");
    driven(20);
    EXPECT_FALSE(train()->isPlacedOnTrackplan());
    reanalysed();
}

// As a browser clears the layout: each crossover's turnout item with its
// element, then the train.
TEST_F(TrackplanManagerRemovalsTest, CrossoversAndTheirTurnoutsRemovedBeforeTheTrainLeaveNothingFreedHeld)
{
    ASSERT_NO_FATAL_FAILURE(trainDrivingOverTurnouts());
    for (size_t i = 0; i < crossovers.size(); ++i) {
        removed(OBJECT_TYPE_TURNOUT, turnouts[i]);
        removed(OBJECT_TYPE_TRACKPLANELEMENT, crossovers[i]);
        driven(5);
    }
    removed(OBJECT_TYPE_TRAIN, 31);
    EXPECT_EQ(manager.trackerController_.tracker(31), nullptr);
    driven(20);
    reanalysed();
}

// Only the crossovers go, and the browser leaves the editor: the analysis
// takes the train off before the turnouts' models are freed.
TEST_F(TrackplanManagerRemovalsTest, CrossoversRemovedUnderATrackedTrainAreFreedAtTheNextAnalysis)
{
    ASSERT_NO_FATAL_FAILURE(trainDrivingOverTurnouts());
    for (size_t i = 0; i < crossovers.size(); ++i) {
        removed(OBJECT_TYPE_TURNOUT, turnouts[i]);
        removed(OBJECT_TYPE_TRACKPLANELEMENT, crossovers[i]);
    }
    driven(5);
    reanalysed();
    EXPECT_EQ(manager.trackerController_.tracker(31)->state(), trackplan::TrackerBase::TRACKER_STATE_OFFTRACK);
    removed(OBJECT_TYPE_TRAIN, 31);
    driven(20);
}

// Signals watch the turnouts on the way to their next signal; the manager's
// stop, checked as the test ends, frees the turnouts' models, the removed
// one's and the others', only after the signals have let go of them.
TEST_F(TrackplanManagerRemovalsTest, AStopFreesTheTurnoutsSignalsWatchAfterTheSignalsLetGo)
{
    std::unique_ptr<ReferenceLayout> ovals = ReferenceLayout::signalledOvals(3, 5);
    ASSERT_NO_FATAL_FAILURE(runningWith(*ovals));
    ASSERT_NO_FATAL_FAILURE(turnoutsOnCrossovers(*ovals));
    removed(OBJECT_TYPE_TURNOUT, 201);
    EXPECT_EQ(stored(201, OBJECT_TYPE_TURNOUT), nullptr);
}
