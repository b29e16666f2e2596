/*
 * Checks how a Track lists, searches and measures its chain of points, and how it derives a
 * direction from an intersection or a block. The fixture sets both end intersections and then
 * joins the points with heap-allocated segments, which the Track deletes while they are still in
 * its graph. Error cases are read through the captured log, since several of them report only a
 * line of text and an empty or undefined result. The last two tests need no chain: they work on
 * cell offsets and on the plain element list.
 */
#include <gtest/gtest.h>

#include "testsupport/CapturedOutput.h"
#include "trackplan/abstractelements/Block.h"
#include "trackplan/elements/Element.h"
#include "trackplan/microelements/specifications/Isolator.h"
#include "trackplan/nets/railnet/track/Track.h"

using namespace norvane::railroadcontrol::trackplan;
using norvane::physics::Length;
using norvane::physics::LENGTH_UNIT_METER;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;

namespace {

// UNDEFINED is neither forward nor inverse, so it exercises the fallback branch of the methods
// that take a direction.
const TrackplanDirection FORWARD(TRACKPLAN_DIRECTION_FORWARD);
const TrackplanDirection INVERSE(TRACKPLAN_DIRECTION_INVERSE);
const TrackplanDirection UNDEFINED(TRACKPLAN_DIRECTION_UNDEFINED);

// A track A -> points... -> E over elements in cells (0..n, 0, 0); segment i
// covers counts[i] elements.
class TrackTest : public ::testing::Test {
protected:
    // The ends lie in cells x = 0 and x = 9, leaving cells between them free for isolators. The
    // contact points differ in the sign of y, so a comparison by position can tell them apart.
    TrackTest() : cpA(TrackplanMicroPosition(0, 120, 0)), cpE(TrackplanMicroPosition(0, -120, 0))
    {
        elementA.setPosition(TrackplanPosition(0, 0, 0));
        elementE.setPosition(TrackplanPosition(9, 0, 0));
    }

    // Sets both ends first, then links start, inner points and end pairwise: n inner points give n
    // + 1 segments. Inner points reach the track only as segment vertices, without a separate
    // add(). The segments belong to the track afterwards, so a test must not delete them.
    void build(Track& track, Intersection* start, const std::vector<TrackPoint*>& inner, Intersection* end,
               const std::vector<int>& counts)
    {
        track.setIntersection(start, EDGE_POINT_START);
        track.setIntersection(end, EDGE_POINT_END);
        std::vector<TrackPoint*> chain{start};
        chain.insert(chain.end(), inner.begin(), inner.end());
        chain.push_back(end);
        for (size_t i = 0; i + 1 < chain.size(); ++i) {
            TrackSegment* segment = new TrackSegment(chain[i], chain[i + 1]);
            // A segment without an entry in counts gets one element, so an empty counts list gives
            // one element per segment. The same filler is added repeatedly because only the number
            // of elements matters.
            for (int k = 0; k < (i < counts.size() ? counts[i] : 1); ++k) {
                segment->addElement(&filler);
            }
            track.add(segment);
        }
    }

    // If no segment leaves the point in this direction, the position carries a null segment, which
    // getNext() answers with null.
    TrackPosition at(Track& track, TrackPoint* from, const TrackplanDirection& dir)
    {
        return TrackPosition(track.getSegment(from, dir), Length(0.0, LENGTH_UNIT_METER));
    }

    // The intersections and segments made in the test bodies point at these members, which outlive
    // them as part of the fixture.
    Element elementA, elementE, filler;
    ContactPoint cpA, cpE;
};

} // namespace

TEST_F(TrackTest, ListsItsPointsInWalkingOrderAndFindsTheNextOfAType)
{
    Intersection a(&elementA, &cpA), e(&elementE, &cpE);
    Isolator i1;
    MicroElement s1(MICRO_ELEMENT_SIGNAL);
    Track track;
    // Segment a-i1 gets 3 elements, i1-s1 gets 1 and s1-e gets 2. The element sum at the end of
    // this test relies on these numbers.
    build(track, &a, {&i1, &s1}, &e, {3, 1, 2});

    EXPECT_EQ(std::vector<TrackPoint*>({&a, &i1, &s1, &e}), track.getTrackPointList(FORWARD));
    EXPECT_EQ(std::vector<TrackPoint*>({&e, &s1, &i1, &a}), track.getTrackPointList(INVERSE));

    const TrackPosition fromI1 = at(track, &i1, FORWARD);
    EXPECT_EQ(&s1, track.getNext(TRACK_POINT_TYPE_SIGNAL, fromI1, FORWARD, nullptr));
    // The walk steps on before it compares types, so i1, where it starts, is not a hit, and no
    // second isolator follows.
    EXPECT_EQ(nullptr, track.getNext(TRACK_POINT_TYPE_ISOLATOR, fromI1, FORWARD, nullptr));
    EXPECT_EQ(&e, track.getNext(TRACK_POINT_TYPE_INTERSECTION, fromI1, FORWARD, nullptr));

    const TrackPosition segmentAI1 = at(track, &a, FORWARD);
    // An INVERSE walk starts from the end vertex of the segment, here i1, and its first step
    // reaches a. Nothing lies beyond a, so the search for a signal runs off the list.
    EXPECT_EQ(&a, track.getNext(TRACK_POINT_TYPE_INTERSECTION, segmentAI1, INVERSE, nullptr));
    EXPECT_EQ(nullptr, track.getNext(TRACK_POINT_TYPE_SIGNAL, segmentAI1, INVERSE, nullptr));
    // With an undefined direction there is no step at all: only the start vertex of the segment is
    // compared with the wanted type.
    EXPECT_EQ(&a, track.getNext(TRACK_POINT_TYPE_INTERSECTION, segmentAI1, UNDEFINED, nullptr));

    int elements = 0;
    // The sum is added onto the passed variable, so it has to start at 0.
    EXPECT_EQ(&e, track.getNext(TRACK_POINT_TYPE_INTERSECTION, segmentAI1, FORWARD, &elements));
    EXPECT_EQ(3, elements) << "2 + 0 + 1: neighbouring segments share an element";
}

TEST_F(TrackTest, LoopTrackListsItsPointFirstAndLast)
{
    Intersection l(&elementA, &cpA);
    MicroElement p(MICRO_ELEMENT_SIGNAL);
    Track track;
    // The same intersection closes both ends, so it occupies the first and the last place of the
    // list.
    build(track, &l, {&p}, &l, {});
    EXPECT_EQ(std::vector<TrackPoint*>({&l, &p, &l}), track.getTrackPointList(FORWARD));

    // An INVERSE walk from the segment p -> L begins at the end of the list.
    const TrackPosition last(track.getSegment(&l, INVERSE), Length(0.0, LENGTH_UNIT_METER));
    // The list is L, p, L. Starting at index 2 the first step reaches p; starting at index 0 the
    // walk would stop at once with null.
    EXPECT_EQ(&p, track.getNext(TRACK_POINT_TYPE_SIGNAL, last, INVERSE, nullptr));
}

TEST_F(TrackTest, BrokenChainsGiveEmptyListsWithALogLine)
{
    Intersection a(&elementA, &cpA), e(&elementE, &cpE);
    Isolator i1;
    Track track;
    track.setIntersection(&a, EDGE_POINT_START);
    track.setIntersection(&e, EDGE_POINT_END);
    // Both ends are known but no segment exists, so no chain can be formed. The caller gets an
    // empty list, and only the log line tells the reason.
    std::string log = capturedOutput([&] { EXPECT_TRUE(track.getTrackPointList(FORWARD).empty()); });
    EXPECT_TRUE(contains(log, "trackpoint is not in the list of trackpoints, the list is corrupt"));

    TrackSegment* first = new TrackSegment(&a, &i1);
    track.add(first);
    // The chain now leads from a to i1 and stops there without reaching e, which gives a different
    // message. The second read also shows that adding a segment takes effect after an earlier
    // query.
    log = capturedOutput([&] { EXPECT_TRUE(track.getTrackPointList(FORWARD).empty()); });
    EXPECT_TRUE(contains(log, "no adjacent vertex found, the list is corrupt"));
}

TEST_F(TrackTest, WalksSeeEveryChangeOfTheTrack)
{
    // Grown point by point as the net builder grows a track, read after
    // every step, then cut and cleared.
    Intersection a(&elementA, &cpA), e(&elementE, &cpE);
    Isolator i1;
    MicroElement s1(MICRO_ELEMENT_SIGNAL);
    Track track;
    track.setIntersection(&a, EDGE_POINT_START);
    track.add(&a);
    EXPECT_TRUE(track.hasTrackPoint(&a));
    EXPECT_FALSE(track.hasTrackPoint(&i1));
    // The point is in the graph, but no segment leaves it yet.
    EXPECT_EQ(nullptr, track.getSegment(&a, FORWARD));

    TrackSegment* toI1 = new TrackSegment(&a, &i1);
    for (int k = 0; k < 3; ++k) {
        toI1->addElement(&filler);
    }
    track.add(&i1);
    track.add(toI1);
    EXPECT_TRUE(track.hasTrackPoint(&i1));
    EXPECT_EQ(toI1, track.getSegment(&a, FORWARD));
    EXPECT_EQ(toI1, track.getSegment(&i1, INVERSE));
    // One segment serves both directions: it leaves a FORWARD and i1 INVERSE, while nothing leaves
    // i1 FORWARD so far.
    EXPECT_EQ(nullptr, track.getSegment(&i1, FORWARD));

    TrackSegment* toS1 = new TrackSegment(&i1, &s1);
    track.add(&s1);
    track.add(toS1);
    // The element is added after the segment joined the track, and the segment must still work in
    // the walks below.
    toS1->addElement(&filler);
    TrackSegment* toE = new TrackSegment(&s1, &e);
    track.add(&e);
    track.add(toE);
    // Without its end the chain has no place to stop.
    capturedOutput([&] { EXPECT_TRUE(track.getTrackPointList(FORWARD).empty()); });
    track.setIntersection(&e, EDGE_POINT_END);
    EXPECT_EQ(std::vector<TrackPoint*>({&a, &i1, &s1, &e}), track.getTrackPointList(FORWARD));
    int elements = 0;
    EXPECT_EQ(&s1, track.getNext(TRACK_POINT_TYPE_SIGNAL, at(track, &a, FORWARD), FORWARD, &elements));
    // The first segment has 3 elements and gives 2; the second has 1 and gives nothing.
    EXPECT_EQ(2, elements);

    // Taken out of the graph before it is deleted, so the track holds no pointer to freed memory.
    // After remove() the caller owns the segment, as the destructor deletes only what is still an
    // edge.
    track.remove(toS1);
    delete toS1;
    EXPECT_EQ(nullptr, track.getSegment(&i1, FORWARD));
    const std::string log = capturedOutput([&] {
        EXPECT_TRUE(track.getTrackPointList(FORWARD).empty());
        // The segment from a to i1 still exists, so the position is valid, yet the search finds
        // nothing because the chain as a whole no longer reaches its end.
        EXPECT_EQ(nullptr, track.getNext(TRACK_POINT_TYPE_SIGNAL, at(track, &a, FORWARD), FORWARD, nullptr));
    });
    EXPECT_TRUE(contains(log, "no adjacent vertex found, the list is corrupt")) << log;

    track.remove(&s1);
    EXPECT_FALSE(track.hasTrackPoint(&s1));
    track.clear();
    EXPECT_FALSE(track.hasTrackPoint(&a));
    EXPECT_EQ(nullptr, track.getSegment(&a, FORWARD));
    // Out of the graph, the segments are no longer the track's.
    delete toI1;
    delete toE;
}

TEST_F(TrackTest, StartPositionAndSegmentsByDirection)
{
    Intersection a(&elementA, &cpA), e(&elementE, &cpE);
    Isolator i1;
    Track track;
    build(track, &a, {&i1}, &e, {});

    // The start position in either direction lies on the outermost segment at that end: the one
    // starting at a for FORWARD, the one ending at e for INVERSE.
    EXPECT_EQ(&a, track.getStartPosition(FORWARD).trackSegment()->getVertex(EDGE_POINT_START));
    EXPECT_EQ(&e, track.getStartPosition(INVERSE).trackSegment()->getVertex(EDGE_POINT_END));
    // Caught by hand because the thrown value is a plain C string whose text is to be compared.
    try {
        track.getStartPosition(UNDEFINED);
        ADD_FAILURE() << "no exception";
    } catch (const char* text) {
        EXPECT_STREQ("NO START POSITION", text);
    }

    TrackSegment* segment = nullptr;
    // An undefined direction is logged and then treated as FORWARD, so the segment from i1 to e
    // comes back.
    const std::string log = capturedOutput([&] { segment = track.getSegment(&i1, UNDEFINED); });
    EXPECT_TRUE(contains(log, "TRACKPLAN_DIRECTION_UNKNOWN"));
    EXPECT_EQ(&e, segment->getVertex(EDGE_POINT_END));
    EXPECT_EQ(&a, track.getSegment(&i1, INVERSE)->getVertex(EDGE_POINT_START));
    // Neither a point with nothing ahead of it nor a null point is an error; both give null.
    EXPECT_EQ(nullptr, track.getSegment(&e, FORWARD));
    EXPECT_EQ(nullptr, track.getSegment(nullptr, FORWARD));

    EXPECT_EQ(&elementE, track.getEndElement(FORWARD));
    EXPECT_EQ(&elementA, track.getEndElement(INVERSE));
    EXPECT_EQ(&elementA, track.getStartElement(FORWARD));
    EXPECT_EQ("Track Begin: " + a.print() + ", End: " + e.print(), track.print());
    EXPECT_EQ("Track Begin: nullptr, End: nullptr", Track().print());
}

TEST_F(TrackTest, DirectionIfStartingAtAnIntersection)
{
    // The third intersection shares its element with a and its contact point with e. It is still
    // neither end, because intersections are compared by identity.
    Intersection a(&elementA, &cpA), e(&elementE, &cpE), other(&elementA, &cpE);
    Track track;
    build(track, &a, {}, &e, {});
    EXPECT_EQ(TRACKPLAN_DIRECTION_FORWARD, track.getDirectionIfStartAt(&a, &cpA));
    EXPECT_EQ(TRACKPLAN_DIRECTION_INVERSE, track.getDirectionIfStartAt(&e, &cpE));
    EXPECT_EQ(TRACKPLAN_DIRECTION_UNDEFINED, track.getDirectionIfStartAt(&other, &cpE));

    // Both ends at one intersection: the contact point decides.
    ContactPoint startCp(TrackplanMicroPosition(0, 120, 0)), endCp(TrackplanMicroPosition(120, 0, 0));
    Track loop;
    // This overload stores the given contact point instead of the intersection's own, which is
    // what lets one intersection serve as two distinguishable ends.
    loop.setIntersection(&a, &startCp, EDGE_POINT_START);
    loop.setIntersection(&a, &endCp, EDGE_POINT_END);
    EXPECT_EQ(TRACKPLAN_DIRECTION_FORWARD, loop.getDirectionIfStartAt(&a, &startCp));
    EXPECT_EQ(TRACKPLAN_DIRECTION_INVERSE, loop.getDirectionIfStartAt(&a, &endCp));
    // The position (0, -120, 0) equals neither (0, 120, 0) nor (120, 0, 0), so the direction stays
    // undefined and is logged.
    const std::string log = capturedOutput(
        [&] { EXPECT_EQ(TRACKPLAN_DIRECTION_UNDEFINED, loop.getDirectionIfStartAt(&a, &cpE)); });
    EXPECT_TRUE(contains(log, "error getting direction"));
}

TEST_F(TrackTest, DirectionOutOfABlockFollowsTheEvidenceAtTheTrackEnds)
{
    Intersection a(&elementA, &cpA), e(&elementE, &cpE);
    Isolator iso;
    iso.setPosition(TrackplanPosition(5, 0, 0), TrackplanMicroPosition());
    Track track;
    build(track, &a, {&iso}, &e, {});

    // The block named first in the call is the one being left. Leaving the block around x = 0
    // means FORWARD; leaving the one around x = 9 means INVERSE. Both answers come from the
    // forward walk, which ends in cell (9, 0, 0).
    Block towardsStart, towardsEnd, elsewhere;
    towardsStart.addElement(&elementA);
    towardsEnd.addElement(&elementE);
    iso.registerBlock(&towardsStart, ISOLATOR_BLOCK_SELECT_1);
    iso.registerBlock(&towardsEnd, ISOLATOR_BLOCK_SELECT_2);
    EXPECT_EQ(TRACKPLAN_DIRECTION_FORWARD, track.getDirection(&iso, &towardsStart).get());
    EXPECT_EQ(TRACKPLAN_DIRECTION_INVERSE, track.getDirection(&iso, &towardsEnd).get());
    // This block is not registered at the isolator, so there is no opposite block to compare with.
    EXPECT_THROW(track.getDirection(&iso, &elsewhere), const char*);

    // Both blocks are registered but have no elements, so neither end of the track gives evidence
    // and both walks must fail.
    Block empty1, empty2;
    Isolator lost;
    lost.setPosition(TrackplanPosition(5, 0, 0), TrackplanMicroPosition());
    lost.registerBlock(&empty1, ISOLATOR_BLOCK_SELECT_1);
    lost.registerBlock(&empty2, ISOLATOR_BLOCK_SELECT_2);
    Track second;
    Intersection a2(&elementA, &cpA), e2(&elementE, &cpE);
    build(second, &a2, {&lost}, &e2, {});
    // Starts as FORWARD so that the undefined result can only come from the call.
    TrackplanDirection result(TRACKPLAN_DIRECTION_FORWARD);
    const std::string log = capturedOutput([&] { result = second.getDirection(&lost, &empty1); });
    EXPECT_EQ(TRACKPLAN_DIRECTION_UNDEFINED, result.get());
    const size_t first = log.find("Direction could not be determined");
    const size_t turn = log.find("ändere Richtung");
    const size_t again = log.find("Direction could not be determined", turn);
    const size_t giveUp = log.find("beide Richtungen fehlgeschlagen");
    // npos is the largest size_t, so the rising order together with the last check proves that all
    // four messages were found. Searching from the turn message on finds the second failure rather
    // than the first again.
    EXPECT_TRUE(first < turn && turn < again && again < giveUp && giveUp != std::string::npos) << log;
}

TEST_F(TrackTest, DelimiterOfBothBlocksOnTheWayCountsTheEvidenceBackwards)
{
    // A second isolator between the same two blocks lies between iso and the
    // end: the walk crossed back, so the end cell's block counts the other way.
    Intersection a(&elementA, &cpA), e(&elementE, &cpE);
    Isolator iso, back;
    iso.setPosition(TrackplanPosition(5, 0, 0), TrackplanMicroPosition());
    back.setPosition(TrackplanPosition(5, 0, 0), TrackplanMicroPosition(0, 50, 0));
    Track track;
    // Both isolators lie in cell (5, 0, 0), so that cell is not used as evidence; only the blocks
    // they delimit count.
    build(track, &a, {&iso, &back}, &e, {});
    Block b, o;
    o.addElement(&elementE);
    b.addIsolator(&back, true);
    o.addIsolator(&back, false);
    iso.registerBlock(&b, ISOLATOR_BLOCK_SELECT_1);
    iso.registerBlock(&o, ISOLATOR_BLOCK_SELECT_2);
    // The forward walk meets back, which delimits both blocks, and then ends in a cell of o.
    // Without back that would mean FORWARD; the extra crossing turns it into INVERSE.
    EXPECT_EQ(TRACKPLAN_DIRECTION_INVERSE, track.getDirection(&iso, &b).get());
}

TEST(TrackNeighbourTest, NeighbourCellsByTheSignsOfTheMicroPosition)
{
    struct Case {
        TrackplanMicroPosition mp;
        TrackplanPosition offset;
    };
    // Only the signs of x and y count, so (60, -30, 0) gives a full step in both. The y axis is
    // flipped between micro position and cell, while z is passed on unchanged.
    const Case cases[] = {
        {TrackplanMicroPosition(120, 0, 0), TrackplanPosition(1, 0, 0)},
        {TrackplanMicroPosition(0, 120, 0), TrackplanPosition(0, -1, 0)},
        {TrackplanMicroPosition(-120, -120, 0), TrackplanPosition(-1, 1, 0)},
        {TrackplanMicroPosition(120, 0, 1), TrackplanPosition(1, 0, 1)},
        {TrackplanMicroPosition(60, -30, 0), TrackplanPosition(1, 1, 0)},
        {TrackplanMicroPosition(0, 0, -1), TrackplanPosition(0, 0, -1)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.offset, Track::getOffsetNeighbourPosition(c.mp)) << c.mp.print();
        // Added to a base cell other than the origin: the offset (0, -1, 0), for instance, must
        // lead to (4, 6, 0).
        EXPECT_EQ(TrackplanPosition(TrackplanPosition(4, 7, 0) + c.offset),
                  Track::getNeighbourPosition(TrackplanPosition(4, 7, 0), c.mp));
    }
}

TEST(TrackElementsTest, NextElementsAreTheTracksElementsInTheNeighbouringCells)
{
    GeoModel straight;
    // The contact points lie on the y axis. Turned by 90 degrees they lie on the x axis, so the
    // neighbours are found in cells x - 1 and x + 1; without the rotation none would be found.
    straight.addConnection(TrackplanMicroPosition(0, -120, 0), TrackplanMicroPosition(0, 120, 0), 0);
    Element e1, e2, e3;
    for (Element* e : {&e1, &e2, &e3}) {
        e->setGeoModel(&straight);
        e->setRotation(TrackplanRotation(90));
    }
    e1.setPosition(TrackplanPosition(0, 0, 0));
    e2.setPosition(TrackplanPosition(1, 0, 0));
    e3.setPosition(TrackplanPosition(2, 0, 0));
    Track track;
    // No segments or intersections are needed, as the neighbour search reads only this list.
    track.elements = {&e1, &e2, &e3};
    EXPECT_EQ(std::vector<Element*>({&e1, &e3}), track.getNextElements(&e2));
    // The other contact point of e1 faces cell (-1, 0, 0), where the track has no element, so it
    // is left out.
    EXPECT_EQ(std::vector<Element*>({&e2}), track.getNextElements(&e1));

    track.invertElements();
    EXPECT_EQ(std::vector<Element*>({&e3, &e2, &e1}), track.elements);
}
