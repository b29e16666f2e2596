/*
 * Checks how an element relates points of the plan to its own unrotated geometry, how it crosses
 * from one contact point to another, and how it binds isolators and sensors to contact points.
 * Plan points are turned by the rotation and snapped to one of nine places before they are looked
 * up. The y axis of the geometry points up, that of micro elements down, so a positive y of an
 * isolator belongs to BOTTOM. Geometries, item models and micro elements are handed over as raw
 * pointers and stay with the tests.
 */
#include <gtest/gtest.h>

#include "testsupport/CapturedOutput.h"
#include "trackplan/elements/Element.h"
#include "trackplan/microelements/specifications/Isolator.h"
#include "trackplan/tests/support/FakeItemModel.h"
#include "trackplan/tests/support/StandardElementTypes.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::trackplan;
using namespace norvane::railroadcontrol::trackplan::testsupport;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;

namespace {

const TrackplanMicroPosition BOTTOM(0, -120, 0);
const TrackplanMicroPosition TOP(0, 120, 0);
const TrackplanMicroPosition TOP_LEFT(-120, 120, 0);
const TrackplanMicroPosition RIGHT(120, 0, 0);

// Stands in for a real signal: the base class drops the block it is told, this one keeps the
// pointer for the test to read.
class RecordingSignal : public MicroElement {
public:
    RecordingSignal() : MicroElement(MICRO_ELEMENT_SIGNAL), block(nullptr) {}
    void setMyBlock(norvane::Observable* b) override
    {
        block = b;
    }
    norvane::Observable* block;
};

class ElementTest : public ::testing::Test {
protected:
    // Reconfigures and returns the one shared element, so a pointer from an earlier call shows the
    // later type and rotation as well.
    Element* element(trackplan_element_type_t type, double rotation)
    {
        element_.setGeoModel(geoModels_.get(type));
        element_.setRotation(TrackplanRotation(rotation));
        return &element_;
    }

    // The cell stays the default one; just the place within the cell matters for the binding. The
    // caller owns the isolator.
    std::unique_ptr<Isolator> isolatorAt(long x, long yDownwards)
    {
        std::unique_ptr<Isolator> isolator(new Isolator());
        isolator->setPosition(TrackplanPosition(), TrackplanMicroPosition(x, yDownwards, 0));
        return isolator;
    }

    // Declared before element_ so that it is destroyed after it; the element points at these
    // geometries.
    StandardGeoModels geoModels_;
    Element element_;
};

} // namespace

// At 45 degrees (85, -85) turns to about (120.2, 0) and snaps to (120, 0). At 90 degrees (120, 0)
// turns to (0, 120). Snapping is not to the nearest place: x = 3 already counts as the right side
// and gives 120, while y = -200 is pulled in to -120. z passes through untouched, as it names the
// layer.
TEST_F(ElementTest, PlanPointsSnapToTheNineCellPlaces)
{
    struct Case {
        double rotation;
        TrackplanMicroPosition plan;
        TrackplanMicroPosition local;
    };
    const Case cases[] = {
        {45, TrackplanMicroPosition(85, -85, 0), TrackplanMicroPosition(120, 0, 0)},
        {0, TrackplanMicroPosition(-85, 85, 0), TrackplanMicroPosition(-120, 120, 0)},
        {0, TrackplanMicroPosition(3, -200, 0), TrackplanMicroPosition(120, -120, 0)},
        {0, TrackplanMicroPosition(0, 0, 2), TrackplanMicroPosition(0, 0, 2)},
        {90, TrackplanMicroPosition(120, 0, 0), TrackplanMicroPosition(0, 120, 0)},
        {270, TrackplanMicroPosition(120, 120, 0), TrackplanMicroPosition(120, -120, 0)},
    };
    for (const Case& c : cases) {
        element_.setRotation(TrackplanRotation(c.rotation));
        EXPECT_EQ(c.local, element_.translateToLocalCoordinates(c.plan)) << c.rotation << " " << c.plan.print();
    }
}

TEST_F(ElementTest, FindsContactPointsFromThePlanWhateverItsRotation)
{
    // RIGHT on the plan is TOP in the geometry once the element is turned by 90 degrees; the
    // returned contact point holds the local position, not the plan position.
    EXPECT_EQ(TOP, element(TRACKPLAN_ELEMENT_TYPE_STRAIGHT, 90)->getContactPoint(RIGHT)->position);
    EXPECT_EQ(TOP, element(TRACKPLAN_ELEMENT_TYPE_STRAIGHT, 45)
                       ->getContactPoint(TrackplanMicroPosition(85, 85, 0))
                       ->position);
    // Unrotated, a straight has nothing on its right side. That yields null, as does the element
    // below that was given no geometry.
    EXPECT_EQ(nullptr, element(TRACKPLAN_ELEMENT_TYPE_STRAIGHT, 0)->getContactPoint(RIGHT));

    Element bare;
    EXPECT_EQ(nullptr, bare.getContactPoint(TOP));
}

// With the turnout in state 1 the way from BOTTOM leads to TOP_LEFT. From TOP no line has state 1,
// so the line of state 3 is used and 3 is reported as the state the turnout would have to take.
// Without an item model the first fitting line is taken and no state is reported. If no line
// touches the point, the result is null and a log line is written.
TEST_F(ElementTest, CrossesByTheTurnoutStateAndReportsTheStateItWouldNeed)
{
    GeoModel turnout;
    turnout.addConnection(BOTTOM, TOP, 3);
    turnout.addConnection(BOTTOM, TOP_LEFT, 1);
    element_.setGeoModel(&turnout);
    ContactPoint bottom(BOTTOM), top(TOP), right(RIGHT);

    struct Case {
        bool withTurnout;
        const ContactPoint* in;
        const TrackplanMicroPosition* out;
        int needed;
    };
    const Case cases[] = {
        {true, &bottom, &TOP_LEFT, -7}, {true, &top, &BOTTOM, 3},          {true, &right, nullptr, -7},
        {false, &bottom, &TOP, -7},     {false, &right, nullptr, -7},
    };
    FakeItemModel state(1);
    for (const Case& c : cases) {
        element_.setItemModel(c.withTurnout ? &state : nullptr);
        // -7 is used by none of the lines, so finding it afterwards proves that cross() did not
        // write to the variable.
        int needed = -7;
        ContactPoint* out = nullptr;
        const std::string log = capturedOutput([&] { out = element_.cross(c.in, &needed); });
        if (c.out == nullptr) {
            EXPECT_EQ(nullptr, out);
            EXPECT_TRUE(contains(log, "Could not cross element"));
        } else {
            ASSERT_NE(nullptr, out);
            EXPECT_EQ(*c.out, out->position);
        }
        EXPECT_EQ(c.needed, needed);
    }
}

// An isolator at (0, -110) lies at y = 110 in geometry terms and binds to TOP. Turned by 90
// degrees, (110, 0) leads to TOP too. Where no contact point lies in that direction, as for (0, 0)
// or (110, 0), a straight still binds to BOTTOM, but a three-way leaves the isolator unbound and
// logs it.
TEST_F(ElementTest, BindsIsolatorsToTheContactPointOfTheirDirection)
{
    struct Case {
        trackplan_element_type_t type;
        double rotation;
        long x;
        long yDownwards;
        bool bound;
        // Read just for bound cases; in the last two rows it is a filler.
        TrackplanMicroPosition local;
    };
    const Case cases[] = {
        {TRACKPLAN_ELEMENT_TYPE_STRAIGHT, 0, 0, -110, true, TOP},
        {TRACKPLAN_ELEMENT_TYPE_STRAIGHT, 0, 0, 110, true, BOTTOM},
        {TRACKPLAN_ELEMENT_TYPE_STRAIGHT, 90, 110, 0, true, TOP},
        {TRACKPLAN_ELEMENT_TYPE_STRAIGHT, 0, 0, 0, true, BOTTOM},
        {TRACKPLAN_ELEMENT_TYPE_STRAIGHT, 0, 110, 0, true, BOTTOM},
        {TRACKPLAN_ELEMENT_TYPE_3WAY, 0, -100, -100, true, TOP_LEFT},
        {TRACKPLAN_ELEMENT_TYPE_3WAY, 0, 0, 0, false, BOTTOM},
        {TRACKPLAN_ELEMENT_TYPE_3WAY, 0, 110, 0, false, BOTTOM},
    };
    for (const Case& c : cases) {
        Element target;
        target.setGeoModel(geoModels_.get(c.type));
        target.setRotation(TrackplanRotation(c.rotation));
        const auto isolator = isolatorAt(c.x, c.yDownwards);
        int result = -7;
        const std::string log = capturedOutput([&] { result = target.addMicroElement(isolator.get()); });
        // Success means that the micro element was taken in, not that it was bound: an unbound
        // isolator is still a member.
        EXPECT_EQ(0, result);
        EXPECT_TRUE(target.hasMicroElement(isolator.get()));
        EXPECT_EQ(c.bound, target.hasIsolators()) << c.x << "," << c.yDownwards;
        if (c.bound) {
            // The cast gives the pair the pointer type that getIsolator() returns; pairs of
            // different types would not compare.
            EXPECT_EQ(std::make_pair(true, static_cast<MicroElement*>(isolator.get())), target.getIsolator(c.local))
                << c.x << "," << c.yDownwards;
        } else {
            EXPECT_TRUE(contains(log, "kann die Isolatorposition nicht zuweisen"));
        }
    }
}

// -110 and -100 both lead to TOP, and a contact point holds one isolator. The one added last wins,
// yet the first stays a member. Adding the first again is refused with -1 and does not win the
// binding back.
TEST_F(ElementTest, ALaterIsolatorAtTheSameContactPointTakesTheBinding)
{
    element(TRACKPLAN_ELEMENT_TYPE_STRAIGHT, 0);
    const auto first = isolatorAt(0, -110);
    const auto second = isolatorAt(0, -100);
    EXPECT_EQ(0, element_.addMicroElement(first.get()));
    EXPECT_EQ(0, element_.addMicroElement(second.get()));
    EXPECT_EQ(-1, element_.addMicroElement(first.get()));
    EXPECT_EQ(std::make_pair(true, static_cast<MicroElement*>(second.get())), element_.getIsolator(TOP));
    EXPECT_TRUE(element_.hasMicroElement(first.get()));
    EXPECT_EQ(std::make_pair(false, static_cast<MicroElement*>(nullptr)), element_.getIsolator(BOTTOM));
}

TEST_F(ElementTest, SensorSwitchesBindApartFromIsolators)
{
    element(TRACKPLAN_ELEMENT_TYPE_STRAIGHT, 0);
    // The kind passed to the constructor decides the binding, not the class: this Isolator object
    // counts as a sensor.
    Isolator sensor(MICRO_ELEMENT_SENSOR);
    sensor.setPosition(TrackplanPosition(2, 3, 0), TrackplanMicroPosition(0, 110, 0));
    const std::string log = capturedOutput([&] { element_.addMicroElement(&sensor); });
    EXPECT_TRUE(contains(log, "adding Sensor at pos:3D-Position: 2 3 0")) << log;
    EXPECT_TRUE(element_.hasSensors());
    EXPECT_FALSE(element_.hasIsolators());
    EXPECT_EQ(std::make_pair(true, static_cast<MicroElement*>(&sensor)), element_.getSensor(BOTTOM));
}

TEST_F(ElementTest, BindingsLeaveWithTheirMicroElements)
{
    element(TRACKPLAN_ELEMENT_TYPE_STRAIGHT, 0);
    auto isolator = isolatorAt(0, -110);
    Isolator sensor(MICRO_ELEMENT_SENSOR);
    sensor.setPosition(TrackplanPosition(), TrackplanMicroPosition(0, 110, 0));
    element_.addMicroElement(isolator.get());
    element_.addMicroElement(&sensor);

    // The binding must go together with the membership, before the isolator is destroyed below.
    // Otherwise getIsolator() would hand out a dangling pointer.
    element_.removeMicroElement(isolator.get());
    EXPECT_FALSE(element_.hasMicroElement(isolator.get()));
    EXPECT_FALSE(element_.hasIsolators());
    EXPECT_FALSE(element_.getIsolator(TOP).first);
    isolator.reset();

    // Empties list and bindings but must not delete: the sensor lives on the stack of this test.
    element_.clearMicroElements();
    EXPECT_FALSE(element_.hasMicroElement(&sensor));
    EXPECT_FALSE(element_.hasSensors());
    EXPECT_FALSE(element_.getSensor(BOTTOM).first);
}

TEST_F(ElementTest, ReplacingTheGeometryLeavesTheOldOneToItsOwner)
{
    GeoModel shared;
    shared.addConnection(BOTTOM, TOP, 0);
    element_.setGeoModel(&shared);
    element_.setGeoModel(geoModels_.get(TRACKPLAN_ELEMENT_TYPE_CURVE90));
    // Setting the geometry already in use is harmless and keeps it.
    element_.setGeoModel(geoModels_.get(TRACKPLAN_ELEMENT_TYPE_CURVE90));
    EXPECT_EQ(geoModels_.get(TRACKPLAN_ELEMENT_TYPE_CURVE90), element_.geoModel());
    EXPECT_EQ(1u, shared.connectionLines().size()) << "still alive and whole";
}

TEST_F(ElementTest, InvertsAndInformsOnlyTheMicroElementsAsked)
{
    RecordingSignal signal;
    signal.setDirectionalValidity(TRACK_POINT_DIRECTIONAL_VALIDITY_FORWARDS);
    MicroElement presign(MICRO_ELEMENT_PRESIGN);
    presign.setDirectionalValidity(TRACK_POINT_DIRECTIONAL_VALIDITY_FORWARDS);
    element_.addMicroElement(&signal);
    element_.addMicroElement(&presign);

    // A kind selects which micro elements are turned, so the presign keeps its direction here.
    element_.invertMicroElementsDirection(MICRO_ELEMENT_SIGNAL);
    EXPECT_EQ(TRACK_POINT_DIRECTIONAL_VALIDITY_BACKWARDS, signal.directionalValidity());
    EXPECT_EQ(TRACK_POINT_DIRECTIONAL_VALIDITY_FORWARDS, presign.directionalValidity());

    // MICRO_ELEMENT_TYPE_UNKNOWN stands for all kinds. The signal is turned a second time and is
    // back at FORWARDS, the presign is turned for the first time.
    element_.invertMicroElementsDirection(MICRO_ELEMENT_TYPE_UNKNOWN);
    EXPECT_EQ(TRACK_POINT_DIRECTIONAL_VALIDITY_FORWARDS, signal.directionalValidity());
    EXPECT_EQ(TRACK_POINT_DIRECTIONAL_VALIDITY_BACKWARDS, presign.directionalValidity());

    Element blockOwner;
    // An element is observable and can therefore play the part of the block; just the identity of
    // the pointer is tested.
    element_.registerBlockAtSignals(&blockOwner);
    EXPECT_EQ(&blockOwner, signal.block);
}
