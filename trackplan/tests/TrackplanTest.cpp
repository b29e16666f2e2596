/*
 * Exercises the plan from its bookkeeping up to its analysis: which element a cell holds, how
 * elements are ordered and find their neighbours, and how a save turns them into segments and
 * blocks. Most elements come from reference layouts, which have to outlive the plan. The usual
 * order is to build the layout, fill the plan, save it with the result 0 and then read the
 * segments. Another save replaces those segments, so pointers into them serve only until then. The
 * last test also steps the plan under a clock set by hand, to let the waits of a block run out.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "testsupport/CapturedOutput.h"
#include "testsupport/ManualClock.h"
#include "trackplan/abstractelements/Block.h"
#include "trackplan/microelements/specifications/PowerSupply.h"
#include "trackplan/microelements/specifications/SensorSwitch.h"
#include "trackplan/tests/support/AnalysedTrackplan.h"
#include "trackplan/tests/support/ReferenceLayout.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::trackplan;
using namespace norvane::railroadcontrol::trackplan::testsupport;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;

namespace {

// Two ovals side by side, the right one at column `offset`.
void placeOval(ReferenceLayout& layout, long offset, int id)
{
    // Four curves, clockwise from the top left, close into a ring of 2 by 2 cells. Offsets 0 and
    // 10 leave empty columns between two rings, so they do not connect.
    layout.placeAll({
        {TRACKPLAN_ELEMENT_TYPE_CURVE90, {offset, 0, 0}, 0},
        {TRACKPLAN_ELEMENT_TYPE_CURVE90, {offset + 1, 0, 0}, 90},
        {TRACKPLAN_ELEMENT_TYPE_CURVE90, {offset + 1, 1, 0}, 180},
        {TRACKPLAN_ELEMENT_TYPE_CURVE90, {offset, 1, 0}, 270},
    });
    for (const TrackplanPosition& cell : {TrackplanPosition(offset, 0, 0), TrackplanPosition(offset + 1, 0, 0),
                                          TrackplanPosition(offset + 1, 1, 0), TrackplanPosition(offset, 1, 0)}) {
        // All four curves get the same id, so comparing the ids of two ovals gives one answer
        // whichever of their elements is looked at.
        layout.groupAt(cell)->setId(id);
    }
}

} // namespace

TEST(TrackplanTest, ACellTakesOneElementAndRemovalTouchesOnlyItsOwnEntry)
{
    ReferenceLayout layout("cells");
    Element* first = layout.place(TRACKPLAN_ELEMENT_TYPE_STRAIGHT, TrackplanPosition(0, 0, 0), 0)->getElementList()[0];
    Element second;
    second.setPosition(TrackplanPosition(0, 0, 0));
    // Elements are ordered by id before cell, so one with another id is no duplicate in that
    // order; the shared cell has to be the reason for refusing it.
    second.setId(7);

    Trackplan plan;
    // The cast fixes the pointer type of the argument. Null is refused with false, not with an
    // exception.
    EXPECT_FALSE(plan.add(static_cast<Element*>(nullptr)));
    EXPECT_TRUE(plan.add(first));
    const std::string log = capturedOutput([&] {
        // Two kinds of refusal: the same element once more, then a different element for an
        // occupied cell.
        EXPECT_FALSE(plan.add(first));
        EXPECT_FALSE(plan.add(&second));
    });
    EXPECT_TRUE(contains(log, "insert not successful: 0")) << log;
    EXPECT_TRUE(contains(log, "Not added element :3D-Position: 0 0 0 ; error: -3")) << log;

    // The refused element is not kept, so removing it leaves the cell alone.
    EXPECT_FALSE(plan.remove(&second));
    // The cell alone does not decide a removal: the entry stays because it holds the first element
    // and not the one passed in.
    EXPECT_EQ(first, plan.getElement(TrackplanPosition(0, 0, 0)));
    EXPECT_TRUE(plan.remove(first));
    EXPECT_EQ(nullptr, plan.getElement(TrackplanPosition(0, 0, 0)));
    EXPECT_FALSE(plan.remove(first));

    // The cell is free again.
    EXPECT_TRUE(plan.add(&second));
    EXPECT_EQ(&second, plan.getElement(TrackplanPosition(0, 0, 0)));
    // Clearing lets go of the elements without deleting them; this one lives on the stack.
    plan.clear();
    EXPECT_EQ(nullptr, plan.getElement(TrackplanPosition(0, 0, 0)));
    // An empty plan is reported by a thrown C string, not by a return value.
    EXPECT_THROW(plan.save(), const char*);
}

TEST(TrackplanTest, ElementsAreOrderedByIdThenByLayerRowAndColumn)
{
    struct Placed {
        int id;
        TrackplanPosition cell;
    };
    // Id 0 comes first although its cell has the highest layer, row and column. Among those of id
    // 1, layer 0 goes before layer 1; within layer 0, (1,0) in row 0 goes before (0,1) in row 1,
    // and (1,1) follows by its column.
    const Placed placed[] = {{1, {1, 1, 0}}, {1, {0, 0, 1}}, {0, {5, 5, 5}}, {1, {0, 1, 0}}, {1, {1, 0, 0}}};
    std::vector<std::unique_ptr<Element>> elements;
    // The plan's own collection type, so the ordering under test is the one that type defines.
    Trackplan::element_collection_t ordered;
    for (const Placed& p : placed) {
        elements.emplace_back(new Element());
        // Id and position are set before the insert, because the set sorts by them and would not
        // notice a later change.
        elements.back()->setId(p.id);
        elements.back()->setPosition(p.cell);
        ordered.insert(elements.back().get());
    }
    std::vector<TrackplanPosition> cells;
    for (Element* element : ordered) {
        cells.push_back(element->position());
    }
    EXPECT_EQ(std::vector<TrackplanPosition>({{5, 5, 5}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}}), cells);
}

TEST(TrackplanTest, NeighboursAreFoundAcrossTheBorderAndAtTheCentre)
{
    const auto layout = ReferenceLayout::yard();
    layout->place(TRACKPLAN_ELEMENT_TYPE_STRAIGHT, TrackplanPosition(0, 5, 0), 0);
    Trackplan plan;
    layout->fill(plan);
    // The border is given in the directions of the grid, the facing point in the neighbour's own
    // coordinates before rotation.
    struct Case {
        TrackplanPosition cell;
        TrackplanMicroPosition border;
        Element* neighbour;
        TrackplanMicroPosition facing;
    };
    // Positive y points up while rows count downwards: from (2,6) the corner (120,120) leads to
    // column 3 and row 5.
    const Case cases[] = {
        {{1, 6, 0}, {-120, 0, 0}, layout->elementAt({0, 6, 0}), {0, -120, 0}},
        {{2, 6, 0}, {120, 120, 0}, layout->elementAt({3, 5, 0}), {0, -120, 0}},
        // A bumper's centre leads to the bumper itself.
        {{0, 6, 0}, {0, 0, 0}, layout->elementAt({0, 6, 0}), {0, 0, 0}},
        // An empty cell, and an element without a contact point facing back.
        {{1, 6, 0}, {0, -120, 0}, nullptr, {}},
        {{1, 6, 0}, {0, 120, 0}, nullptr, {}},
    };
    for (const Case& c : cases) {
        const auto found = plan.getNeighbour(layout->elementAt(c.cell), c.border);
        EXPECT_EQ(c.neighbour, std::get<0>(found)) << c.cell.print() << " " << c.border.print();
        // The flag has to agree with the pointer: true exactly when a neighbour is expected.
        EXPECT_EQ(c.neighbour != nullptr, std::get<2>(found)) << c.cell.print();
        if (c.neighbour != nullptr) {
            ASSERT_NE(nullptr, std::get<1>(found));
            EXPECT_EQ(c.facing, std::get<1>(found)->position) << c.cell.print();
        }
    }
}

TEST(TrackplanTest, EachConnectedPartBecomesASegmentEnteredAtAJunctionFirst)
{
    struct Case {
        const char* what;
        int leftId;
        int rightId;
        bool turnoutOnTheRight;
        // Column of an element of the first segment.
        long firstColumn;
    };
    // Without a junction in either part, the lower id decides which segment comes first. In the
    // third case the oval has the lower id, 1 against 9, and still the part with the turnout comes
    // first.
    const Case cases[] = {
        {"two ovals, the right one of lower id", 5, 2, false, 10},
        {"two ovals, the left one of lower id", 2, 5, false, 0},
        {"an oval of lower id and a line with a turnout", 1, 9, true, 10},
    };
    for (const Case& c : cases) {
        ReferenceLayout layout(c.what);
        placeOval(layout, 0, c.leftId);
        if (c.turnoutOnTheRight) {
            // The yard, ten columns further right.
            layout.placeAll({
                {TRACKPLAN_ELEMENT_TYPE_BUMPER, {10, 6, 0}, 270},
                {TRACKPLAN_ELEMENT_TYPE_STRAIGHT, {11, 6, 0}, 90},
                {TRACKPLAN_ELEMENT_TYPE_3WAY, {12, 6, 0}, 90},
                {TRACKPLAN_ELEMENT_TYPE_BUMPER, {13, 6, 0}, 90},
                {TRACKPLAN_ELEMENT_TYPE_CURVE45, {13, 5, 0}, 45},
                {TRACKPLAN_ELEMENT_TYPE_BUMPER, {14, 5, 0}, 90},
                {TRACKPLAN_ELEMENT_TYPE_CURVE45, {13, 7, 0}, 270},
                {TRACKPLAN_ELEMENT_TYPE_BUMPER, {14, 7, 0}, 90},
            });
            // The yard gets its id afterwards, picked by column, so the oval in columns 0 and 1
            // keeps its own.
            for (const Element* element : layout.elements()) {
                if (element->position().x()->value() >= 10) {
                    layout.groupAt(element->position())->setId(c.rightId);
                }
            }
        } else {
            placeOval(layout, 10, c.rightId);
        }
        AnalysedTrackplan plan;
        layout.fill(plan);
        EXPECT_EQ(0, plan.save()) << c.what;
        // No track leads from one part to the other, so each of them has to give a segment of its
        // own.
        ASSERT_EQ(2u, plan.segments().size()) << c.what;
        EXPECT_TRUE(plan.segments()[0]->isValid());
        EXPECT_TRUE(plan.segments()[1]->isValid());
        // The yard's line begins in row 6, the oval in row 0.
        Element* inFirst = layout.elementAt(TrackplanPosition(c.firstColumn, c.turnoutOnTheRight ? 6 : 0, 0));
        EXPECT_EQ(1u, plan.segments()[0]->elements.count(inFirst))
            << c.what;
    }
}

TEST(TrackplanTest, APointBesideADelimiterIsInsideTheBlockOnItsSide)
{
    struct Case {
        const char* what;
        TrackplanPosition cell;
        TrackplanMicroPosition point;
        // A cell of the one block the sensor switch lies in.
        TrackplanPosition blockCell;
        // A third isolator at (1,1) when not 0.
        long extraIsolatorX;
    };
    // The oval's isolators sit near the left edge of (1,0) and the right edge
    // of (2,1); without a third one the top and right side form one block,
    // the rest the other. A sensor switch bound to the contact point of an
    // isolator lies before or behind it.
    const Case cases[] = {
        {"in the middle, beside the isolator next to the loop track's ends", {1, 0, 0}, {0, 0, 0}, {3, 0, 0}, 0},
        {"in a cell of its own", {2, 0, 0}, {-60, 0, 0}, {3, 0, 0}, 0},
        {"in the middle, beside the other isolator", {2, 1, 0}, {0, 0, 0}, {0, 1, 0}, 0},
        {"between the middle and the other isolator", {2, 1, 0}, {60, 0, 0}, {0, 1, 0}, 0},
        {"nearer the edge than a third isolator", {1, 1, 0}, {-110, 0, 0}, {0, 1, 0}, -60},
    };
    // In the last case the third isolator is at x = -60 and the sensor switch at -110, nearer the
    // left edge, so the switch belongs to the block beyond, with (0,1). In cell (2,1) the isolator
    // is near the right edge, so the points 0 and 60 both lie to its left, again on the side of
    // (0,1).
    for (const Case& c : cases) {
        std::unique_ptr<ReferenceLayout> layout = ReferenceLayout::oval();
        if (c.extraIsolatorX != 0) {
            // Added before the plan is filled and saved, since the analysis cuts the blocks at the
            // isolators.
            layout->addIsolator(TrackplanPosition(1, 1, 0), TrackplanMicroPosition(c.extraIsolatorX, 0, 0));
        }
        TrackPoint* sensor = static_cast<SensorSwitch*>(
            layout->add(std::unique_ptr<MicroElement>(new SensorSwitch()), c.cell, c.point));
        AnalysedTrackplan plan;
        layout->fill(plan);
        ASSERT_EQ(0, plan.save()) << c.what;
        Segment* segment = plan.segments().front();
        // On a closed ring there are as many blocks as isolators: two, or three with the extra
        // one.
        ASSERT_EQ(c.extraIsolatorX == 0 ? 2u : 3u, segment->blocknet->blocks().size()) << c.what;
        for (Block* block : segment->blocknet->blocks()) {
            // Asked of every block, so the switch must be inside the one that holds the named cell
            // and outside the others. The cells named, (3,0) and (0,1), hold no isolator and so
            // lie in one block each.
            EXPECT_EQ(block->hasElementAt(c.blockCell), segment->railnet->isTrackPointInsideOfBlock(sensor, block))
                << c.what;
        }
    }
}

TEST(TrackplanTest, ASecondSaveReplacesTheSegmentsAndRebindsTheMicroElements)
{
    const auto layout = ReferenceLayout::oval();
    AnalysedTrackplan plan;
    layout->fill(plan);
    EXPECT_EQ(0, plan.save());
    // This pointer and the block's serve for the first analysis only, as the second save replaces
    // what they point to.
    Segment* first = plan.segments().front();
    Block* block = *first->blocknet->blocks().begin();
    EXPECT_EQ(first, plan.getSegmentOf(block));

    const std::string log = capturedOutput([&] { EXPECT_EQ(0, plan.save()); });
    // The old bindings are taken off all 8 elements; the check for isolators further down shows
    // that they are bound anew.
    EXPECT_TRUE(contains(log, "Microelements cleared in 8 elements")) << log;
    ASSERT_EQ(1u, plan.segments().size());
    // The three stretches add up to 4 + 5 + 1 = 10 for 8 elements, because the two cells with an
    // isolator count on both sides of it. The ring starts within one block, which therefore
    // appears as the pieces 4 and 1.
    EXPECT_EQ("1 tracks, 2 intersections, 2 blocks, 8 elements, segments [ 4 5 1 ]",
              AnalysedTrackplan::summary(plan.segments().front()));
    EXPECT_TRUE(layout->elementAt(TrackplanPosition(1, 0, 0))->hasIsolators());
    EXPECT_EQ(nullptr, plan.getSegmentOf(nullptr));
    // This block was never part of the plan, so looking for its segment gives null, just as for a
    // null block.
    Block foreign;
    EXPECT_EQ(nullptr, plan.getSegmentOf(&foreign));
    plan.task();
}

TEST(TrackplanTest, TrackSegmentAnalysisReportsWhatItCannotWalk)
{
    // The layout outlives the plan, as the plan's delimiters must.
    const auto layout = ReferenceLayout::lineWithReversingLoop();
    AnalysedTrackplan plan;
    // A null railnet must not lead to an exception. The text is not examined, and the next call
    // overwrites it.
    std::string log = capturedOutput([&] { plan.analyseTrackSegments(nullptr); });
    Railnet empty;
    log = capturedOutput([&] { plan.analyseTrackSegments(&empty); });
    EXPECT_TRUE(contains(log, "Railnet has 0 tracks")) << log;
    EXPECT_TRUE(contains(log, "no track")) << log;

    // The loop of the reversing loop starts and ends in the turnout; it is
    // walked on through the cell its start leads to, which is gone here.
    layout->fill(plan);
    ASSERT_EQ(0, plan.save());
    // Taken out after the save, so the railnet still has the track while the plan no longer finds
    // the cell. The element itself stays alive in the layout.
    plan.remove(layout->elementAt(TrackplanPosition(3, 2, 0)));
    // Stays null when nothing is thrown, and the comparison below then fails.
    const char* thrown = nullptr;
    log = capturedOutput([&] {
        // Caught inside the captured call, so that it ends normally and the log is still returned.
        try {
            plan.analyseTrackSegments(plan.segments().front()->railnet);
        } catch (const char* message) {
            thrown = message;
        }
    });
    EXPECT_STREQ("GLEISPLAN KANN NICHT ANALYSIERT WERDEN", thrown);
    EXPECT_TRUE(contains(log, "Kein Element an der Nachbarposition")) << log;
}

TEST(TrackplanTest, ABlockThatBeginsToWaitIsSteppedByThePlanUntilItsWaitEnds)
{
    // Installed before the plan is set up, so that time moves only when the test advances it.
    norvane::testsupport::InstalledClock clock(100, 0);
    const auto layout = ReferenceLayout::oval();
    AnalysedTrackplan plan;
    layout->fill(plan);
    ASSERT_EQ(0, plan.save());
    Block* block = *plan.segments().front()->blocknet->blocks().begin();
    PowerSupply supply;
    supply.setPlugID(44);
    // Unplugged first, so that plugging in starts from a block without a plug.
    block->unplug();
    ASSERT_EQ(0, block->plugIn(&supply));
    // A train appears: the block waits until it counts as there.
    supply.setConsumptionState(POWER_SUPPLY_CONSUMPTION_HIGH);
    EXPECT_TRUE(block->waits());
    // The clock has not moved, so this step may not end the wait.
    plan.task();
    EXPECT_TRUE(block->waits());
    // 2,000,000 microseconds are 2 seconds, long enough for the wait to be over at the plan's next
    // step.
    clock.advanceMicroseconds(2000000);
    plan.task();
    EXPECT_FALSE(block->waits());
    EXPECT_EQ(BLOCK_STATE_OCCUPIED, block->getBlockState());
    // It leaves: the block turns free once the plug's report has lasted.
    supply.setConsumptionState(POWER_SUPPLY_CONSUMPTION_NONE);
    EXPECT_TRUE(block->waits());
    plan.task();
    // Still occupied while the wait lasts, so a short gap in the plug's report does not free the
    // block.
    EXPECT_EQ(BLOCK_STATE_OCCUPIED, block->getBlockState());
    clock.advanceMicroseconds(2000000);
    plan.task();
    EXPECT_EQ(BLOCK_STATE_FREE, block->getBlockState());
    // The supply is declared after the plan and so destroyed before it; the block has to let go of
    // it while both still exist.
    block->unplug();
}
