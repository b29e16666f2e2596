/*
 * Builds small layouts, runs the whole analysis on them with save() and checks the nets that come
 * out. A ReferenceLayout holds the elements and micro elements, fill() hands them to an
 * AnalysedTrackplan, and save() then builds the segments with their rail and block nets, returns 0
 * or throws a text. The results are read from the plan's segments or from the micro elements of
 * the layout, which the analysis marks. Whatever a layout should contain has to be added before
 * fill(), and the pure digital setting has to stand before save().
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "testsupport/CapturedOutput.h"
#include "trackplan/actions/Accessory.h"
#include "trackplan/actions/Signal.h"
#include "template/Settings.h"
#include "trackplan/microelements/specifications/PowerSupply.h"
#include "trackplan/microelements/specifications/SensorSwitch.h"
#include "trackplan/tests/support/AnalysedTrackplan.h"
#include "trackplan/tests/support/ReferenceLayout.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::trackplan;
using namespace norvane::railroadcontrol::trackplan::testsupport;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;
using norvane::Settings;

namespace {

// The tables hold factories instead of layouts, so each case gets a fresh layout that no earlier
// analysis has marked.
typedef std::function<std::unique_ptr<ReferenceLayout>()> layout_factory_t;

// The text save() throws, or "" when it throws none.
std::string thrownBySave(ReferenceLayout& layout)
{
    AnalysedTrackplan plan;
    layout.fill(plan);
    try {
        plan.save();
    } catch (const char* message) {
        // The message becomes a std::string here, before the plan goes out of scope. Only thrown C
        // strings are caught; any other exception passes on to the test.
        return message;
    }
    return "";
}

// Keeps the order of plan.segments(), so a comparison with a list also checks the order and the
// number of segments.
std::vector<std::string> summaries(const AnalysedTrackplan& plan)
{
    std::vector<std::string> result;
    for (Segment* segment : plan.segments()) {
        result.push_back(AnalysedTrackplan::summary(segment));
    }
    return result;
}

} // namespace

// Each summary is compared as a whole text, so a change in the order of the tracks fails as well
// as a wrong count. In the brackets "|" parts the tracks, and each track has one number per track
// segment: "[ 3 | 2 6 1 ]" is a first track with one segment and a second one with three.
TEST(NetBuilderTest, ReferenceLayoutsAnalyseIntoTheirNets)
{
    struct Case {
        layout_factory_t layout;
        std::vector<std::string> segments;
    };
    const Case cases[] = {
        // One loop track; the isolators split it into three track segments
        // and two blocks (the walk's last block merges into its first).
        {ReferenceLayout::oval, {"1 tracks, 2 intersections, 2 blocks, 8 elements, segments [ 4 5 1 ]"}},
        {ReferenceLayout::lineWithReversingLoop,
         {"2 tracks, 5 intersections, 2 blocks, 9 elements, segments [ 3 | 2 6 1 ]"}},
        {ReferenceLayout::yard, {"4 tracks, 12 intersections, 4 blocks, 8 elements, segments [ 2 2 | 2 | 2 2 | 2 2 ]"}},
        {ReferenceLayout::crossoverGroup,
         {"5 tracks, 14 intersections, 1 blocks, 8 elements, segments [ 2 | 2 | 3 | 2 | 3 ]"}},
        // One track from the lower layer up to the upper one.
        {ReferenceLayout::layerTransition, {"1 tracks, 4 intersections, 1 blocks, 4 elements, segments [ 4 ]"}},
        // Each oval one loop track from its crossover turnout back to it,
        // the crossover's diagonal a third track.
        {[] { return ReferenceLayout::ovalsJoinedByCrossovers(2, 6); },
         {"3 tracks, 6 intersections, 3 blocks, 24 elements, segments [ 2 7 5 | 2 | 6 7 1 ]"}},
    };
    for (const Case& c : cases) {
        const auto layout = c.layout();
        AnalysedTrackplan plan;
        layout->fill(plan);
        EXPECT_EQ(0, plan.save()) << layout->name();
        EXPECT_EQ(c.segments, summaries(plan)) << layout->name();
    }
}

TEST(NetBuilderTest, TheReversingLoopMarksTheIsolatorWhereTheLoopClosesAsStrange)
{
    const auto layout = ReferenceLayout::lineWithReversingLoop();
    AnalysedTrackplan plan;
    layout->fill(plan);
    // The analysis reports the reversing loop only as text, so its output is caught while save()
    // runs. The loop is no error: save() still returns 0.
    const std::string log = capturedOutput([&] { EXPECT_EQ(0, plan.save()); });
    EXPECT_TRUE(contains(log, "Kehrschleife gefunden, actualBlockID: 3")) << log;

    struct Case {
        TrackplanPosition cell;
        bool strange;
        bool doubleBegin;
    };
    // Of the two isolators only the one at (3, 2), where the loop closes, is marked, and it
    // carries both marks. The one at (3, 3) is the counter-check that the marks don't spread to an
    // ordinary isolator.
    const Case cases[] = {
        {TrackplanPosition(3, 2, 0), true, true},
        {TrackplanPosition(3, 3, 0), false, false},
    };
    for (const Case& c : cases) {
        // The micro position has to be that of the isolator in its cell, (120, 120) in the first
        // and (0, -120) in the second. The first half of the pair tells whether one was found, so
        // it is checked before the pointer is used.
        const auto bound = layout->elementAt(c.cell)->getIsolator(
            c.cell == TrackplanPosition(3, 2, 0) ? TrackplanMicroPosition(120, 120, 0)
                                                 : TrackplanMicroPosition(0, -120, 0));
        ASSERT_TRUE(bound.first) << c.cell.print();
        Isolator* isolator = dynamic_cast<Isolator*>(bound.second);
        ASSERT_NE(nullptr, isolator);
        EXPECT_EQ(c.strange, isolator->getStrange()) << c.cell.print();
        EXPECT_EQ(c.doubleBegin, isolator->getDoubleBegin()) << c.cell.print();
    }
    EXPECT_FALSE(plan.segments().front()->railnet->noTurnouts());
}

// Without a turnout the analysis takes another way: it logs that no tracks were found and yet
// succeeds with 0. The message "Tracks not found" is thus expected here and must not be turned
// into a failure. The flag noTurnouts() on the rail net records the case.
TEST(NetBuilderTest, PlansWithoutTurnoutsAreMarkedSo)
{
    for (const layout_factory_t& factory : std::vector<layout_factory_t>{ReferenceLayout::oval,
                                                                         ReferenceLayout::layerTransition}) {
        const auto layout = factory();
        AnalysedTrackplan plan;
        layout->fill(plan);
        const std::string log = capturedOutput([&] { EXPECT_EQ(0, plan.save()); });
        EXPECT_TRUE(contains(log, "Gleisoval oder einfache Strecke")) << layout->name();
        EXPECT_TRUE(contains(log, "Tracks not found")) << layout->name();
        EXPECT_TRUE(plan.segments().front()->railnet->noTurnouts()) << layout->name();
    }
}

TEST(NetBuilderTest, BrokenLayoutsAreRefusedWithTheirMessage)
{
    struct Case {
        const char* what;
        std::function<void(ReferenceLayout&)> build;
        // An empty text means that save() must not throw, as for the power supply, which is
        // allowed on a junction where signal and accessory are refused.
        std::string thrown;
    };
    // The crossover group with a micro element on its second junction cell:
    // the block is entered at its first one and reaches the second.
    const auto onReachedJunction = [](MicroElement* (*make)()) {
        // Captures make by value because the returned function is called only later, when the
        // parameter of the outer lambda is gone. It takes a function rather than an element
        // because the layout takes over ownership of what it is given.
        return [make](ReferenceLayout& layout) {
            layout.placeBlock(TRACKPLAN_ELEMENT_TYPE_CROSSOVER_LEFT, TrackplanPosition(1, 1, 0), 90);
            layout.placeAll({{TRACKPLAN_ELEMENT_TYPE_BUMPER, {0, 1, 0}, 270},
                             {TRACKPLAN_ELEMENT_TYPE_BUMPER, {0, 2, 0}, 270},
                             {TRACKPLAN_ELEMENT_TYPE_BUMPER, {3, 1, 0}, 90},
                             {TRACKPLAN_ELEMENT_TYPE_BUMPER, {3, 2, 0}, 90}});
            Element* last = nullptr;
            for (Element* element : layout.elements()) {
                // More than two contact points make a cell a junction. Keeping the one with the
                // greatest position picks the second junction, the one the walk reaches from the
                // first.
                if (element->geoModel()->contactPoints().size() > 2 &&
                    (last == nullptr || last->position() < element->position())) {
                    last = element;
                }
            }
            layout.add(std::unique_ptr<MicroElement>(make()), last->position(), TrackplanMicroPosition(40, 40, 0));
        };
    };
    const Case cases[] = {
        {"turnout with an open branch",
         [](ReferenceLayout& layout) {
             // The turnout at (2, 3) has neighbours only at (1, 3) and (3, 3). Its third contact
             // point leads to an empty cell, which is the open end the message speaks of.
             layout.placeAll({
                 {TRACKPLAN_ELEMENT_TYPE_BUMPER, {0, 3, 0}, 270},
                 {TRACKPLAN_ELEMENT_TYPE_STRAIGHT, {1, 3, 0}, 90},
                 {TRACKPLAN_ELEMENT_TYPE_2WAYLEFT, {2, 3, 0}, 90},
                 {TRACKPLAN_ELEMENT_TYPE_BUMPER, {3, 3, 0}, 90},
             });
         },
         "Weichen und Kreuzungen dürfen keine offenen Enden haben"},
        {"signal on a junction reached by the walk",
         onReachedJunction([]() -> MicroElement* { return new Signal(SIGNAL_TYPE_SIGNAL_7); }),
         "SIGNAL, STROMANSCHLUSS, ZUBEHÖR oder PRELLBOCK an einer Weiche"},
        {"accessory on a junction reached by the walk",
         onReachedJunction([]() -> MicroElement* { return new Accessory(); }),
         "SIGNAL, STROMANSCHLUSS, ZUBEHÖR oder PRELLBOCK an einer Weiche"},
        {"power supply on a junction reached by the walk",
         onReachedJunction([]() -> MicroElement* { return new PowerSupply(); }), ""},
        {"element without geometry",
         [](ReferenceLayout& layout) {
             // The element keeps its place in the plan and loses only its geometry, so the plan
             // isn't empty and the failure comes from the build itself.
             layout.place(TRACKPLAN_ELEMENT_TYPE_STRAIGHT, TrackplanPosition(0, 0, 0), 0)->setGeoModel(nullptr);
         },
         "Init Build failed!"},
    };
    for (const Case& c : cases) {
        ReferenceLayout layout(c.what);
        c.build(layout);
        EXPECT_EQ(c.thrown, thrownBySave(layout)) << c.what;
    }

    AnalysedTrackplan empty;
    try {
        empty.save();
        // Reached only when save() returns. Without this line a plan that is wrongly accepted
        // would pass the test unnoticed.
        ADD_FAILURE() << "an empty plan is analysed";
    } catch (const char* message) {
        EXPECT_STREQ("Keine Gleisplanelemente vorhanden!", message);
    }
}

namespace {

// bumper, straight, straight turned by `rotation` at (2, 0), straight,
// bumper from left to right: the walk crosses (2, 0) from left to right.
std::unique_ptr<ReferenceLayout> horizontalLine(double rotation)
{
    // The middle straight may be turned by 90 or 270. Both keep the line connected, but the
    // contact points swap sides, so the walk crosses the same cell by the turned geometry.
    std::unique_ptr<ReferenceLayout> layout(new ReferenceLayout("horizontal line"));
    layout->placeAll({
        {TRACKPLAN_ELEMENT_TYPE_BUMPER, {0, 0, 0}, 270},
        {TRACKPLAN_ELEMENT_TYPE_STRAIGHT, {1, 0, 0}, 90},
        {TRACKPLAN_ELEMENT_TYPE_STRAIGHT, {2, 0, 0}, rotation},
        {TRACKPLAN_ELEMENT_TYPE_STRAIGHT, {3, 0, 0}, 90},
        {TRACKPLAN_ELEMENT_TYPE_BUMPER, {4, 0, 0}, 90},
    });
    return layout;
}

// The same from top to bottom through (0, 2).
std::unique_ptr<ReferenceLayout> verticalLine(double rotation)
{
    std::unique_ptr<ReferenceLayout> layout(new ReferenceLayout("vertical line"));
    layout->placeAll({
        {TRACKPLAN_ELEMENT_TYPE_BUMPER, {0, 0, 0}, 0},
        {TRACKPLAN_ELEMENT_TYPE_STRAIGHT, {0, 1, 0}, 0},
        {TRACKPLAN_ELEMENT_TYPE_STRAIGHT, {0, 2, 0}, rotation},
        {TRACKPLAN_ELEMENT_TYPE_STRAIGHT, {0, 3, 0}, 0},
        {TRACKPLAN_ELEMENT_TYPE_BUMPER, {0, 4, 0}, 180},
    });
    return layout;
}

} // namespace

// The analysis derives from a signal's place in its cell, and from the way the walk crosses that
// cell, whether it applies along the track or against it. The place counts as stored, without the
// element's rotation: on the horizontal line (0, -60) gives BACKWARDS at 90 and at 270 degrees. On
// the dividing line itself the outcome depends on the passage: y = 0 counts as FORWARDS from left
// to right, while x = 0 counts as BACKWARDS from top to bottom.
TEST(NetBuilderTest, SignalsApplyInTheDirectionTheirSideOfTheTrackGives)
{
    const auto FORWARDS = TRACK_POINT_DIRECTIONAL_VALIDITY_FORWARDS;
    const auto BACKWARDS = TRACK_POINT_DIRECTIONAL_VALIDITY_BACKWARDS;
    const auto BOTH = TRACK_POINT_DIRECTIONAL_VALIDITY_BOTH;
    struct Case {
        const char* passage;
        layout_factory_t layout;
        TrackplanPosition cell;
        TrackplanMicroPosition signal;
        track_point_directional_validity_t validity;
    };
    const Case cases[] = {
        // Left to right (5, 4), the track running with the walk: the half
        // with y >= 0 as stored, the right-hand side of the way.
        {"(5, 4)", [] { return horizontalLine(90); }, {2, 0, 0}, {0, 60, 0}, FORWARDS},
        {"(5, 4)", [] { return horizontalLine(90); }, {2, 0, 0}, {40, 0, 0}, FORWARDS},
        {"(5, 4)", [] { return horizontalLine(90); }, {2, 0, 0}, {0, -60, 0}, BACKWARDS},
        {"(5, 4)", [] { return horizontalLine(90); }, {2, 0, 0}, {50, -50, 0}, BACKWARDS},
        {"(5, 4)", [] { return horizontalLine(90); }, {2, 0, 0}, {-50, -50, 0}, BACKWARDS},
        {"(5, 4) turned", [] { return horizontalLine(270); }, {2, 0, 0}, {-40, 0, 0}, FORWARDS},
        {"(5, 4) turned", [] { return horizontalLine(270); }, {2, 0, 0}, {0, -60, 0}, BACKWARDS},
        // Top to bottom (2, 7): the half with x < 0.
        {"(2, 7)", [] { return verticalLine(0); }, {0, 2, 0}, {-40, 0, 0}, FORWARDS},
        {"(2, 7)", [] { return verticalLine(0); }, {0, 2, 0}, {40, 0, 0}, BACKWARDS},
        {"(2, 7) centre", [] { return verticalLine(0); }, {0, 2, 0}, {0, 0, 0}, BACKWARDS},
        {"(2, 7) turned", [] { return verticalLine(180); }, {0, 2, 0}, {-50, 50, 0}, FORWARDS},
        // Bottom to top (7, 2) on a track laid against the walk.
        {"(7, 2) inverted", ReferenceLayout::lineWithReversingLoop, {4, 2, 0}, {60, 0, 0}, BACKWARDS},
        {"(7, 2) inverted", ReferenceLayout::lineWithReversingLoop, {4, 2, 0}, {-60, 0, 0}, FORWARDS},
        // A curve turned by 45 degrees (8, 4), against the walk.
        {"(8, 4) inverted", ReferenceLayout::yard, {3, 5, 0}, {0, -60, 0}, FORWARDS},
        {"(8, 4) inverted", ReferenceLayout::yard, {3, 5, 0}, {60, 0, 0}, BACKWARDS},
        // Left through the cell centre: no entry in the table.
        {"bumper", ReferenceLayout::yard, {0, 6, 0}, {0, -60, 0}, BOTH},
        // The entry element is left before it is entered.
        {"entry element", ReferenceLayout::oval, {0, 0, 0}, {40, 40, 0}, BOTH},
    };
    for (const Case& c : cases) {
        const auto layout = c.layout();
        // The layout owns the signal and the plain pointer is kept to read the result after
        // save(), so the layout has to live until the end of the case.
        Signal* signal = dynamic_cast<Signal*>(
            layout->add(std::unique_ptr<MicroElement>(new Signal(SIGNAL_TYPE_SIGNAL_7)), c.cell, c.signal));
        AnalysedTrackplan plan;
        layout->fill(plan);
        EXPECT_EQ(0, plan.save()) << c.passage;
        EXPECT_EQ(c.validity, signal->directionalValidity()) << c.passage << " " << c.signal.print();
        // The signal's own direction knows only two values. BOTH therefore falls to INVERSE, as in
        // the cases "bumper" and "entry element"; only FORWARDS gives FORWARD.
        EXPECT_EQ(c.validity == FORWARDS ? TRACKPLAN_DIRECTION_FORWARD : TRACKPLAN_DIRECTION_INVERSE,
                  signal->directionalValidityOfSignal().get())
            << c.passage;
    }
}

TEST(NetBuilderTest, AnElementWithOneContactPointEndsItsTrack)
{
    // Stubs instead of bumpers at the ends of the yard.
    GeoModel stub;
    // Joining a point to itself gives a geometry with a single contact point. The stub is declared
    // before the layout and the plan, so it outlives the elements that point to it.
    stub.addConnection(TrackplanMicroPosition(0, -120, 0), TrackplanMicroPosition(0, -120, 0), STATE_PLAIN);
    const auto layout = ReferenceLayout::yard();
    // These are the four ends of the yard. groupAt() gives the element whose geometry is replaced,
    // while its cell and rotation stay, so the neighbours still meet it.
    for (const TrackplanPosition& end : {TrackplanPosition(0, 6, 0), TrackplanPosition(3, 6, 0),
                                         TrackplanPosition(4, 5, 0), TrackplanPosition(4, 7, 0)}) {
        layout->groupAt(end)->setGeoModel(&stub);
    }
    AnalysedTrackplan plan;
    layout->fill(plan);
    EXPECT_EQ(0, plan.save());
    ASSERT_EQ(1u, plan.segments().size());
    Railnet* net = plan.segments().front()->railnet;
    // Every track joins the turnout to one stub; none runs on past a stub.
    EXPECT_EQ("4 tracks, 8 intersections, 4 blocks, 8 elements, segments [ 2 2 | 2 2 | 2 | 2 2 ]",
              AnalysedTrackplan::summary(plan.segments().front()));
    Element* turnout = layout->elementAt(TrackplanPosition(2, 6, 0));
    for (Track* track : net->edges()) {
        Element* start = track->getStartElement(TRACKPLAN_DIRECTION_FORWARD);
        Element* end = track->getEndElement(TRACKPLAN_DIRECTION_FORWARD);
        // The comparison of the two truth values demands that exactly one end is the turnout. A
        // track from stub to stub fails here, and so does one that starts and ends at the turnout.
        EXPECT_TRUE((start == turnout) != (end == turnout)) << track->print();
        EXPECT_EQ(&stub, (start == turnout ? end : start)->geoModel()) << track->print();
    }
}

TEST(NetBuilderTest, TheWalkIsBoundByThePlanNotByAFixedNumberOfSteps)
{
    // More elements than the ten thousand steps an earlier bound allowed.
    const long length = 10050;
    ReferenceLayout layout("long line");
    layout.place(TRACKPLAN_ELEMENT_TYPE_BUMPER, TrackplanPosition(0, 0, 0), 270);
    // Fills the places 1 to 10048 with straights. Together with the bumpers at 0 and 10049 that
    // makes 10050 elements.
    for (long x = 1; x + 1 < length; ++x) {
        layout.place(TRACKPLAN_ELEMENT_TYPE_STRAIGHT, TrackplanPosition(x, 0, 0), 90);
    }
    layout.place(TRACKPLAN_ELEMENT_TYPE_BUMPER, TrackplanPosition(length - 1, 0, 0), 90);
    AnalysedTrackplan plan;
    layout.fill(plan);
    EXPECT_EQ(0, plan.save());
    ASSERT_EQ(1u, plan.segments().size());
    EXPECT_EQ(static_cast<size_t>(length), plan.segments().front()->elements.size());
    // No junction divides the line, so however long it is, it stays a single track.
    EXPECT_EQ(1u, plan.segments().front()->railnet->numEdges());
}

namespace {

// The oval's two isolators and three sensor switches.
std::unique_ptr<ReferenceLayout> ovalWithSensorSwitches()
{
    auto layout = ReferenceLayout::oval();
    for (const TrackplanPosition& cell :
         {TrackplanPosition(1, 1, 0), TrackplanPosition(2, 0, 0), TrackplanPosition(1, 0, 0)}) {
        layout->add(std::unique_ptr<MicroElement>(new SensorSwitch(SENSOR_TYPE_SWITCH)), cell,
                    TrackplanMicroPosition(110, 0, 0));
    }
    return layout;
}

} // namespace

TEST(NetBuilderTest, PureDigitalLayoutsAreDrivenBySensorBlocks)
{
    // Settings is a singleton that other tests share, so the value found is remembered here for
    // the last line of the test.
    const bool wasPureDigital = Settings::getInstance()->isPureDigital();
    struct Case {
        bool pureDigital;
        size_t blocks;
    };
    // The setting decides which micro elements part the blocks. On a closed loop each delimiter
    // ends one block and begins the next, so there are as many blocks as delimiters: two from the
    // isolators, three from the sensor switches.
    for (const Case& c : {Case{false, 2}, Case{true, 3}}) {
        Settings::getInstance()->setPureDigital(c.pureDigital);
        const auto layout = ovalWithSensorSwitches();
        AnalysedTrackplan plan;
        layout->fill(plan);
        EXPECT_EQ(0, plan.save());
        ASSERT_EQ(1u, plan.segments().size());
        EXPECT_EQ(c.blocks, plan.segments().front()->blocknet->blocks().size()) << c.pureDigital;
    }
    Settings::getInstance()->setPureDigital(wasPureDigital);
}

namespace {

// The local ids of the blocks on the delimiter's two sides, "-" for none.
std::string sidesOf(const Isolator* delimiter)
{
    std::string text;
    for (isolator_block_select_t side : {ISOLATOR_BLOCK_SELECT_1, ISOLATOR_BLOCK_SELECT_2}) {
        const Block* block = delimiter->getBlock(side);
        // The texts read "1 2", "1 -" or "- -". The blank goes in only before the second side,
        // when the text is no longer empty.
        text += (text.empty() ? "" : " ") + (block == nullptr ? std::string("-") : std::to_string(block->getLocalId()));
    }
    return text;
}

} // namespace

// One plan is analysed again and again over the same micro elements, so links from an earlier run
// could survive in them. After each run the delimiters in use must point to blocks of the net the
// segment keeps, and the others to none.
TEST(NetBuilderTest, DelimitersKnowOnlyTheBlocksOfTheNetTheSegmentKeeps)
{
    const bool wasPureDigital = Settings::getInstance()->isPureDigital();
    const auto layout = ovalWithSensorSwitches();
    {
        AnalysedTrackplan plan;
        layout->fill(plan);
        // Rebuilds in the same kind of operation and after a switch.
        for (bool pureDigital : {false, false, true, true, false}) {
            Settings::getInstance()->setPureDigital(pureDigital);
            ASSERT_EQ(0, plan.save());
            const Blocknet* kept = plan.segments().front()->blocknet;
            const micro_element_type_t delimiting = pureDigital ? MICRO_ELEMENT_SENSOR : MICRO_ELEMENT_ISOLATOR;
            for (MicroElement* m : layout->microElements()) {
                // Sensor switches are reached through Isolator as well, so both kinds of delimiter
                // are read with the same calls. The results are used without a check, so this
                // layout may hold only micro elements that are Isolators.
                const Isolator* delimiter = dynamic_cast<Isolator*>(m);
                if (m->type() != delimiting) {
                    EXPECT_EQ("- -", sidesOf(delimiter)) << pureDigital;
                    continue;
                }
                Block* first = delimiter->getBlock(ISOLATOR_BLOCK_SELECT_1);
                Block* second = delimiter->getBlock(ISOLATOR_BLOCK_SELECT_2);
                ASSERT_TRUE(first != nullptr && second != nullptr) << pureDigital;
                // find() ties the blocks to the net of this run. Being non-null isn't enough,
                // since a pointer left from an earlier run would be non-null too.
                EXPECT_TRUE(kept->find(first) && kept->find(second)) << pureDigital << " " << sidesOf(delimiter);
                EXPECT_EQ(second, delimiter->getOppositeBlock(first)) << pureDigital;
            }
        }
    }
    // The inner scope has ended and the plan is gone with its nets, but the layout and its micro
    // elements live on. Their block pointers must have been cleared by then, or they would point
    // to destroyed blocks.
    for (MicroElement* m : layout->microElements()) {
        EXPECT_EQ("- -", sidesOf(dynamic_cast<Isolator*>(m))) << "after the plan is gone";
    }
    Settings::getInstance()->setPureDigital(wasPureDigital);
}
