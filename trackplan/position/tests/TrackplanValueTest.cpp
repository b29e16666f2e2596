#include <gtest/gtest.h>

#include <cmath>

#include "trackplan/position/TrackplanDirection.h"
#include "trackplan/position/TrackplanDistance.h"
#include "trackplan/position/TrackplanRotation.h"

using namespace norvane::railroadcontrol::trackplan;

TEST(TrackplanDirectionTest, InverseAndPrintCoverEveryValue)
{
    struct Case {
        int value;
        trackplan_direction_t inverse;
        const char* text;
    };
    const Case cases[] = {
        {TRACKPLAN_DIRECTION_UNDEFINED, TRACKPLAN_DIRECTION_UNDEFINED, "UNDEFINED"},
        {TRACKPLAN_DIRECTION_FORWARD, TRACKPLAN_DIRECTION_INVERSE, "FORWARD"},
        {TRACKPLAN_DIRECTION_INVERSE, TRACKPLAN_DIRECTION_FORWARD, "INVERSE"},
        {5, TRACKPLAN_DIRECTION_UNDEFINED, "UNDEFINED"},
    };
    for (const Case& c : cases) {
        const TrackplanDirection direction(static_cast<trackplan_direction_t>(c.value));
        EXPECT_EQ(c.inverse, direction.inverse().get()) << c.value;
        EXPECT_EQ(c.value, static_cast<int>(direction.get())) << "inverse() changed the object";
        EXPECT_EQ(c.text, direction.print()) << c.value;
    }
}

TEST(TrackplanDistanceTest, RefusesNegativeAndNaNAndKeepsTheOldValue)
{
    TrackplanDistance distance;
    EXPECT_EQ(-1.0, distance.get());
    EXPECT_EQ(0, distance.set(0.0));
    EXPECT_EQ(0, distance.set(2.5));
    EXPECT_EQ(-1, distance.set(-0.5));
    EXPECT_EQ(-1, distance.set(std::nan("")));
    EXPECT_EQ(2.5, distance.get());
    EXPECT_TRUE(TrackplanDistance() < distance);
}

TEST(TrackplanRotationTest, KeepsTheAngleAsGiven)
{
    EXPECT_EQ(400.0, TrackplanRotation(400.0).get());
    EXPECT_EQ(-90.0, TrackplanRotation(-90.0).get());
    EXPECT_EQ(0.0, TrackplanRotation().get());
}
