/*
 * Walks over small nets laid by hand and checks which point, track or turnout is met, and when a
 * walk gives up. A test places its elements, lays tracks between their contact points and then
 * starts from a position made by the fixture's at(), which is the segment leaving a point in a
 * given direction. Two tracks are joined only through an element whose geometry has a line between
 * their ends. Where a turnout's state matters, the turnout is attached to its element and given a
 * state before the walk. The later tests look at all tracks behind a junction and at the side of a
 * delimiter on which a block lies.
 */
#include <gtest/gtest.h>

#include "testsupport/CapturedOutput.h"
#include "trackplan/abstractelements/Block.h"
#include "trackplan/actions/Turnout.h"
#include "trackplan/microelements/specifications/Isolator.h"
#include "trackplan/nets/railnet/tests/RailnetFixture.h"
#include "trackplan/tests/support/ReferenceLayout.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::trackplan;
using norvane::statemachine::State;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;

namespace {

const TrackplanDirection FORWARD(TRACKPLAN_DIRECTION_FORWARD);
const TrackplanDirection INVERSE(TRACKPLAN_DIRECTION_INVERSE);

class RailnetWalkTest : public testsupport::RailnetFixture {
protected:
    MicroElement* signal(track_point_directional_validity_t validity = TRACK_POINT_DIRECTIONAL_VALIDITY_BOTH)
    {
        microElements_.emplace_back(new MicroElement(MICRO_ELEMENT_SIGNAL));
        microElements_.back()->setDirectionalValidity(validity);
        return microElements_.back().get();
    }

    // Owns the signals for the whole test, since signal() hands out plain pointers that the track
    // segments then refer to.
    std::vector<std::unique_ptr<MicroElement>> microElements_;
};

} // namespace

TEST_F(RailnetWalkTest, WalkCrossesIntoTheNextTrackAndCountsTheElements)
{
    Element* p = element(TRACKPLAN_ELEMENT_TYPE_STRAIGHT, 0, 0);
    Element* crossing = element(TRACKPLAN_ELEMENT_TYPE_FIXEDCROSSING, 1, 0);
    Element* q = element(TRACKPLAN_ELEMENT_TYPE_STRAIGHT, 2, 0);
    MicroElement* s1 = signal();
    MicroElement* s2 = signal();
    // The counts make the part from a to s1 cover one element and the part from s1 to the crossing
    // three; on t2 they are two up to s2 and one after it.
    Track* t1 = lay(p, cp(p, 0, 120), {s1}, crossing, cp(crossing, 0, -120), {1, 3});
    Track* t2 = lay(crossing, cp(crossing, 0, 120), {s2}, q, cp(q, 0, -120), {2, 1});
    Intersection* a = net_.findIntersection(p, cp(p, 0, 120));

    // Found on the starting track itself, without crossing an element.
    EXPECT_EQ(s1, net_.getNextTrackPoint(TRACK_POINT_TYPE_SIGNAL, at(t1, a, TRACKPLAN_DIRECTION_FORWARD), FORWARD,
                                         nullptr, nullptr, nullptr));
    int elements = 0;
    // The search begins behind the starting point, so s1 is not returned again and the walk goes
    // on over the crossing into t2.
    EXPECT_EQ(s2, net_.getNextTrackPoint(TRACK_POINT_TYPE_SIGNAL, at(t1, s1, TRACKPLAN_DIRECTION_FORWARD), FORWARD,
                                         &elements, nullptr, nullptr));
    // A segment adds one less than the elements it covers: (3 - 1) on the rest of t1 and (2 - 1)
    // up to s2 make 3.
    EXPECT_EQ(3, elements);
    EXPECT_EQ(at(t2, s2, TRACKPLAN_DIRECTION_FORWARD), net_.getRailnetPosition(s2, FORWARD));
    EXPECT_FALSE(net_.getRailnetPosition(nullptr, FORWARD).valid());
    // A default position has no track to start on, which ends the search at once with null.
    EXPECT_EQ(nullptr, net_.getNextTrackPoint(TRACK_POINT_TYPE_SIGNAL, RailnetPosition(), FORWARD, nullptr, nullptr,
                                              nullptr));
}

TEST_F(RailnetWalkTest, SignalsFacingTheOtherWayArePassed)
{
    Element* p = element(TRACKPLAN_ELEMENT_TYPE_STRAIGHT, 0, 0);
    Element* q = element(TRACKPLAN_ELEMENT_TYPE_STRAIGHT, 1, 0);
    MicroElement* both = signal();
    MicroElement* forwards = signal(TRACK_POINT_DIRECTIONAL_VALIDITY_FORWARDS);
    Track* t = lay(p, cp(p, 0, 120), {both, forwards}, q, cp(q, 0, -120));
    Intersection* e = net_.findIntersection(q, cp(q, 0, -120));
    // Coming from the end, the walk meets `forwards` first, passes it because it is valid in the
    // other direction only, and stops at `both`.
    EXPECT_EQ(both, net_.getNextTrackPoint(TRACK_POINT_TYPE_SIGNAL, at(t, e, TRACKPLAN_DIRECTION_INVERSE), INVERSE,
                                           nullptr, nullptr, nullptr));
    Intersection* a = net_.findIntersection(p, cp(p, 0, 120));
    EXPECT_EQ(both, net_.getNextTrackPoint(TRACK_POINT_TYPE_SIGNAL, at(t, a, TRACKPLAN_DIRECTION_FORWARD), FORWARD,
                                           nullptr, nullptr, nullptr));
    // Starting at `both` leaves it behind, so the next signal ahead is `forwards`, whose validity
    // fits this time.
    EXPECT_EQ(forwards, net_.getNextTrackPoint(TRACK_POINT_TYPE_SIGNAL, at(t, both, TRACKPLAN_DIRECTION_FORWARD),
                                               FORWARD, nullptr, nullptr, nullptr));
}

TEST_F(RailnetWalkTest, TurnoutsPassedAreCollectedWithTheStateTheyWouldNeed)
{
    Element* p = element(TRACKPLAN_ELEMENT_TYPE_STRAIGHT, 0, 0);
    Element* w = element(TRACKPLAN_ELEMENT_TYPE_2WAYLEFT, 1, 0);
    Element* q = element(TRACKPLAN_ELEMENT_TYPE_STRAIGHT, 2, 0);
    Turnout turnout;
    // The state has to differ from the leg the walk comes from, or there would be no wrong turnout
    // to report.
    turnout.requestState(State(testsupport::STATE_STRAIGHT));
    w->setItemModel(&turnout);
    MicroElement* s = signal();
    // The walk enters w by its left leg and leaves it by the toe at (0, -120), where the next
    // track starts.
    Track* leg = lay(p, cp(p, 0, 120), {}, w, cp(w, -120, 120));
    lay(w, cp(w, 0, -120), {s}, q, cp(q, 0, -120));
    Intersection* a = net_.findIntersection(p, cp(p, 0, 120));

    std::set<Turnout*> turnouts;
    Railnet::wrong_turnouts_t wrong;
    // A turnout set against the way does not stop the walk: the signal behind it is still found,
    // and the turnout is listed with STATE_LEFT, the state that would join this leg to the toe.
    EXPECT_EQ(s, net_.getNextTrackPoint(TRACK_POINT_TYPE_SIGNAL, at(leg, a, TRACKPLAN_DIRECTION_FORWARD), FORWARD,
                                        nullptr, &turnouts, &wrong));
    EXPECT_EQ(std::set<Turnout*>({&turnout}), turnouts);
    EXPECT_EQ(Railnet::wrong_turnouts_t({{&turnout, testsupport::STATE_LEFT}}), wrong);

    // The turnout is returned although it is still set to straight. The element count and the set
    // of turnouts are optional here as well.
    EXPECT_EQ(&turnout, net_.getNextTurnout(at(leg, a, TRACKPLAN_DIRECTION_FORWARD), FORWARD, nullptr, nullptr,
                                            nullptr));
}

TEST_F(RailnetWalkTest, WalksEndAtDeadEnds)
{
    Element* p = element(TRACKPLAN_ELEMENT_TYPE_STRAIGHT, 0, 0);
    Element* q = element(TRACKPLAN_ELEMENT_TYPE_STRAIGHT, 1, 0);
    Element* r = element(TRACKPLAN_ELEMENT_TYPE_STRAIGHT, 2, 0);
    // No line of the straight touches this position, so a track that ends here cannot be continued
    // through the element.
    ContactPoint stray(TrackplanMicroPosition(120, 0, 0));
    Track* open = lay(p, cp(p, 0, 120), {}, q, cp(q, 0, -120));
    Track* blind = lay(q, cp(q, 0, 120), {}, r, &stray);

    struct Case {
        Track* track;
        Element* from;
        ContactPoint* cp;
        const char* log;
    };
    const Case cases[] = {
        {open, p, cp(p, 0, 120), ""},
        {blind, q, cp(q, 0, 120), "no cp"},
    };
    // The track behind `open` is `blind`; behind `blind` the element has no
    // line at all; behind the start of `open` nothing is laid.
    for (const Case& c : cases) {
        Intersection* start = net_.findIntersection(c.from, c.cp);
        // Starts as a non-null value, so that a null afterwards must come from the walk.
        TrackPoint* found = start;
        const std::string log = capturedOutput([&] {
            found = net_.getNextTrackPoint(TRACK_POINT_TYPE_SIGNAL, at(c.track, start, TRACKPLAN_DIRECTION_FORWARD),
                                           FORWARD, nullptr, nullptr, nullptr);
        });
        EXPECT_EQ(nullptr, found);
        EXPECT_TRUE(contains(log, c.log)) << log;
    }
    Intersection* back = net_.findIntersection(p, cp(p, 0, 120));
    // The position still names the first segment, because no segment leaves the start of the track
    // backwards. Walking it in inverse direction leads through p to its lower point, where no
    // track ends.
    EXPECT_EQ(nullptr, net_.getNextTrackPoint(TRACK_POINT_TYPE_SIGNAL, at(open, back, TRACKPLAN_DIRECTION_FORWARD),
                                              INVERSE, nullptr, nullptr, nullptr));
}

TEST_F(RailnetWalkTest, ALoopWithoutTheSearchedPointEndsAtTheThirdReentry)
{
    Element* p = element(TRACKPLAN_ELEMENT_TYPE_STRAIGHT, 0, 0);
    Element* q = element(TRACKPLAN_ELEMENT_TYPE_STRAIGHT, 1, 0);
    Track* t1 = lay(p, cp(p, 0, 120), {}, q, cp(q, 0, -120), {2});
    // Closes the ring: the lower point of p leads through p to the start of t1.
    lay(q, cp(q, 0, 120), {}, p, cp(p, 0, -120), {3});
    int elements = 0;
    Intersection* a = net_.findIntersection(p, cp(p, 0, 120));
    EXPECT_EQ(nullptr, net_.getNextTrackPoint(TRACK_POINT_TYPE_SIGNAL, at(t1, a, TRACKPLAN_DIRECTION_FORWARD),
                                              FORWARD, &elements, nullptr, nullptr));
    // t1, t2, t1 (first re-entry), t2 (second); the third re-entry ends the
    // walk before t1 is searched again.
    EXPECT_EQ(2 * 1 + 2 * 2, elements);
}

TEST_F(RailnetWalkTest, NoNextTurnoutOnAnOvalWithACrossing)
{
    // A figure of eight through one crossing.
    Element* crossing = element(TRACKPLAN_ELEMENT_TYPE_FIXEDCROSSING, 0, 0);
    // The walk enters at the left point, crosses to the right one, follows the second track to the
    // lower point and crosses to the top, where `upper` starts again. The crossing is given no
    // turnout, so this return is what ends the search.
    Track* upper = lay(crossing, cp(crossing, 0, 120), {}, crossing, cp(crossing, -120, 0));
    lay(crossing, cp(crossing, 120, 0), {}, crossing, cp(crossing, 0, -120));
    Intersection* top = net_.findIntersection(crossing, cp(crossing, 0, 120));
    // Merely a non-null start value to tell an untouched variable from a null result; it is never
    // dereferenced.
    Turnout* found = reinterpret_cast<Turnout*>(crossing);
    const std::string log = capturedOutput([&] {
        found = net_.getNextTurnout(at(upper, top, TRACKPLAN_DIRECTION_FORWARD), FORWARD, nullptr, nullptr, nullptr);
    });
    EXPECT_EQ(nullptr, found);
    EXPECT_TRUE(contains(log, "no next turnout")) << log;
    EXPECT_TRUE(contains(log, "..end")) << log;
}

TEST_F(RailnetWalkTest, TracksBehindATurnoutToeOnePerLeg)
{
    Element* p = element(TRACKPLAN_ELEMENT_TYPE_STRAIGHT, 0, 0);
    Element* w = element(TRACKPLAN_ELEMENT_TYPE_2WAYLEFT, 1, 0);
    Element* q1 = element(TRACKPLAN_ELEMENT_TYPE_STRAIGHT, 2, 0);
    Element* q2 = element(TRACKPLAN_ELEMENT_TYPE_STRAIGHT, 2, 1);
    // This track ends at the toe, and the other two start at the legs, so all three have the same
    // orientation across the turnout.
    Track* in = lay(p, cp(p, 0, 120), {}, w, cp(w, 0, -120));
    Track* straight = lay(w, cp(w, 0, 120), {}, q1, cp(q1, 0, -120));
    Track* left = lay(w, cp(w, -120, 120), {}, q2, cp(q2, 0, -120));

    const auto behind = net_.getNextTracksAtEndOfTrack(in, FORWARD);
    ASSERT_EQ(2u, behind.size());
    // The entries follow the lines of the element, straight before left. No turnout is attached to
    // w, so no state can pick one of them.
    EXPECT_EQ(straight, behind[0].track);
    EXPECT_EQ(net_.findIntersection(w, cp(w, 0, 120)), behind[0].iSectAtStartOfTrack);
    EXPECT_EQ(TRACKPLAN_DIRECTION_FORWARD, behind[0].tplDirOnTrack.get());
    EXPECT_EQ(left, behind[1].track);
    EXPECT_EQ(TRACKPLAN_DIRECTION_FORWARD, behind[1].tplDirOnTrack.get());

    // In inverse direction the far end of `straight` is its start at w. From that leg one line
    // leads to the toe, where `in` ends, so `in` is walked backwards too.
    const auto back = net_.getNextTracksAtEndOfTrack(straight, INVERSE);
    ASSERT_EQ(1u, back.size());
    EXPECT_EQ(in, back[0].track);
    EXPECT_EQ(TRACKPLAN_DIRECTION_INVERSE, back[0].tplDirOnTrack.get());
}

TEST_F(RailnetWalkTest, PointsInsideABlockLieBeforeItsDelimiter)
{
    Element* p = element(TRACKPLAN_ELEMENT_TYPE_STRAIGHT, 0, 0);
    Element* m = element(TRACKPLAN_ELEMENT_TYPE_STRAIGHT, 1, 0);
    Element* q = element(TRACKPLAN_ELEMENT_TYPE_STRAIGHT, 2, 0);
    MicroElement* before = signal();
    MicroElement* after = signal();
    Isolator iso;
    before->setPosition(TrackplanPosition(1, 0, 0), TrackplanMicroPosition(0, -50, 0));
    // The delimiter sits in the middle of cell (1, 0), with one signal at -50 before it and one at
    // 50 behind it, in the order in which the track passes them.
    iso.setPosition(TrackplanPosition(1, 0, 0), TrackplanMicroPosition(0, 0, 0));
    after->setPosition(TrackplanPosition(1, 0, 0), TrackplanMicroPosition(0, 50, 0));
    lay(p, cp(p, 0, 120), {before, &iso, after}, q, cp(q, 0, -120));

    Block block, beyond;
    block.addElement(p);
    // The whole cell of the delimiter belongs to `block`, although `after` lies beyond the
    // delimiter.
    block.addElement(m);
    beyond.addElement(q);
    // The link is made on both sides: the blocks list the isolator, and the isolator knows its two
    // blocks, which getOppositeBlock() needs.
    block.addIsolator(&iso, false);
    beyond.addIsolator(&iso, true);
    iso.registerBlock(&block, ISOLATOR_BLOCK_SELECT_1);
    iso.registerBlock(&beyond, ISOLATOR_BLOCK_SELECT_2);

    EXPECT_TRUE(net_.isTrackPointInsideOfBlock(before, &block));
    // Owning the cell is not enough here, as a train leaving `block` passes the delimiter before
    // this signal. The delimiter itself does not count as inside either.
    EXPECT_FALSE(net_.isTrackPointInsideOfBlock(after, &block));
    EXPECT_FALSE(net_.isTrackPointInsideOfBlock(&iso, &block));
    MicroElement elsewhere(MICRO_ELEMENT_SIGNAL);
    // This signal is on no track and its cell has no delimiter, so the block's list of cells
    // decides: (0, 0) is p, which belongs to `block` and not to `beyond`.
    elsewhere.setPosition(TrackplanPosition(0, 0, 0), TrackplanMicroPosition());
    EXPECT_TRUE(net_.isTrackPointInsideOfBlock(&elsewhere, &block));
    EXPECT_FALSE(net_.isTrackPointInsideOfBlock(&elsewhere, &beyond));
    EXPECT_FALSE(net_.isTrackPointInsideOfBlock(nullptr, &block));

    // The track runs from p to q, so entering `block` means going against it and entering `beyond`
    // means going along it.
    EXPECT_EQ(TRACKPLAN_DIRECTION_INVERSE, net_.getTpDirFromDelimiterIntoBlock(&iso, &block).get());
    EXPECT_EQ(TRACKPLAN_DIRECTION_FORWARD, net_.getTpDirFromDelimiterIntoBlock(&iso, &beyond).get());
    EXPECT_EQ(&beyond, net_.getOppositeBlock(&block, &iso));
    const std::string log = capturedOutput(
        [&] { EXPECT_EQ(TRACKPLAN_DIRECTION_UNDEFINED, net_.getTpDirFromDelimiterIntoBlock(&iso, nullptr).get()); });
    EXPECT_TRUE(contains(log, "Isolator oder Block ist nullptr"));

    // The isolator is not registered with this block, so no opposite block can be found. The
    // caller gets UNDEFINED and the failure shows up in the log only.
    Block stranger;
    const std::string thrown = capturedOutput(
        [&] { EXPECT_EQ(TRACKPLAN_DIRECTION_UNDEFINED, net_.getTpDirFromDelimiterIntoBlock(&iso, &stranger).get()); });
    EXPECT_TRUE(contains(thrown, "OPPOSITE BLOCK NOT FOUND")) << thrown;
    EXPECT_TRUE(contains(thrown, "InDelimiter: 0,  Block: 0")) << thrown;
}

TEST_F(RailnetWalkTest, YardTurnoutLeadsIntoTheSidingOfItsState)
{
    const auto yard = testsupport::ReferenceLayout::yard();
    Turnout turnout;
    // The turnout is attached to the group at this cell, and the walks below find it through the
    // element w.
    yard->groupAt(TrackplanPosition(2, 6, 0))->setItemModel(&turnout);
    // Hides the fixture's at() within this test, which is why the last call has to write
    // this->at().
    auto at = [&](long x, long y) { return yard->elementAt(TrackplanPosition(x, y, 0)); };
    Element* w = at(2, 6);
    Track* main = lay(w, cp(w, 0, -120), {}, at(0, 6), cp(at(0, 6), 0, 0));
    // lay() enters only the two end elements, so the one between them is added by hand for
    // getNextElements() below.
    main->elements = {w, at(1, 6), at(0, 6)};
    // The main track starts at the toe and the sidings end at the legs, so every line of w joins
    // an outpoint to an inpoint. Walking from the main track into a siding is therefore inverse on
    // both tracks.
    Track* straight = lay(at(3, 6), cp(at(3, 6), 0, 0), {}, w, cp(w, 0, 120));
    Track* left = lay(at(4, 5), cp(at(4, 5), 0, 0), {}, w, cp(w, -120, 120));
    Track* right = lay(at(4, 7), cp(at(4, 7), 0, 0), {}, w, cp(w, 120, 120));

    const auto behind = net_.getNextTracksAtEndOfTrack(main, INVERSE);
    // All three legs are listed before the turnout has been given a state in this test.
    ASSERT_EQ(3u, behind.size());
    const Track* legs[] = {straight, left, right};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(legs[i], behind[i].track) << i;
        EXPECT_EQ(TRACKPLAN_DIRECTION_INVERSE, behind[i].tplDirOnTrack.get()) << i;
    }

    struct Case {
        int state;
        Track* siding;
    };
    const Case cases[] = {
        {testsupport::STATE_STRAIGHT, straight},
        {testsupport::STATE_LEFT, left},
        {testsupport::STATE_RIGHT, right},
    };
    for (const Case& c : cases) {
        turnout.requestState(State(c.state));
        Turnout* met = nullptr;
        // Here the state does choose: the same start leads into a different siding for each case,
        // and the turnout passed is reported each time.
        const auto next = net_.walkToNextTrack({main, INVERSE}, &met, nullptr);
        EXPECT_EQ(c.siding, next.first) << c.state;
        EXPECT_EQ(TRACKPLAN_DIRECTION_INVERSE, next.second.get());
        EXPECT_EQ(&turnout, met);
    }

    // Both neighbours of the middle element are returned, whichever way a train would go.
    EXPECT_EQ(std::vector<Element*>({at(0, 6), w}), main->getNextElements(at(1, 6)));
    Intersection* sidingStart = net_.findIntersection(at(3, 6), cp(at(3, 6), 0, 0));
    // The turnout was last set to the right leg, yet it is found from the straight siding, as the
    // search does not depend on its state.
    EXPECT_EQ(&turnout, net_.getNextTurnout(this->at(straight, sidingStart, TRACKPLAN_DIRECTION_FORWARD), FORWARD,
                                            nullptr, nullptr, nullptr));
}
