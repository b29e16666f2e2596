/*
 * Checks that one view object can be reached through several interfaces and shows the same state
 * through each of them. The casts go from interface to interface, without naming the concrete
 * class in between. The remaining tests cover what those interfaces offer: a queue of pending
 * actions that is read and then acknowledged, a database call that keeps its values apart from its
 * text, and a holder that binds, creates and releases one model at a time.
 */
#include <gtest/gtest.h>

#include <memory>

#include "comm/IManagerObject.h"
#include "hardware/base/IBaseObject.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "railroad/tests/TestViews.h"
#include "template/viewobject/IViewObject.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testviews;

TEST(FacetsTest, OneObjectThroughAllFacets)
{
    std::unique_ptr<IWebObject> owner(new LampView());
    IWebObject* web = owner.get();
    // Each cast starts from the interface found before it, so this tests the step from sibling to
    // sibling. A null pointer casts to null, so after a failure all later ones are null too, and
    // the first failing assertion names the broken step.
    IBaseObject* base = dynamic_cast<IBaseObject*>(web);
    ITrackplanObject* plan = dynamic_cast<ITrackplanObject*>(base);
    IDatabaseObject* database = dynamic_cast<IDatabaseObject*>(plan);
    ITrainObject* train = dynamic_cast<ITrainObject*>(database);
    ASSERT_NE(base, nullptr);
    ASSERT_NE(plan, nullptr);
    ASSERT_NE(database, nullptr);
    ASSERT_NE(train, nullptr);
    LampView* lamp = dynamic_cast<LampView*>(train);
    ASSERT_EQ(lamp, owner.get());

    EXPECT_EQ(web->id(), train->id());
    EXPECT_EQ(base->getPar("name"), plan->getPar("name"));
    EXPECT_EQ(database->countPar(), web->countPar());
    base->activate();
    EXPECT_TRUE(web->getPar("active")->getP("value")->asBool());

    // The action is put in through one interface, read through a second, acknowledged through a
    // third and found gone through a fourth. A queue kept per interface would fail here.
    base->putNextAction(InternalNotification(INTERNAL_NOTIFICATION_ACTION_EMERGENCY_STOP, 4));
    EXPECT_TRUE(web->hasNotifications());
    EXPECT_EQ(plan->getNextAction().getIds(), std::vector<int>{4});
    train->setNextActionProcessed();
    EXPECT_FALSE(database->hasNotifications());

    EXPECT_EQ(plan->createViewObjectModel(), 0);
    EXPECT_TRUE(plan->hasViewObjectModel());
    EXPECT_EQ(lamp->deleteViewObjectModel(), 0);
}

TEST(FacetsTest, AnObjectBuiltInTheRailroadLibraryCastsThroughTheOtherLibrariesInterfaces)
{
    // The plug view is built by the railroad library's code; its facets are
    // declared by the messaging, hardware and template libraries.
    std::unique_ptr<IManagerObject> owner(new trackplan::PlugView());
    // A cast across library borders relies on both sides agreeing on the run-time type information
    // of the interface; where they do not, the result is null.
    IBaseObject* base = dynamic_cast<IBaseObject*>(owner.get());
    ASSERT_NE(base, nullptr);
    IViewObject* holder = dynamic_cast<IViewObject*>(base);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(dynamic_cast<IManagerObject*>(holder), owner.get());
    EXPECT_EQ(dynamic_cast<trackplan::PlugView*>(holder), dynamic_cast<trackplan::PlugView*>(owner.get()));
    EXPECT_EQ(base->type()->getP("value")->asInt(), OBJECT_TYPE_PLUG);
}

TEST(FacetsTest, PendingActionsAreCopiesTakenOldestFirst)
{
    Notifying queue;
    EXPECT_FALSE(queue.hasNotifications());
    // An empty queue still answers, with an undefined action that has no ids, and acknowledging on
    // it changes nothing.
    EXPECT_EQ(queue.getNextAction().getInId(), INTERNAL_NOTIFICATION_ACTION_UNDEFINED);
    EXPECT_TRUE(queue.getNextAction().getIds().empty());
    queue.setNextActionProcessed();
    EXPECT_FALSE(queue.hasNotifications());

    InternalNotification first(INTERNAL_NOTIFICATION_ACTION_ASK_DIGITAL_ADDRESS, 1);
    queue.putNextAction(first);
    // Changes the caller's object after it was queued. The queue took a copy, so ids {1} are
    // expected below and not {1, 99}.
    first.addId(99);
    queue.putNextAction(InternalNotification(INTERNAL_NOTIFICATION_ACTION_TRACKPLAN_CHANGED));
    queue.putNextAction(InternalNotification(INTERNAL_NOTIFICATION_ACTION_SETTING_CHANGED));
    EXPECT_EQ(queue.getNextAction().getIds(), std::vector<int>{1});
    const internal_notification_id_t order[] = {INTERNAL_NOTIFICATION_ACTION_ASK_DIGITAL_ADDRESS,
                                                INTERNAL_NOTIFICATION_ACTION_TRACKPLAN_CHANGED,
                                                INTERNAL_NOTIFICATION_ACTION_SETTING_CHANGED};
    for (internal_notification_id_t expected : order) {
        ASSERT_TRUE(queue.hasNotifications());
        EXPECT_EQ(queue.getNextAction().getInId(), expected);
        // Asked twice on purpose: reading leaves the action in place, and only
        // setNextActionProcessed moves on to the next.
        EXPECT_EQ(queue.getNextAction().getInId(), expected);
        queue.setNextActionProcessed();
    }
    EXPECT_FALSE(queue.hasNotifications());
}

TEST(FacetsTest, NewObjectCallBindsItsValues)
{
    NewObjectStatement none;
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.text(), "");
    EXPECT_STREQ(none.procedureName(), "");

    NewObjectStatement call(NewObjectStatement::PROCEDURE_NEW_TURNOUT);
    // Text with quotes and SQL in it must arrive unchanged as a value and never enter the call's
    // text. Numbers and truth values become text as well: 2.5 is "2.5" and true is "1".
    call.add("'); DROP TABLE turnouts; --").add(3).add(2.5).add(true);
    // The text has one placeholder more than there are values: four were added, five marks appear.
    EXPECT_EQ(call.text(), "newTurnout(?,?,?,?,?)");
    EXPECT_EQ(call.values(), (std::vector<std::string>{"'); DROP TABLE turnouts; --", "3", "2.5", "1"}));

    struct Case {
        NewObjectStatement::procedure_t procedure;
        const char* name;
    } names[] = {
        {NewObjectStatement::PROCEDURE_NEW_SIGNAL, "newSignal"},
        {NewObjectStatement::PROCEDURE_NEW_ACCESSORY, "newAccessory"},
        {NewObjectStatement::PROCEDURE_NEW_TRACKPLAN_ELEMENT, "newTrackplanElement"},
        {NewObjectStatement::PROCEDURE_NEW_TRACKPLAN_MICRO_ELEMENT, "newTrackplanMicroElement"},
        {NewObjectStatement::PROCEDURE_NEW_TRACK_MEASUREMENT, "newTrackMeasurement"},
        {NewObjectStatement::PROCEDURE_NEW_LAYER, "newLayer"},
        {NewObjectStatement::PROCEDURE_NEW_SENSOR, "newSensor"},
        {NewObjectStatement::PROCEDURE_NEW_POWERSUPPLY, "newPowersupply"},
        {NewObjectStatement::PROCEDURE_NEW_LOCOMOTIVE, "newLocomotive"},
        {NewObjectStatement::PROCEDURE_NEW_TRAIN, "newTrain"},
        {NewObjectStatement::PROCEDURE_NEW_PLUG, "newPlug"},
        {NewObjectStatement::PROCEDURE_NEW_CALIBRATION, "newCalibration"},
    };
    for (const Case& c : names) {
        NewObjectStatement statement(c.procedure);
        EXPECT_STREQ(statement.procedureName(), c.name);
        // With no value added, the one extra placeholder is all that remains.
        EXPECT_EQ(statement.text(), std::string(c.name) + "(?)");
    }
}

TEST(FacetsTest, HolderBindsCreatesAndReleasesItsModel)
{
    LampView lamp;
    EXPECT_FALSE(lamp.hasViewObjectModel());
    EXPECT_EQ(lamp.viewObjectModel(), nullptr);
    // Without a model, clearing and deleting both report -1.
    EXPECT_EQ(lamp.clearViewObjectModel(), -1);
    EXPECT_EQ(lamp.deleteViewObjectModel(), -1);

    // Creating a model also initialises it from the parameters, which is how address 9 turns up as
    // brightness 9.
    lamp.setParValue("digitalAddress", 9);
    EXPECT_EQ(lamp.createViewObjectModel(), 0);
    ASSERT_NE(lamp.viewObjectModel(), nullptr);
    EXPECT_EQ(lamp.viewObjectModel()->brightness, 9);
    // A second creation is refused while a model is bound, and the initialisation does not run
    // again, as the count of 1 shows.
    EXPECT_EQ(lamp.createViewObjectModel(), -1);
    EXPECT_EQ(lamp.initCalls, 1);
    EXPECT_EQ(lamp.deleteViewObjectModel(), 0);
    EXPECT_FALSE(lamp.hasViewObjectModel());

    Lamp first;
    Lamp second;
    // These lamps live on the stack, so they are released with clearViewObjectModel, which only
    // unbinds; deleteViewObjectModel would free memory that was never allocated.
    EXPECT_EQ(lamp.setViewObjectModel(&first), 0);
    // A bound model is not replaced; it has to be cleared before another can be set.
    EXPECT_EQ(lamp.setViewObjectModel(&second), -1);
    EXPECT_EQ(lamp.viewObjectModel(), &first);
    EXPECT_EQ(lamp.clearViewObjectModel(), 0);
    EXPECT_EQ(lamp.viewObjectModel(), nullptr);
    first.brightness = 3;
    EXPECT_EQ(first.brightness, 3);
}
