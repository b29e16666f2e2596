/*
 * Checks that the reference layouts are joined up the way a track has to be. Contact points are
 * followed there and back, isolators are looked up at the edge they belong to, turnouts are put
 * into their states and a whole oval is driven round. Where a track is followed, an element is
 * crossed from its entry to an exit, and the layout then names the neighbour at that exit together
 * with the contact point reached. The element pointers come from a layout, so each test keeps that
 * layout alive while it uses them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "trackplan/tests/support/FakeItemModel.h"
#include "trackplan/tests/support/ReferenceLayout.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::trackplan;
using namespace norvane::railroadcontrol::trackplan::testsupport;

namespace {

// A function and not a finished layout: each case builds its own when it runs, so a turnout state
// set in one case does not carry over.
typedef std::function<std::unique_ptr<ReferenceLayout>()> layout_factory_t;

// Given in the element's own coordinates, before rotation. The same point is the left edge of the
// yard's turnout at (2,6) but the right edge of the crossover's turnout at (2,1).
const TrackplanMicroPosition ENTRY(0, -120, 0);

} // namespace

TEST(ReferenceLayoutTest, EveryContactPointFindsItsNeighbourAndTheNeighbourFindsItBack)
{
    for (const auto& layout : ReferenceLayout::all()) {
        for (Element* element : layout->elements()) {
            for (ContactPoint* cp : element->geoModel()->contactPoints()) {
                // No contact point may lead nowhere, so a layout with an open end of track fails
                // here.
                const ReferenceLayout::contact_t there = layout->neighbour(element, cp);
                ASSERT_NE(nullptr, there.first)
                    << layout->name() << ": " << element->position().print() << " at " << cp->position.print();
                const ReferenceLayout::contact_t back = layout->neighbour(there.first, there.second);
                EXPECT_EQ(element, back.first) << layout->name() << ": " << element->position().print();
                // Checked before its position is read. Comparing the positions as well catches a
                // way back that reaches the right element at another of its contact points.
                ASSERT_NE(nullptr, back.second);
                EXPECT_EQ(cp->position, back.second->position) << layout->name();
            }
        }
    }
}

TEST(ReferenceLayoutTest, IsolatorsBindToTheContactPointTheySitAt)
{
    struct Case {
        layout_factory_t layout;
        TrackplanPosition cell;
        TrackplanMicroPosition local;
    };
    // The third value is the contact point in the element's own frame: the isolator near the left
    // edge of the oval's cell (1,0) is found at (0,-120).
    const Case cases[] = {
        {ReferenceLayout::oval, TrackplanPosition(1, 0, 0), TrackplanMicroPosition(0, -120, 0)},
        {ReferenceLayout::oval, TrackplanPosition(2, 1, 0), TrackplanMicroPosition(0, 120, 0)},
        {ReferenceLayout::lineWithReversingLoop, TrackplanPosition(3, 3, 0), TrackplanMicroPosition(0, -120, 0)},
        {ReferenceLayout::lineWithReversingLoop, TrackplanPosition(3, 2, 0), TrackplanMicroPosition(120, 120, 0)},
        {ReferenceLayout::yard, TrackplanPosition(1, 6, 0), TrackplanMicroPosition(0, 120, 0)},
        {ReferenceLayout::yard, TrackplanPosition(3, 5, 0), TrackplanMicroPosition(0, -120, 0)},
        {ReferenceLayout::yard, TrackplanPosition(3, 7, 0), TrackplanMicroPosition(120, 120, 0)},
    };
    for (const Case& c : cases) {
        const auto layout = c.layout();
        Element* element = layout->elementAt(c.cell);
        ASSERT_NE(nullptr, element);
        EXPECT_TRUE(element->hasIsolators());
        // The first part tells whether an isolator is bound at this point and the second is the
        // isolator, which is read only once the first has been checked.
        const auto bound = element->getIsolator(c.local);
        ASSERT_TRUE(bound.first) << layout->name() << " " << c.cell.print();
        EXPECT_EQ(c.cell, bound.second->position());
    }
}

TEST(ReferenceLayoutTest, TurnoutsLeadWhereTheirStateSays)
{
    struct Case {
        layout_factory_t layout;
        TrackplanPosition turnout;
        int state;
        TrackplanPosition next;
    };
    // Rows grow downwards. Coming from the left into the yard's turnout at (2,6), left leads up to
    // row 5, straight on in row 6 and right down to row 7. The crossover's turnouts at (2,1) and
    // (1,2) lead to each other when set to left.
    const Case cases[] = {
        {ReferenceLayout::lineWithReversingLoop, TrackplanPosition(2, 3, 0), STATE_LEFT, TrackplanPosition(3, 2, 0)},
        {ReferenceLayout::lineWithReversingLoop, TrackplanPosition(2, 3, 0), STATE_STRAIGHT,
         TrackplanPosition(3, 3, 0)},
        {ReferenceLayout::yard, TrackplanPosition(2, 6, 0), STATE_LEFT, TrackplanPosition(3, 5, 0)},
        {ReferenceLayout::yard, TrackplanPosition(2, 6, 0), STATE_STRAIGHT, TrackplanPosition(3, 6, 0)},
        {ReferenceLayout::yard, TrackplanPosition(2, 6, 0), STATE_RIGHT, TrackplanPosition(3, 7, 0)},
        {ReferenceLayout::crossoverGroup, TrackplanPosition(2, 1, 0), STATE_LEFT, TrackplanPosition(1, 2, 0)},
        {ReferenceLayout::crossoverGroup, TrackplanPosition(2, 1, 0), STATE_STRAIGHT, TrackplanPosition(1, 1, 0)},
        {ReferenceLayout::crossoverGroup, TrackplanPosition(1, 2, 0), STATE_LEFT, TrackplanPosition(2, 1, 0)},
        {ReferenceLayout::crossoverGroup, TrackplanPosition(1, 2, 0), STATE_STRAIGHT, TrackplanPosition(2, 2, 0)},
    };
    for (const Case& c : cases) {
        const auto layout = c.layout();
        FakeItemModel turnout(c.state);
        // The state has to be in place before the element is crossed, because it decides the exit.
        layout->groupAt(c.turnout)->setItemModel(&turnout);
        Element* element = layout->elementAt(c.turnout);
        ContactPoint* exit = element->cross(element->geoModel()->getContactPoint(ENTRY), nullptr);
        ASSERT_NE(nullptr, exit) << layout->name() << " state " << c.state;
        const ReferenceLayout::contact_t there = layout->neighbour(element, exit);
        ASSERT_NE(nullptr, there.first) << layout->name() << " state " << c.state;
        EXPECT_EQ(c.next, there.first->position()) << layout->name() << " state " << c.state;
    }
}

TEST(ReferenceLayoutTest, LayerTransitionLeadsIntoTheOtherLayer)
{
    const auto layout = ReferenceLayout::layerTransition();
    Element* lower = layout->elementAt(TrackplanPosition(1, 0, 0));
    // The exit is not at an edge but in the centre, and its z of 1 points to the layer above.
    ContactPoint* centre = lower->cross(lower->geoModel()->getContactPoint(ENTRY), nullptr);
    ASSERT_NE(nullptr, centre);
    EXPECT_EQ(TrackplanMicroPosition(0, 0, 1), centre->position);
    EXPECT_EQ(layout->elementAt(TrackplanPosition(1, 0, 1)), layout->neighbour(lower, centre).first);
}

TEST(ReferenceLayoutTest, ATrainGoesRoundTheOvalThroughEveryElementOnce)
{
    const auto layout = ReferenceLayout::oval();
    Element* start = layout->elementAt(TrackplanPosition(1, 0, 0));
    Element* element = start;
    ContactPoint* entry = element->geoModel()->getContactPoint(ENTRY);
    std::set<Element*> visited;
    // The end is tested after the step, since the walk begins at the start element. A walk that
    // never came back there would repeat some other element, which the set notices, so the loop
    // cannot run forever.
    do {
        ASSERT_TRUE(visited.insert(element).second) << "came twice to " << element->position().print();
        ContactPoint* exit = element->cross(entry, nullptr);
        ASSERT_NE(nullptr, exit);
        const ReferenceLayout::contact_t next = layout->neighbour(element, exit);
        ASSERT_NE(nullptr, next.first);
        element = next.first;
        // The contact point reached is the next entry; with the old one the element would be
        // crossed from a wrong side.
        entry = next.second;
    } while (element != start);
    // Four columns in two rows, all of them on the ring.
    EXPECT_EQ(8u, visited.size());
}
