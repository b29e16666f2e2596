/*
 * Checks the base of all plan parts placed on a track: the track point type it derives from its
 * kind, the direction it is valid for, and its position. Most tests walk a table of cases with a
 * new element for each. The kinds and validities are held as ints there so that values outside the
 * enums can be tried too.
 */
#include <gtest/gtest.h>

#include "trackplan/microelements/MicroElement.h"
#include "trackplan/microelements/specifications/PreSign.h"
#include "trackplan/microelements/specifications/Sign2.h"
#include "trackplan/microelements/specifications/Sign3.h"

using namespace norvane::railroadcontrol::trackplan;

TEST(MicroElementTest, PlaceholderIsUnknownAndValidBothWays)
{
    // The default constructor gives a usable element of unknown kind, valid in both directions,
    // not one that counts for no walk.
    MicroElement placeholder;
    EXPECT_EQ(MICRO_ELEMENT_TYPE_UNKNOWN, placeholder.type());
    EXPECT_EQ(TRACK_POINT_TYPE_UNKNOWN, placeholder.trackPointType());
    EXPECT_EQ(TRACK_POINT_DIRECTIONAL_VALIDITY_BOTH, placeholder.directionalValidity());
}

TEST(MicroElementTest, TrackPointTypeFollowsTheKindAndUnknownKindsReadAsUnknown)
{
    struct Case {
        int kind;
        track_point_type_t trackPoint;
    };
    // The count itself is the first number past the known kinds, so it tests the upper edge; -3
    // and 1000 lie further out on either side.
    const Case cases[] = {
        {MICRO_ELEMENT_ISOLATOR, TRACK_POINT_TYPE_ISOLATOR},   {MICRO_ELEMENT_SIGNAL, TRACK_POINT_TYPE_SIGNAL},
        {MICRO_ELEMENT_POWER, TRACK_POINT_TYPE_OTHERS},        {MICRO_ELEMENT_ACCESSORY, TRACK_POINT_TYPE_OTHERS},
        {MICRO_ELEMENT_SIGN7, TRACK_POINT_TYPE_SIGNAL},        {MICRO_ELEMENT_SENSOR_REED, TRACK_POINT_TYPE_CONTACT},
        {MICRO_ELEMENT_SENSOR, TRACK_POINT_TYPE_CONTACT},      {MICRO_ELEMENT_TYPE_COUNT, TRACK_POINT_TYPE_UNKNOWN},
        {-3, TRACK_POINT_TYPE_UNKNOWN},                        {1000, TRACK_POINT_TYPE_UNKNOWN},
    };
    for (const Case& c : cases) {
        MicroElement element(static_cast<micro_element_type_t>(c.kind));
        EXPECT_EQ(c.trackPoint, element.trackPointType()) << c.kind;
    }
    // The table needs one entry for each kind. A kind added to the enum without an entry makes
    // this check fail.
    EXPECT_EQ(static_cast<size_t>(MICRO_ELEMENT_TYPE_COUNT), micro_element_track_point_translation.size());
}

TEST(MicroElementTest, InvertingSwapsOnlyOneWayValidities)
{
    struct Case {
        int before;
        int result;
        int after;
        const char* text;
    };
    // Forwards and backwards swap and return 0. The others return -1 and stay as they were, even
    // the 9, which is kept as it is and prints as an empty text.
    const Case cases[] = {
        {TRACK_POINT_DIRECTIONAL_VALIDITY_FORWARDS, 0, TRACK_POINT_DIRECTIONAL_VALIDITY_BACKWARDS, "FORWARDS"},
        {TRACK_POINT_DIRECTIONAL_VALIDITY_BACKWARDS, 0, TRACK_POINT_DIRECTIONAL_VALIDITY_FORWARDS, "BACKWARDS"},
        {TRACK_POINT_DIRECTIONAL_VALIDITY_BOTH, -1, TRACK_POINT_DIRECTIONAL_VALIDITY_BOTH, "BOTH"},
        {TRACK_POINT_DIRECTIONAL_VALIDITY_NONE, -1, TRACK_POINT_DIRECTIONAL_VALIDITY_NONE, "NONE"},
        {9, -1, 9, ""},
    };
    for (const Case& c : cases) {
        MicroElement element(MICRO_ELEMENT_SIGNAL);
        element.setDirectionalValidity(static_cast<track_point_directional_validity_t>(c.before));
        // Printed before inverting, since the expected text belongs to the first state.
        EXPECT_EQ(c.text, element.printDirectionalValidity());
        EXPECT_EQ(c.result, element.invertDirectionalValidity()) << c.before;
        EXPECT_EQ(c.after, static_cast<int>(element.directionalValidity())) << c.before;
    }
}

TEST(MicroElementTest, KeepsPlacementAndPrintsItAsTrackPoint)
{
    MicroElement element(MICRO_ELEMENT_ISOLATOR);
    element.setPosition(TrackplanPosition(4, 7, 1), TrackplanMicroPosition(0, -110, 0));
    EXPECT_EQ(TrackplanPosition(4, 7, 1), element.position());
    EXPECT_EQ(TrackplanMicroPosition(0, -110, 0), element.microPosition());
    // The printed type is the track point type, here 3 for TRACK_POINT_TYPE_ISOLATOR, and not the
    // kind of the micro element.
    EXPECT_EQ("pos:3D-Position: 4 7 1 mPos:3D-Position: 0 -110 0 type:3", element.print());
}

TEST(MicroElementTest, SignsCarryTheirOwnKinds)
{
    // Built directly, each sign class keeps its own kind, while its track point type is the one of
    // a signal.
    EXPECT_EQ(MICRO_ELEMENT_PRESIGN, PreSign().type());
    EXPECT_EQ(MICRO_ELEMENT_SIGN2, Sign2().type());
    EXPECT_EQ(MICRO_ELEMENT_SIGN3, Sign3().type());
    EXPECT_EQ(TRACK_POINT_TYPE_SIGNAL, Sign3().trackPointType());
}
