/*
 * Checks how a TrainView and its Train model keep each other up to date. Values and requests set
 * on the view travel to the model when it is attached and on each push(). Changes in the model
 * come back through its events as parameter values, queued actions and view events. A test stores
 * its starting values first, then calls attach(), and after that either requests changes or alters
 * the model directly. Time comes from an installed clock that the test advances by hand, so no
 * test has to wait.
 */
#include <gtest/gtest.h>

#include <vector>

#include "railroad/railroadobjects/views/TrainView.h"
#include "testsupport/EventRecorder.h"
#include "testsupport/ManualClock.h"

using namespace norvane;
using namespace norvane::railroadcontrol;
using norvane::physics::Velocity;
using norvane::testsupport::EventRecorder;
using norvane::testsupport::InstalledClock;
using trackplan::Train;

namespace {

const physics::velocity_unit_t KMH = physics::VELOCITY_UNIT_KILOMETER_PER_HOUR;

// A train whose events the test raises itself, as its tracker would.
class DrivenTrain : public Train {
public:
    using Train::raiseEvent_;
};

class TrainModelTest : public ::testing::Test {
protected:
    TrainModelTest() : clock_(5000, 0), view_(), model_(new DrivenTrain()), events_(view_) {}

    // Attaches the model to a view with the given values, all deployed.
    void attach()
    {
        // The id has to be stored before the model is initialised, as it is handed over there; it
        // is also the first number in the calibration action's ids.
        view_.setPar("id", 31);
        view_.setViewObjectModel(model_);
        ASSERT_EQ(view_.initViewObjectModel(), 0);
        // Storing and attaching leave marks and events behind. Accepting, deploying and taking the
        // events means that whatever a test sees afterwards comes from its own steps.
        view_.acceptChange();
        view_.deployChange();
        events_.take();
    }

    // Pushes the pending requests as the plan manager's turn does.
    void push() { EXPECT_EQ(view_.updateViewObjectModel(), -1); }

    // The end of the plan manager's turn: what stayed pending is taken.
    void endTurn()
    {
        view_.acceptChange();
        view_.deployChange();
    }

    // Empties the view's action queue and returns the ids of all its actions in one flat list, so
    // a second call shows only what was queued since.
    std::vector<int> actionIds()
    {
        std::vector<int> ids;
        while (view_.hasNotifications()) {
            InternalNotification action = view_.getNextAction();
            EXPECT_EQ(action.getInId(), INTERNAL_NOTIFICATION_ACTION_TRAIN_PWM_V1KMH_VMAX_SET);
            for (int id : action.getIds()) {
                ids.push_back(id);
            }
            view_.setNextActionProcessed();
        }
        return ids;
    }

    // Reads the view's parameter, not the model's field, so it shows what the model's events have
    // brought back.
    double value(const char* name) { return view_.getValueP(name)->asDouble(); }

    // Declared first, so the clock is installed before the view and the model are built, and
    // removed after the view is gone.
    InstalledClock clock_;
    TrainView view_;
    DrivenTrain* model_;
    EventRecorder<TrainView, train_view_event_t> events_;
};

} // namespace

TEST_F(TrainModelTest, WithoutModelNothingIsPushed)
{
    EXPECT_EQ(view_.initViewObjectModel(), -1);
    // push() expects the same -1 with a model attached, so the return value does not tell whether
    // anything was pushed; the tests look at the model instead.
    EXPECT_EQ(view_.updateViewObjectModel(), -1);
    // The model was not handed to the view in this test, so the test deletes it itself.
    delete model_;
}

TEST_F(TrainModelTest, AttachingPushesTheStoredValues)
{
    view_.setPar("speedMax", 100.0);
    view_.setPar("direction", -1);
    view_.setPar("speedIntMin", 60);
    view_.setPar("speedIntMax", 700);
    view_.setPar("x1", 4);
    view_.setPar("y1", 5);
    view_.setPar("layer", 2);
    view_.setPar("maxDeceleration", 12.0);
    view_.setPar("decoderType", 7);
    view_.setPar("segmentID", 8);
    view_.setPar("startTrSegElemID", 40);
    view_.setPar("endTrSegElemID", 44);
    attach();
    EXPECT_EQ(model_->getId(), 31);
    EXPECT_EQ(model_->getTopSpeed(KMH), 100.0);
    // On attaching, the stored top speed also becomes the speed limit, so both are 100 here.
    EXPECT_EQ(model_->getSpeedLimit().get(KMH), 100.0);
    EXPECT_EQ(model_->drivingDirection(), Train::DRIVING_DIRECTION_BACKWARD);
    EXPECT_EQ(model_->pwmMin, 60);
    EXPECT_EQ(model_->pwmMax, 700);
    EXPECT_EQ(model_->position().x()->value(), 4);
    EXPECT_EQ(model_->position().y()->value(), 5);
    EXPECT_EQ(model_->position().z()->value(), 2);
    EXPECT_DOUBLE_EQ(model_->getUsedDecelerationKmhPerSec(), 12.0);
    EXPECT_EQ(model_->getDecType(), DECODER_TYPE_ANALOG_DC);
    EXPECT_EQ(model_->getStartEndTrackSegmentElementIDs(), std::make_pair(40, 44));

    // A later top speed leaves the limit and recomputes the ramp.
    view_.getValueP("speedMax")->request(80.0);
    push();
    EXPECT_EQ(model_->getTopSpeed(KMH), 80.0);
    EXPECT_EQ(model_->getSpeedLimit().get(KMH), 100.0);
    // The push itself takes this request, whereas a direction request stays pending until the end
    // of the turn.
    EXPECT_FALSE(view_.getValueP("speedMax")->requested());
    EXPECT_EQ(value("speedMax"), 80.0);
    // An undeployed driveDuration is the sign that the ramp was computed anew.
    EXPECT_TRUE(view_.getValueP("driveDuration")->undeployed());
}

TEST_F(TrainModelTest, RequestsReachTheModel)
{
    view_.setPar("decoderType", 1);
    view_.setPar("direction", -1);
    attach();
    ASSERT_EQ(model_->drivingDirection(), Train::DRIVING_DIRECTION_BACKWARD);

    view_.getValueP("direction")->request(1);
    push();
    EXPECT_EQ(model_->drivingDirection(), Train::DRIVING_DIRECTION_FORWARD);
    // The model has already turned round, but the request stays open in the view until endTurn()
    // accepts it.
    EXPECT_TRUE(view_.getValueP("direction")->requested());
    endTurn();

    // Only -1, 0 and 1 are directions.
    view_.getValueP("direction")->request(5);
    push();
    EXPECT_EQ(model_->drivingDirection(), Train::DRIVING_DIRECTION_FORWARD);

    // The train needs a speed first, or the stop would have nothing to change: it goes from 50 to
    // 0, and the target is 0 as well.
    model_->hardSetSpeed(Velocity(50.0, KMH));
    view_.getValueP("emergencyStop")->request(1);
    push();
    EXPECT_EQ(model_->speed().get(KMH), 0.0);
    EXPECT_EQ(model_->getSpeedTarget().get(KMH), 0.0);
    endTurn();

    view_.getValueP("speedTarget")->request(70.0);
    push();
    EXPECT_EQ(model_->getSpeedTarget().get(KMH), 70.0);
    // The target of 70 shows up as endSpeed straight away, while speedTarget itself is still only
    // requested.
    EXPECT_EQ(value("endSpeed"), 70.0);
    EXPECT_TRUE(view_.getValueP("speedTarget")->requested());

    // The requested delimiter is pushed, and then taken.
    view_.getValueP("nextIsolatorId")->request(17);
    push();
    EXPECT_EQ(model_->getNextIsolatorId(), 17);
    EXPECT_FALSE(view_.getValueP("nextIsolatorId")->requested());
    EXPECT_EQ(value("nextIsolatorId"), 17);

    view_.getValueP("displace")->request(1);
    view_.getValueP("isSet")->request(1);
    view_.getValueP("shunt")->request(1);
    push();
    EXPECT_TRUE(model_->isSet());
    EXPECT_TRUE(model_->isShunt());
    EXPECT_EQ(value("displace"), 1);
}

TEST_F(TrainModelTest, NewPwmRangeQueuesTheCalibrationActionOnce)
{
    view_.setPar("pwmAt1kmh", 76);
    view_.setPar("pwmAtSpeedMax", 800);
    attach();
    view_.getValueP("speedIntMax")->request(900);
    push();
    EXPECT_EQ(model_->pwmMax, 900);
    EXPECT_EQ(value("speedIntMax"), 900);
    // The ids are the train's id and the two stored calibration values, 76 and 800. A second
    // action would have made the list six long.
    EXPECT_EQ(actionIds(), (std::vector<int>{31, 76, 800}));

    // Stands in for a finished calibration. The new values are set before the event is raised,
    // because the event is what makes the view fetch them; it also queues one more action, now
    // with 81 and 890.
    model_->setPwmAtVTrain1kmhMRwS(81);
    model_->setPwmAtVTrainSpeedTopMRwS(890);
    model_->setVTrain1kmhMRwS(Velocity(70.0, physics::VELOCITY_UNIT_MILLIMETER_PER_SECOND));
    model_->raiseEvent_(trackplan::TRAIN_EVENT_VELO_PWM_AT_V1KMH_VTOP_CHANGED);
    EXPECT_EQ(value("pwmAt1kmh"), 81);
    EXPECT_EQ(value("pwmAtSpeedMax"), 890);
    EXPECT_DOUBLE_EQ(value("vMRwSAt1kmh"), 70.0);
    EXPECT_EQ(actionIds(), (std::vector<int>{31, 81, 890}));
}

TEST_F(TrainModelTest, ModelEventsBecomeParameterChanges)
{
    attach();
    model_->hardSetSpeed(Velocity(42.0, KMH));
    EXPECT_EQ(value("speed"), 42.0);
    EXPECT_EQ(events_.take(), std::vector<train_view_event_t>{TRAIN_VIEW_EVENT_SEND_CHANGE_TO_BASEMANAGER});

    model_->set(true);
    EXPECT_EQ(value("isSet"), 1);
    // Being set is mirrored in the view but, unlike the speed, raises no event towards the base
    // manager.
    EXPECT_TRUE(events_.take().empty());

    // Clears the marks left by the changes above, so that undeployed() can show that the decoder
    // type alone marks nothing.
    view_.deployChange();
    model_->setDecType(DECODER_TYPE_DCC_TRAIN);
    EXPECT_FALSE(view_.undeployed());
    EXPECT_TRUE(events_.take().empty());

    model_->setSpeedLimit(Velocity(30.0, KMH));
    EXPECT_DOUBLE_EQ(value("speedLimit"), 30.0);
    EXPECT_TRUE(view_.getValueP("driveDuration")->undeployed());
    EXPECT_EQ(events_.take(), std::vector<train_view_event_t>{TRAIN_VIEW_EVENT_SEND_CHANGE_TO_BASEMANAGER});

    // The direction follows the model only when the model lost its direction.
    view_.setPar("direction", 1);
    // The model has no direction yet, so the view's 1 gives way to 0.
    model_->raiseEvent_(trackplan::TRAIN_EVENT_DIRECTION_CHANGED);
    EXPECT_EQ(value("direction"), 0);
    view_.setPar("direction", 1);
    model_->requestDrivingDirection(Train::DRIVING_DIRECTION_FORWARD);
    view_.deployChange();
    // The last of the three events counted below: the first came from the raise without a
    // direction, the second from the model when the direction was requested.
    model_->raiseEvent_(trackplan::TRAIN_EVENT_DIRECTION_CHANGED);
    EXPECT_EQ(value("direction"), 1);
    EXPECT_TRUE(view_.getValueP("driveDuration")->undeployed());
    // The DCC model raises the change itself, then the test once more.
    EXPECT_EQ(events_.take(), std::vector<train_view_event_t>(3, TRAIN_VIEW_EVENT_SEND_CHANGE_TO_BASEMANAGER));

    // No event is raised by hand here; the setters alone bring the new values into the view.
    model_->setSegmentID(12);
    model_->setLastBlockLocalID(3);
    model_->setTrackplanPosition(trackplan::TrackplanPosition(7, 8, 1), trackplan::TrackplanMicroPosition());
    EXPECT_EQ(value("segmentID"), 12);
    EXPECT_EQ(value("lastBlockLocalID"), 3);
    EXPECT_EQ(value("x1"), 7);
    EXPECT_EQ(value("y1"), 8);
    EXPECT_EQ(value("layer"), 1);

    model_->activate();
    EXPECT_EQ(value("active"), 1);
    model_->deactivate();
    EXPECT_EQ(value("active"), 0);
}

TEST_F(TrainModelTest, PositionsAreSentAtMostOnceASecond)
{
    attach();
    view_.resetSendPositionTimer();
    EXPECT_FALSE(view_.timeToSendPosition());
    clock_.advance(1, 0);
    // Exactly one second is still too early; the position is due only once more than that has
    // passed.
    EXPECT_FALSE(view_.timeToSendPosition());
    clock_.advance(0, 1000);
    EXPECT_TRUE(view_.timeToSendPosition());

    view_.resetSendPositionTimer();
    EXPECT_FALSE(view_.timeToSendPosition());
    // This event makes the position due at once, although the clock has not moved since the reset.
    model_->raiseEvent_(trackplan::TRAIN_EVENT_UPDATE_POS_DIST_TO_COVER_IN_ANY_CASE);
    EXPECT_TRUE(view_.timeToSendPosition());
    // The position goes out even though it did not change.
    for (const char* name : {"x1", "y1", "layer", "distTPosToNextDelim"}) {
        EXPECT_TRUE(view_.getValueP(name)->undeployed()) << name;
    }
    // The reset also ends the forced sending, so the interval counts again.
    view_.resetSendPositionTimer();
    EXPECT_FALSE(view_.timeToSendPosition());
}
