/*
 * Checks an intersection on its own, without building a net: its contact type, its place and text,
 * its link to a track, and the crossing of its element to the opposite contact point. The tests
 * work with null pointers, hand-made elements and made-up track addresses, so they need no
 * analysed plan. The crossing test takes a real turnout geometry from the standard models and a
 * fake item model for the current state, and reads failures from the captured log.
 */
#include <gtest/gtest.h>

#include "testsupport/CapturedOutput.h"
#include "trackplan/elements/Element.h"
#include "trackplan/nets/Intersection.h"
#include "trackplan/tests/support/FakeItemModel.h"
#include "trackplan/tests/support/StandardElementTypes.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::trackplan;
using namespace norvane::railroadcontrol::trackplan::testsupport;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;

namespace {
// Gives two distinct addresses for n = 0 and n = 1. No Track lives there, so the pointers may be
// stored and compared but not dereferenced.
Track* fakeTrack(int n)
{
    static char storage[2];
    return reinterpret_cast<Track*>(&storage[n]);
}
} // namespace

// The result tells what became of the request: 0 when the type was taken over, 1 when it was set
// already, -1 when the opposite type is set, -2 for a value that is no contact type. After -1 and
// -2 the old type stays. Going back to undefined is accepted with 0, which frees the intersection
// for either type.
TEST(IntersectionTest, ContactTypeIsSetOnceAndOppositeSettingsAreRefused)
{
    struct Case {
        contact_type_t before;
        // Held as int so that the table can also carry 7, which is none of the named types.
        int requested;
        int result;
        contact_type_t after;
    };
    const Case cases[] = {
        {CONTACT_POINT_UNDEFINED, CONTACT_POINT_INPOINT, 0, CONTACT_POINT_INPOINT},
        {CONTACT_POINT_INPOINT, CONTACT_POINT_INPOINT, 1, CONTACT_POINT_INPOINT},
        {CONTACT_POINT_INPOINT, CONTACT_POINT_OUTPOINT, -1, CONTACT_POINT_INPOINT},
        {CONTACT_POINT_OUTPOINT, CONTACT_POINT_OUTPOINT, 1, CONTACT_POINT_OUTPOINT},
        {CONTACT_POINT_OUTPOINT, CONTACT_POINT_INPOINT, -1, CONTACT_POINT_OUTPOINT},
        {CONTACT_POINT_OUTPOINT, CONTACT_POINT_UNDEFINED, 0, CONTACT_POINT_UNDEFINED},
        {CONTACT_POINT_INPOINT, 7, -2, CONTACT_POINT_INPOINT},
    };
    for (const Case& c : cases) {
        Intersection intersection(nullptr, nullptr);
        intersection.setType(c.before);
        EXPECT_EQ(c.result, intersection.setType(static_cast<contact_type_t>(c.requested))) << c.requested;
        EXPECT_EQ(c.after, intersection.getType());
        EXPECT_EQ(c.after == CONTACT_POINT_INPOINT, intersection.isInpoint());
        EXPECT_EQ(c.after == CONTACT_POINT_OUTPOINT, intersection.isOutpoint());
        EXPECT_EQ(c.after != CONTACT_POINT_UNDEFINED, intersection.isDefined());
    }
    EXPECT_EQ(CONTACT_POINT_OUTPOINT, Intersection::invertContactType(CONTACT_POINT_INPOINT));
    EXPECT_EQ(CONTACT_POINT_INPOINT, Intersection::invertContactType(CONTACT_POINT_OUTPOINT));
    EXPECT_EQ(CONTACT_POINT_UNDEFINED, Intersection::invertContactType(CONTACT_POINT_UNDEFINED));
}

TEST(IntersectionTest, TakesPlaceAndTextFromElementAndContactPoint)
{
    Intersection bare(nullptr, nullptr);
    EXPECT_EQ(TrackplanPosition(), bare.position());
    EXPECT_EQ(TrackplanMicroPosition(0, 0, 0), bare.microPosition());
    EXPECT_EQ(TRACK_POINT_TYPE_INTERSECTION, bare.trackPointType());
    EXPECT_EQ(TRACK_POINT_DIRECTIONAL_VALIDITY_BOTH, bare.directionalValidity());

    Element element;
    element.setPosition(TrackplanPosition(4, 7, 0));
    ContactPoint cp(TrackplanMicroPosition(0, 120, 0));
    Intersection intersection(&element, &cp);
    EXPECT_EQ(TrackplanPosition(4, 7, 0), intersection.position());
    EXPECT_EQ(TrackplanMicroPosition(0, 120, 0), intersection.microPosition());
    EXPECT_EQ("el:3D-Position: 4 7 0 cp:3D-Position: 0 120 0", intersection.print());
}

// A null track or a null contact point is refused with -1. A second valid connect is no error: it
// replaces the track, so fakeTrack(1) is found at the end although fakeTrack(0) came first.
TEST(IntersectionTest, ConnectsToTheLastTrackGiven)
{
    ContactPoint cp;
    Intersection intersection(nullptr, nullptr);
    EXPECT_EQ(-1, intersection.connect(nullptr));
    EXPECT_EQ(nullptr, intersection.getConnectedTrack());
    EXPECT_EQ(0, intersection.connect(fakeTrack(0)));
    EXPECT_EQ(-1, intersection.connect(nullptr, fakeTrack(1)));
    EXPECT_EQ(-1, intersection.connect(&cp, nullptr));
    EXPECT_EQ(0, intersection.connect(&cp, fakeTrack(1)));
    EXPECT_EQ(fakeTrack(1), intersection.getConnectedTrack());
}

TEST(IntersectionTest, CrossesItsElementAndNamesWhatIsMissing)
{
    StandardGeoModels geoModels;
    Element turnout;
    turnout.setGeoModel(geoModels.get(TRACKPLAN_ELEMENT_TYPE_2WAYLEFT));
    FakeItemModel state(STATE_STRAIGHT);
    turnout.setItemModel(&state);
    ContactPoint* top = turnout.geoModel()->getContactPoint(TrackplanMicroPosition(0, 120, 0));
    ContactPoint* left = turnout.geoModel()->getContactPoint(TrackplanMicroPosition(-120, 120, 0));

    // A start value that shows whether cross() wrote to it. Straight through, from (0, 120) to (0,
    // -120), the turnout already lies right and -7 remains. From the branch at (-120, 120) it
    // would have to be switched, so STATE_LEFT is written.
    int needed = -7;
    ContactPoint* out = Intersection(&turnout, top).cross(&needed);
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(TrackplanMicroPosition(0, -120, 0), out->position);
    EXPECT_EQ(-7, needed);

    out = Intersection(&turnout, left).cross(&needed);
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(STATE_LEFT, needed);

    ContactPoint stray(TrackplanMicroPosition(120, 0, 0));
    struct Case {
        Element* element;
        ContactPoint* cp;
        const char* log;
    };
    const Case cases[] = {
        {nullptr, top, "no element!!!"},
        {&turnout, nullptr, "no contactPoint!!!"},
        {&turnout, &stray, "no opposite contact point found!"},
    };
    for (const Case& c : cases) {
        Intersection intersection(c.element, c.cp);
        // Starts as a valid pointer, so the null expected below can only come from cross().
        ContactPoint* result = top;
        const std::string log = capturedOutput([&] { result = intersection.cross(nullptr); });
        EXPECT_EQ(nullptr, result);
        EXPECT_TRUE(contains(log, c.log)) << log;
    }
}
