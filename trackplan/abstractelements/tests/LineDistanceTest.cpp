/*
 * Exercises the records of lengths and distances that a Block keeps for pairs of element ids. The
 * tests store records with setLDPs and read them back through getLDPs, getLineLength and
 * getDistanceLength, which covers the key of a pair, the turning of a record, the choice among
 * several lengths and the distance derived from the far delimiter. The last two tests remove
 * records and check which measure objects are handed to the trackplan manager.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "template/Settings.h"
#include "testsupport/CapturedOutput.h"
#include "trackplan/ITrackplanManager.h"
#include "trackplan/tests/support/RecordingTrackplanManager.h"
#include "trackplan/abstractelements/Block.h"
#include "trackplan/abstractelements/IMeasureObject.h"
#include "trackplan/microelements/specifications/Isolator.h"

using namespace norvane;
using namespace norvane::railroadcontrol::trackplan;
using norvane::railroadcontrol::trackplan::testsupport::RecordingTrackplanManager;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;

namespace {

physics::Length mm(double value)
{
    return physics::Length(value, physics::LENGTH_UNIT_MILLIMETER);
}

double inMm(const physics::Length& length)
{
    return length.get(physics::LENGTH_UNIT_MILLIMETER);
}

// The id is what the recording manager lists in removed, so distinct ids tell the measures apart
// there.
struct FakeMeasure : IMeasureObject {
    explicit FakeMeasure(int id) : id(id) {}
    int measureId() const override { return id; }
    int id;
};

// A length of 0 counts as unknown, so a test fills in just the kinds it wants to be considered.
// Start id, end id and measure object keep their defaults.
LineDistanceProperties lengths(double manual, double calculated, double estimated, double elements)
{
    LineDistanceProperties p;
    p.manualLength = mm(manual);
    p.calculatedLength = mm(calculated);
    p.estimatedLength = mm(estimated);
    p.numberOfElements = elements;
    return p;
}

// A block with in-delimiter 1, out-delimiter 2 and a signal 10 inside.
class LineDistanceTest : public ::testing::Test {
protected:
    // Only the two isolators are added to the block; the signal is tied to it through the records
    // stored under its id.
    LineDistanceTest() : signal_(MICRO_ELEMENT_SIGNAL)
    {
        in_.setId(1);
        out_.setId(2);
        signal_.setId(10);
        block_.addIsolator(&in_, true);
        block_.addIsolator(&out_, false);
    }

    // Members are destroyed in reverse order, so block_, declared last, goes before the elements
    // it refers to.
    Isolator in_;
    Isolator out_;
    MicroElement signal_;
    Block block_;
};

} // namespace

TEST_F(LineDistanceTest, EveryUnorderedPairOfIdsHasItsOwnRecord)
{
    // Pairs whose larger id is negative share a key when the larger id is
    // sign-extended into the lower half; an unsigned key keeps them apart.
    const std::vector<std::pair<int, int>> pairs = {
        {1, 2}, {-5, -3}, {-7, -3}, {-3, 4}, {0, -1}, {INT_MIN, INT_MAX}, {INT_MIN, -1}, {INT_MAX, INT_MAX - 1}, {0, 0},
    };
    // Each pair stores its index plus one, so two pairs sharing a key would show up as a wrong
    // number: {-5, -3} is the second pair and must still read 2 after {-7, -3} has stored 3.
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        LineDistanceProperties p;
        p.numberOfElements = static_cast<double>(i + 1);
        block_.setLDPs(pairs[i].first, pairs[i].second, p);
    }
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        SCOPED_TRACE(i);
        for (const std::pair<int, int>& asked : {pairs[i], std::make_pair(pairs[i].second, pairs[i].first)}) {
            LineDistanceProperties* found = block_.getLDPs(asked.first, asked.second);
            ASSERT_NE(nullptr, found);
            EXPECT_EQ(static_cast<double>(i + 1), found->numberOfElements);
            // The ids follow the order of the question, not the order in which the pair was
            // stored.
            EXPECT_EQ(asked.first, found->startID);
            EXPECT_EQ(asked.second, found->endID);
        }
    }
    // The pair -3 and -4 was never stored, though both neighbours -5 and -3 are in use.
    EXPECT_EQ(nullptr, block_.getLDPs(-3, -5 + 1));
    EXPECT_TRUE(block_.hasLDPsForID(INT_MIN));
    EXPECT_FALSE(block_.hasLDPsForID(99));
}

TEST_F(LineDistanceTest, RecordTurnsToTheAskedDirection)
{
    EXPECT_FALSE(block_.hasLDPsStored());
    LineDistanceProperties p = lengths(0, 850, 0, 4);
    p.verticalHeight = mm(12);
    // A stale id that setLDPs must replace with its own arguments; otherwise 99 would turn up in
    // the record read below.
    p.startID = 99;
    block_.setLDPs(7, 3, p);
    EXPECT_TRUE(block_.hasLDPsStored());

    // Stored from 7 to 3 with a height of 12, the record reads -12 from 3 to 7, since a climb one
    // way is a descent the other way. The sign may change only when the direction does, so the
    // three questions below give -12, -12 and 12.
    LineDistanceProperties* turned = block_.getLDPs(3, 7);
    ASSERT_NE(nullptr, turned);
    EXPECT_EQ(3, turned->startID);
    EXPECT_EQ(7, turned->endID);
    EXPECT_DOUBLE_EQ(-12, inMm(turned->verticalHeight));
    EXPECT_DOUBLE_EQ(-12, inMm(block_.getLDPs(3, 7)->verticalHeight)) << "asked the same way again";
    EXPECT_DOUBLE_EQ(12, inMm(block_.getLDPs(7, 3)->verticalHeight));

    // A record from an element to itself has no direction to turn.
    block_.setLDPs(5, 5, p);
    block_.getLDPs(5, 5);
    EXPECT_DOUBLE_EQ(12, inMm(block_.getLDPs(5, 5)->verticalHeight));

    // Stored again for a known pair: the record is overwritten.
    block_.setLDPs(3, 7, lengths(500, 0, 0, 0));
    // A length has no direction: stored from 3 to 7, it reads 500 from 7 to 3 as well.
    EXPECT_DOUBLE_EQ(500, inMm(block_.getLineLength(7, 3)));
}

TEST_F(LineDistanceTest, BestKnownLengthWins)
{
    // The standard length comes from the settings, so the expected value is computed from it
    // instead of being written as a number.
    const double element = Settings::getInstance()->getStandardElementLengthInMm();
    struct Case {
        LineDistanceProperties p;
        double length;
        bool logged;
    };
    // The order is manual, calculated, estimated, then the number of elements times the standard
    // length. Zero and negative values are passed over, so a manual length of -5 with nothing else
    // usable ends at 0 and logs a message.
    const Case cases[] = {
        {lengths(300, 850, 700, 4), 300, false},
        {lengths(0, 850, 700, 4), 850, false},
        {lengths(0, 0, 700, 4), 700, false},
        {lengths(0, 0, 0, 3), 3 * element, false},
        {lengths(-5, 0, 0, -1), 0, true},
        {lengths(0, 0, 0, -2), 0, true},
    };
    for (const Case& c : cases) {
        block_.setLDPs(1, 2, c.p);
        // Starts at -1 so that an assignment that never happened cannot pass for the expected 0.
        double length = -1;
        const std::string log = capturedOutput([&] { length = inMm(block_.getLineLength(1, 2)); });
        EXPECT_DOUBLE_EQ(c.length, length);
        EXPECT_EQ(c.logged, contains(log, "Strecke/Abstand zwischen 1 und 2 hat keine gültige Länge.")) << log;
    }
    // A pair without a record also gives 0.
    EXPECT_DOUBLE_EQ(0, inMm(block_.getLineLength(1, 3)));
}

TEST_F(LineDistanceTest, DistanceKnownOnlyFromTheFarSideIsDerivedFromTheLine)
{
    struct Case {
        LineDistanceProperties toIn;
        LineDistanceProperties toOut;
        double line;
        double distance;
    };
    // In the first case the far record is manual and beats the estimated near one: 1000 - 200 =
    // 800. With a line of only 150 the difference would be -50, and the result stops at 0.
    const Case cases[] = {
        // Estimated from the near delimiter, manual from the far one.
        {lengths(0, 0, 300, 0), lengths(200, 0, 0, 0), 1000, 800},
        {lengths(0, 0, 300, 0), lengths(200, 0, 0, 0), 150, 0},
        // Equal quality: the direct record.
        {lengths(0, 0, 300, 0), lengths(0, 0, 200, 0), 1000, 300},
        // Nothing known directly: only the far side.
        {lengths(0, 0, 0, 0), lengths(0, 0, 200, 0), 1000, 800},
    };
    for (const Case& c : cases) {
        // Each case overwrites the three records of the one before, so nothing carries over.
        block_.setLDPs(10, 1, c.toIn);
        block_.setLDPs(10, 2, c.toOut);
        block_.setLDPs(1, 2, lengths(c.line, 0, 0, 0));
        capturedOutput([&] {
            EXPECT_DOUBLE_EQ(c.distance, inMm(block_.getDistanceLength(&in_, &signal_, {&in_, &out_})));
            // Swapping the two ends along with the delimiter pair must not change the distance.
            EXPECT_DOUBLE_EQ(c.distance, inMm(block_.getDistanceLength(&signal_, &in_, {&out_, &in_})));
        });
    }
    // An isolator that is not one of the passed delimiters gives a distance of 0 and a message
    // naming both ids.
    Isolator stranger;
    stranger.setId(30);
    const std::string log =
        capturedOutput([&] { EXPECT_DOUBLE_EQ(0, inMm(block_.getDistanceLength(&stranger, &signal_, {&in_, &out_}))); });
    EXPECT_TRUE(contains(log, "Der Abstand zw. 30 und 10 befindet sich nicht im Block 0")) << log;
}

TEST_F(LineDistanceTest, CombinationsPairEveryInWithEveryOutDelimiter)
{
    // With the fixture's delimiters this makes two in and three out, hence 2 * 3 = 6 combinations.
    Isolator in2, out2, out3;
    block_.addIsolator(&in2, true);
    block_.addIsolator(&out2, false);
    block_.addIsolator(&out3, false);
    block_.generateDelimiterCombinations();
    const Block::delimiter_combinations_t combinations = block_.getDelimiterCombinations();
    EXPECT_EQ(6u, combinations.size());
    // A set of the same size shows that none of the six pairs is repeated.
    const std::set<std::pair<Isolator*, Isolator*>> distinct(combinations.begin(), combinations.end());
    EXPECT_EQ(6u, distinct.size());
    EXPECT_TRUE(block_.isCombiValidInOutDelim(&in2, &out3));
    EXPECT_TRUE(block_.isCombiValidInOutDelim(&out3, &in2));
    // Two out-delimiters never form a valid pair, whereas the order within an in/out pair does not
    // matter.
    EXPECT_FALSE(block_.isCombiValidInOutDelim(&out2, &out3));

    // Without an in-delimiter there is nothing to pair with, so the result is empty.
    Block oneSided;
    oneSided.addIsolator(&out2, false);
    oneSided.generateDelimiterCombinations();
    EXPECT_TRUE(oneSided.getDelimiterCombinations().empty());
}

TEST_F(LineDistanceTest, RemovedRecordsTakeTheirMeasureObjectsWithThem)
{
    FakeMeasure line(100), toSignal(101), other(102);
    // Leaves the lengths at their defaults, which is why the dump below shows zeros and -1
    // elements.
    auto stored = [&](int a, int b, IMeasureObject* measure) {
        LineDistanceProperties p;
        p.measureObj = measure;
        block_.setLDPs(a, b, p);
    };
    stored(1, 2, &line);
    stored(10, 1, &toSignal);
    stored(20, 21, &other);
    stored(10, 2, nullptr);
    // Turns delimiters 1 and 2 into a combination, the line that removeLDPsFromEG is expected to
    // clear below.
    block_.generateDelimiterCombinations();
    const std::string dump = block_.printStoredLDPs();
    EXPECT_TRUE(contains(dump, "Block ID 0 hat 4 Längen/Abstände gespeichert:")) << dump;
    EXPECT_TRUE(contains(dump, "  Start: 1, End: 2, mObjID: 100, manL: 0, calcL: 0, estL: 0, vH: 0, numElems: -1"))
        << dump;

    RecordingTrackplanManager manager;
    // Both records of element 10 go, but only one has a measure object, so the manager is asked
    // once, for 101.
    block_.removeAllLDPsForMelID(10, &manager);
    EXPECT_EQ(std::vector<int>({101}), manager.removed);
    EXPECT_EQ(nullptr, block_.getLDPs(10, 2));
    EXPECT_NE(nullptr, block_.getLDPs(1, 2));

    block_.removeLDPsFromEG(&manager);
    EXPECT_EQ(std::vector<int>({101, 100}), manager.removed);
    EXPECT_EQ(nullptr, block_.getLDPs(1, 2));
    EXPECT_NE(nullptr, block_.getLDPs(20, 21)) << "not a line of the block";
}

TEST_F(LineDistanceTest, ADroppedMeasureLeavesNoRecordAndIsNotAskedToGo)
{
    // The first measure is named by two records, so dropping it has to clear both and not stop at
    // the first match.
    FakeMeasure going(100), staying(101);
    LineDistanceProperties p;
    p.measureObj = &going;
    block_.setLDPs(1, 2, p);
    block_.setLDPs(10, 1, p);
    p.measureObj = &staying;
    block_.setLDPs(10, 2, p);
    block_.generateDelimiterCombinations();

    block_.dropLDPsOfMeasure(&going);
    EXPECT_EQ(nullptr, block_.getLDPs(1, 2));
    EXPECT_EQ(nullptr, block_.getLDPs(10, 1));
    ASSERT_NE(nullptr, block_.getLDPs(10, 2));
    // What is left names only the measure that stays.
    RecordingTrackplanManager manager;
    block_.removeAllLDPsForMelID(10, &manager);
    block_.removeLDPsFromEG(&manager);
    // Measure 100 is missing here: its records went without a request to the manager, so the later
    // removals find only 101.
    EXPECT_EQ(std::vector<int>({101}), manager.removed);
}
