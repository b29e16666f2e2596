#include <gtest/gtest.h>

#include "testsupport/CapturedOutput.h"
#include "trackplan/elements/Element.h"
#include "trackplan/microelements/specifications/Isolator.h"
#include "trackplan/nets/RailnetPosition.h"
#include "trackplan/nets/TrackSegment.h"

using namespace norvane::railroadcontrol::trackplan;
using norvane::physics::Length;
using norvane::physics::LENGTH_UNIT_METER;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;

TEST(TrackSegmentTest, ElementLengthIsEstimatedFromTheElementCount)
{
    Element elements[3];
    TrackSegment segment(nullptr, nullptr);
    EXPECT_FALSE(segment.length().isValid());
    EXPECT_EQ(0.0, segment.length().getSi());

    double length = -1;
    std::string log = capturedOutput([&] { length = segment.elementLength(); });
    EXPECT_EQ(0.0, length);
    EXPECT_TRUE(contains(log, "TrackSegment sollte mindestens ein Element haben"));
    EXPECT_FALSE(segment.hasElementLength());

    segment.addElement(&elements[0]);
    EXPECT_EQ(1.0, segment.elementLength());
    segment.addElement(&elements[1]);
    segment.addElement(&elements[2]);
    EXPECT_EQ(2.0, segment.elementLength());
    EXPECT_EQ(2.0, segment.length().get(LENGTH_UNIT_METER));

    segment.clearElements();
    log = capturedOutput([&] { length = segment.elementLength(); });
    EXPECT_EQ(2.0, length) << "the last estimate stays";
}

TEST(TrackSegmentTest, ListsItsElementsAndRefusesNull)
{
    Element a, b;
    TrackSegment segment(nullptr, nullptr);
    segment.addElement(&a);
    EXPECT_EQ(&a, segment.getElement(0));
    EXPECT_EQ(nullptr, segment.getElement(-1));
    EXPECT_EQ(nullptr, segment.getElement(segment.elementsSize()));
    EXPECT_TRUE(segment.hasElement(&a));
    EXPECT_FALSE(segment.hasElement(&b));
    EXPECT_THROW(segment.addElement(nullptr), const char*);
    EXPECT_EQ(1, segment.elementsSize());
}

TEST(TrackSegmentTest, RunsFromStartToEndAndCanBeTurned)
{
    Isolator start, end;
    start.setPosition(TrackplanPosition(1, 0, 0), TrackplanMicroPosition());
    end.setPosition(TrackplanPosition(2, 0, 0), TrackplanMicroPosition());
    TrackSegment segment(&start, &end);
    EXPECT_EQ(&end, segment.getNextTrackPoint(TRACKPLAN_DIRECTION_FORWARD));
    EXPECT_EQ(&start, segment.getNextTrackPoint(TRACKPLAN_DIRECTION_INVERSE));
    EXPECT_EQ(&start, segment.getNextTrackPoint(TRACKPLAN_DIRECTION_UNDEFINED));
    const TrackplanDirection forward(TRACKPLAN_DIRECTION_FORWARD);
    EXPECT_EQ(&end, segment.getNextTrackPoint(&forward));
    EXPECT_EQ("Start: " + start.print() + "; End: " + end.print(), segment.print());

    segment.invert();
    EXPECT_EQ(&start, segment.getNextTrackPoint(TRACKPLAN_DIRECTION_FORWARD));

    EXPECT_EQ("TrackSegment incomplete: Start: " + start.print() + "; End: nullptr",
              TrackSegment(&start, nullptr).print());
    EXPECT_EQ("TrackSegment incomplete: Start: nullptr; End: " + end.print(), TrackSegment(nullptr, &end).print());
    EXPECT_EQ("TrackSegment incomplete: Start and End: nullptr", TrackSegment(nullptr, nullptr).print());
}

TEST(RailnetPositionTest, ValidWithTrackAndSegmentAndEqualMemberWise)
{
    TrackSegment segment(nullptr, nullptr);
    Track* track = reinterpret_cast<Track*>(&segment);
    const Length zero(0.0, LENGTH_UNIT_METER);

    EXPECT_TRUE(RailnetPosition() == RailnetPosition());
    EXPECT_FALSE(RailnetPosition().valid());
    EXPECT_FALSE(RailnetPosition(track, nullptr, zero).valid());
    EXPECT_TRUE(RailnetPosition(track, &segment, zero).valid());
    EXPECT_TRUE(RailnetPosition(track, &segment, zero) == RailnetPosition(track, &segment, zero));
    EXPECT_FALSE(RailnetPosition(track, &segment, zero) == RailnetPosition(nullptr, &segment, zero));
    EXPECT_TRUE(TrackPosition(&segment, zero).valid());
    EXPECT_FALSE(TrackPosition().valid());
}
