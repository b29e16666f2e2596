/*
 * Checks how measures between two micro elements are filed in the block they share, how missing
 * ones are counted in cells and handed to a manager, and how editing the plan drops them. Most
 * tests start from one oval of four blocks, which is filled into a plan and saved first because
 * the blocks come from that save. Records enter through addLineDistanceProperties_ and are looked
 * up again in the blocks by start and end id. Counting hands its results to the recording manager,
 * and a test feeds them back in to show that they are not counted twice.
 */
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "testsupport/CapturedOutput.h"
#include "trackplan/ITrackplanManager.h"
#include "trackplan/tests/support/RecordingTrackplanManager.h"
#include "trackplan/abstractelements/Block.h"
#include "trackplan/abstractelements/LineDistanceProperties.h"
#include "trackplan/actions/Signal.h"
#include "trackplan/microelements/specifications/SensorSwitch.h"
#include "trackplan/tests/support/AnalysedTrackplan.h"
#include "trackplan/tests/support/ReferenceLayout.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::trackplan;
using namespace norvane::railroadcontrol::trackplan::testsupport;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;
namespace physics = norvane::physics;

namespace {

// The oval of the reference layouts cut into four blocks by isolators 1 to
// 4, clockwise from the top left; signal 11 and sensor switch 21 inside the
// top block; analysed.
struct MeasuredOval {
    MeasuredOval() : layout(ReferenceLayout::oval())
    {
        // The plain oval has two isolators and so two blocks, one fewer than counting asks for.
        // Two more give four blocks: 1-2 on top, 2-3 round the right end, 3-4 at the bottom and
        // 4-1 round the left end.
        layout->addIsolator(TrackplanPosition(2, 0, 0), TrackplanMicroPosition(110, 0, 0));
        layout->addIsolator(TrackplanPosition(1, 1, 0), TrackplanMicroPosition(-110, 0, 0));
        // A copy taken before the signal and the sensor switch go in, so it holds the isolators
        // alone.
        const std::vector<MicroElement*> added = layout->microElements();
        // The layout lists its own two isolators first and the added ones after them. Taking 0, 2,
        // 1, 3 puts them in clockwise order, so that index plus one is the id.
        isolators = {static_cast<Isolator*>(added[0]), static_cast<Isolator*>(added[2]),
                     static_cast<Isolator*>(added[1]), static_cast<Isolator*>(added[3])};
        for (size_t i = 0; i < isolators.size(); ++i) {
            isolators[i]->setId(static_cast<int>(i) + 1);
        }
        signal = static_cast<Signal*>(layout->add(std::unique_ptr<MicroElement>(new Signal(SIGNAL_TYPE_SIGNAL_6)),
                                                  TrackplanPosition(2, 0, 0), TrackplanMicroPosition(0, 60, 0)));
        signal->setId(11);
        sensor = static_cast<SensorSwitch*>(layout->add(std::unique_ptr<MicroElement>(new SensorSwitch()),
                                                        TrackplanPosition(2, 0, 0), TrackplanMicroPosition(-60, 0, 0)));
        sensor->setId(21);
        layout->fill(plan);
        // A constructor cannot use the ASSERT macros, which return from the function, so a failed
        // save is reported and the test goes on.
        EXPECT_EQ(0, plan.save());
    }
    // Runs before the members are destroyed, so the signal lets go of its links while the plan and
    // its blocks still exist.
    ~MeasuredOval() { signal->resetAnalysisLinks(); }

    // Returns the first block that accepts both isolators as its delimiters, or null when no block
    // has this pair, for example isolators 1 and 3. It needs a saved plan, as it looks in the
    // first segment.
    Block* blockWith(Isolator* a, Isolator* b)
    {
        for (Block* block : plan.segments().front()->blocknet->blocks()) {
            if (block->isCombiValidInOutDelim(a, b)) {
                return block;
            }
        }
        return nullptr;
    }

    std::unique_ptr<ReferenceLayout> layout;
    std::vector<Isolator*> isolators;
    Signal* signal;
    SensorSwitch* sensor;
    // Declared last and so destroyed first: the layout with the elements outlives the plan that
    // points to them.
    AnalysedTrackplan plan;
};

} // namespace

TEST(LineDistanceMeasuringTest, ARecordIsFiledInTheOneBlockBothMicroElementsBelongTo)
{
    // Neither this isolator nor the second signal is put into a layout or plan, so no block knows
    // them.
    Isolator elsewhere;
    elsewhere.setId(99);
    Signal secondSignal(SIGNAL_TYPE_SIGNAL_6);
    secondSignal.setId(12);
    struct Case {
        const char* what;
        int start;
        int end;
        rv_add_ldp_t expected;
        const char* logged;
        // Delimiters of the block that gets the record.
        int blockFrom;
        int blockTo;
    };
    // Micro elements: 1 to 4 the isolators, 11 the signal and 21 the sensor
    // switch in block 1-2, 12 a second signal, 99 an isolator of no block,
    // 0 none.
    const Case cases[] = {
        {"two delimiters of one block", 2, 1, RV_ADD_LDP_SUCCESS, "", 1, 2},
        {"a delimiter and a signal inside", 11, 1, RV_ADD_LDP_SUCCESS, "", 1, 2},
        {"a signal outside the delimiter's blocks", 3, 11, RV_ADD_LDP_ERROR_DELIMITER_MELEM_NOT_SAME_BLOCK,
         "10: Keinen Block gefunden, zu dem Begrenzer UND MicroElement gehören", 0, 0},
        // In mixed operation a sensor switch inside a block is no delimiter
        // of it.
        {"a delimiter and a sensor switch inside", 21, 2, RV_ADD_LDP_SUCCESS, "", 1, 2},
        {"a delimiter and a sensor switch outside its blocks", 3, 21, RV_ADD_LDP_ERROR_DELIMITERS_NOT_SAME_BLOCK,
         "9: Start- UND Endpunkt begrenzen keinen gemeinsamen Block", 0, 0},
        {"delimiters of different blocks", 1, 3, RV_ADD_LDP_ERROR_DELIMITERS_NOT_SAME_BLOCK,
         "9: Start- UND Endpunkt begrenzen keinen gemeinsamen Block", 0, 0},
        {"a delimiter of no block", 11, 99, RV_ADD_LDP_ERROR_DELIMITERS_NOT_BLOCK_START_END,
         "11: Keines der gewählten Objekte ist einem Blockanfang oder -ende zuzuordnen", 0, 0},
        {"two signals", 11, 12, RV_ADD_LDP_ERROR_START_END_NO_DELIMITER,
         "12: Weder Start- noch Endpunkt ist ein Begrenzer", 0, 0},
        {"no start", 0, 1, RV_ADD_LDP_ERROR_NULLPTR_NO_DELIMITER_NO_BLOCK, "8: NULL-Pointer", 0, 0},
        {"no end", 1, 0, RV_ADD_LDP_ERROR_NULLPTR_NO_DELIMITER_NO_BLOCK, "8: NULL-Pointer", 0, 0},
    };
    for (const Case& c : cases) {
        // A fresh oval for each case, so that no record of an earlier case can answer for this
        // one.
        MeasuredOval oval;
        // Turns a case's id into the pointer the plan expects. The default branch is for isolators
        // 1 to 4, at index id - 1; another id would read outside the vector.
        const auto mel = [&](int id) -> MicroElement* {
            switch (id) {
            case 0:
                return nullptr;
            case 11:
                return oval.signal;
            case 12:
                return &secondSignal;
            case 21:
                return oval.sensor;
            case 99:
                return &elsewhere;
            default:
                return oval.isolators[id - 1];
            }
        };
        // No ids are set here: the start id checked below has to be filled in when the record is
        // added.
        LineDistanceProperties ldp;
        ldp.manualLength = physics::Length(850, physics::LENGTH_UNIT_MILLIMETER);
        rv_add_ldp_t result = RV_ADD_LDP_SUCCESS;
        const std::string log =
            capturedOutput([&] { result = oval.plan.addLineDistanceProperties_(mel(c.start), mel(c.end), ldp); });
        EXPECT_EQ(c.expected, result) << c.what;
        EXPECT_TRUE(contains(log, c.logged)) << c.what << log;
        // A refused record must leave nothing behind in the plan.
        EXPECT_EQ(c.expected == RV_ADD_LDP_SUCCESS, oval.plan.hasAnyBlockLineDistPropsStored()) << c.what;
        // Every block is asked, so a record filed in a wrong block fails just as one missing from
        // the right block does.
        for (Block* block : oval.plan.segments().front()->blocknet->blocks()) {
            const LineDistanceProperties* filed = block->getLDPs(c.start, c.end);
            // The comparison with 0 comes first, because blockFrom 0 would give the index -1.
            const bool expectedHere = c.blockFrom != 0 && block == oval.blockWith(oval.isolators[c.blockFrom - 1],
                                                                                  oval.isolators[c.blockTo - 1]);
            ASSERT_EQ(expectedHere, filed != nullptr) << c.what;
            if (filed != nullptr) {
                EXPECT_EQ(c.start, filed->startID);
                EXPECT_DOUBLE_EQ(850, filed->manualLength.get(physics::LENGTH_UNIT_MILLIMETER));
            }
        }
    }
}

TEST(LineDistanceMeasuringTest, ElementsAreCountedOncePerPairAndHandedOnAsNewMeasures)
{
    MeasuredOval oval;
    // A line entered by hand before it was counted keeps its length.
    LineDistanceProperties entered;
    entered.manualLength = physics::Length(900, physics::LENGTH_UNIT_MILLIMETER);
    // With 0 elements the pair still counts as unmeasured, so it is requested below together with
    // its 900 mm.
    entered.numberOfElements = 0;
    ASSERT_EQ(RV_ADD_LDP_SUCCESS, oval.plan.addLineDistanceProperties_(oval.isolators[1], oval.isolators[0], entered));

    Signal outside(SIGNAL_TYPE_SIGNAL_6);
    outside.setId(12);
    // No element of the oval lies in cell (9,9), so this signal cannot be counted and has to stay
    // in the list.
    outside.setPosition(TrackplanPosition(9, 9, 0), TrackplanMicroPosition(0, 0, 0));
    std::list<Signal*> signals{oval.signal, &outside};
    std::list<Accessory*> uncouplingTracks;
    RecordingTrackplanManager tpm;
    // A count is the number of steps from cell to cell. Isolators 1 and 4 lie in (1,0) and (1,1),
    // joined through (0,0) and (0,1), which makes 3; isolators 2 and 1 lie in adjoining cells,
    // which makes 1. Signals that could be handled are taken out of the list passed in.
    oval.plan.determineStoreNumOfElements_(signals, uncouplingTracks, &tpm);

    // The signal sits in the cell of isolator 2: no element between, kept
    // as 0.5 so that it is not counted again.
    EXPECT_EQ("1-4:3.00 4-3:1.00 3-2:3.00 2-1:1.00 11-1:1.00 11-2:0.50", tpm.counts());
    ASSERT_EQ(6u, tpm.requested.size());
    // Request 3 is the pair 2-1, which keeps its entered length; request 0 is 1-4, for which no
    // length was given.
    EXPECT_DOUBLE_EQ(900, tpm.requested[3].manualLength.get(physics::LENGTH_UNIT_MILLIMETER));
    EXPECT_DOUBLE_EQ(0, tpm.requested[0].manualLength.get(physics::LENGTH_UNIT_MILLIMETER));
    EXPECT_EQ(std::list<Signal*>{&outside}, signals);

    // Once the measures come back into their blocks nothing is counted again.
    for (const LineDistanceProperties& p : tpm.requested) {
        // Ids 11 and 1 to 4 are the ones that occur in the requests. The cast gives both branches
        // of the conditional one type.
        const auto mel = [&](int id) -> MicroElement* {
            return id == 11 ? static_cast<MicroElement*>(oval.signal) : oval.isolators[id - 1];
        };
        // For 2-1 a record with 0 elements is already filed; the counted one has to be accepted
        // all the same.
        ASSERT_EQ(RV_ADD_LDP_SUCCESS, oval.plan.addLineDistanceProperties_(mel(p.startID), mel(p.endID), p));
    }
    // A second manager, so that its list shows the requests of this run alone.
    RecordingTrackplanManager again;
    // The first call removed the signal, so it is put back. The outside one is left out because it
    // would stay in the list.
    signals = {oval.signal};
    oval.plan.determineStoreNumOfElements_(signals, uncouplingTracks, &again);
    EXPECT_EQ("", again.counts());
    // A signal whose lines are already measured still leaves the list, though nothing is requested
    // for it.
    EXPECT_TRUE(signals.empty());
}

TEST(LineDistanceMeasuringTest, LinesAreCountedInSegmentsOfThreeBlocksOrMore)
{
    struct Case {
        std::unique_ptr<ReferenceLayout> layout;
        const char* counts;
        const char* logged;
    };
    Case cases[] = {
        {ReferenceLayout::oval(), "", "Segment 1 hat weniger als 3 Blöcke! Anzahl Gleisplan-Elemente NICHT bestimmt."},
        // Isolator 4 cannot be reached from isolator 1 inside their block.
        {ReferenceLayout::ovalsJoinedByCrossovers(2, 5), "1-2:5.00 1-4:-1.0 3-2:2.00 3-4:6.00 2-1:5.00 4-3:4.00", ">>"},
    };
    for (Case& c : cases) {
        // Starts at 1 for each layout. The expected texts rest on the order in which the layout
        // returns its micro elements.
        int id = 1;
        for (MicroElement* m : c.layout->microElements()) {
            m->setId(id++);
        }
        // Lives for one round of the loop, so it is gone before the layouts in the array are.
        AnalysedTrackplan plan;
        c.layout->fill(plan);
        ASSERT_EQ(0, plan.save());
        // Both lists stay empty, so the requests come from the isolators alone.
        std::list<Signal*> signals;
        std::list<Accessory*> uncouplingTracks;
        RecordingTrackplanManager tpm;
        const std::string log =
            capturedOutput([&] { plan.determineStoreNumOfElements_(signals, uncouplingTracks, &tpm); });
        EXPECT_EQ(c.counts, tpm.counts()) << c.layout->name();
        EXPECT_TRUE(contains(log, c.logged)) << log;
    }
}

TEST(LineDistanceMeasuringTest, EditedElementsAndMicroElementsTakeTheirRecordsAlong)
{
    MeasuredOval oval;
    // No length is set; here it matters only that a record exists.
    LineDistanceProperties ldp;
    ASSERT_EQ(RV_ADD_LDP_SUCCESS, oval.plan.addLineDistanceProperties_(oval.isolators[1], oval.isolators[0], ldp));
    ASSERT_EQ(RV_ADD_LDP_SUCCESS, oval.plan.addLineDistanceProperties_(oval.signal, oval.isolators[0], ldp));
    // Stays usable to the end, as the plan is not saved again and keeps its blocks.
    Block* top = oval.blockWith(oval.isolators[0], oval.isolators[1]);
    RecordingTrackplanManager manager;

    // The signal's record goes with it; the block keeps the other one.
    oval.plan.removeAllLDPsForMel_(oval.signal, &manager);
    EXPECT_EQ(nullptr, top->getLDPs(11, 1));
    EXPECT_NE(nullptr, top->getLDPs(2, 1));
    EXPECT_TRUE(oval.plan.hasAnyBlockLineDistPropsStored());

    // An element view names its cell by "x1", "y1" and "z1"; a cell outside
    // the top block leaves its records alone.
    struct Cell {
        long x, y, z;
        bool recordsLeft;
    };
    // The order counts: the cell that removes the record comes last. Row 3 is outside the oval,
    // whose rows are 0 and 1, while (2,0) holds isolator 2, one end of the record 2-1.
    for (const Cell& c : {Cell{0, 3, 0, true}, Cell{2, 0, 0, false}}) {
        // A bare set of parameters is enough here, as the cell is read by parameter name.
        norvane::parameter::Parameterisable elementView;
        for (const char* name : {"x1", "y1", "z1"}) {
            elementView.addPar(name, norvane::parameter::NORVANE_PAR_COORDINATE_ABS,
                               norvane::parameter::NORVANE_PAR_VISIBILITY_VISIBLE);
        }
        elementView.setPar("x1", c.x);
        elementView.setPar("y1", c.y);
        elementView.setPar("z1", c.z);
        oval.plan.removeAllLDPsForElV_(&elementView, &manager);
        EXPECT_EQ(c.recordsLeft, top->getLDPs(2, 1) != nullptr) << c.x << "," << c.y;
        // With the signal's record gone, 2-1 is the last one left, so removing it empties the
        // whole plan.
        EXPECT_EQ(c.recordsLeft, oval.plan.hasAnyBlockLineDistPropsStored()) << c.x << "," << c.y;
    }
}
