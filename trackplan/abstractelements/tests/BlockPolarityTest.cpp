/*
 * Checks how a block chooses the polarity of its power supply and how it fixes which of its ends
 * counts as the positive one. The cases set the layout flags and put a train on the supply, since
 * the result depends on both the decoder type and the layout. They then call the block directly,
 * without running its timed turns, and read the polarity back from the supply. Tests about
 * entering from a neighbour also need the isolator registered with both blocks, which the pair of
 * rigs below arranges.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "testsupport/CapturedOutput.h"
#include "trackplan/abstractelements/tests/BlockFixture.h"
#include "trackplan/microelements/specifications/Isolator.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::trackplan;
using namespace norvane::railroadcontrol::trackplan::test;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;

namespace {

// Two blocks with their supplies, joined by one isolator.
struct Pair {
    // Each flag tells whether the isolator is an in-delimiter of that block. Different flags mean
    // the positive direction runs on through the joint; equal flags mean the two blocks are
    // oriented against each other.
    Pair(Isolator& iso, bool inOfFirst, bool inOfSecond)
    {
        first.block.setLocalId(1);
        second.block.setLocalId(2);
        iso.setId(50);
        first.block.addIsolator(&iso, inOfFirst);
        second.block.addIsolator(&iso, inOfSecond);
        iso.registerBlock(&first.block, ISOLATOR_BLOCK_SELECT_1);
        iso.registerBlock(&second.block, ISOLATOR_BLOCK_SELECT_2);
    }
    BlockRig first;
    BlockRig second;
};

// Returns the thrown message text, or an empty string when the action throws nothing. Only string
// literals are caught; an exception of another type passes through to the test framework.
std::string thrownBy(const std::function<void()>& action)
{
    std::string thrown;
    capturedOutput([&] {
        try {
            action();
        } catch (const char* text) {
            thrown = text;
        }
    });
    return thrown;
}

class BlockPolarityTest : public BlockFixture {};

} // namespace

TEST_F(BlockPolarityTest, AppliedDirectionSetsThePolarityForTheKindOfTrain)
{
    struct Case {
        decoder_type_t decoder;
        bool pureDigital;
        bool middleRail;
        bool invert;
        bool positive;
        int polarity;
    };
    // For the DC rows the polarity is 0 exactly when invert and positive differ: not inverted and
    // positive gives 0, inverted and positive gives 1.
    const Case cases[] = {
        {DECODER_TYPE_ANALOG_DC, false, false, false, true, 0},
        {DECODER_TYPE_ANALOG_DC, false, false, false, false, 1},
        {DECODER_TYPE_ANALOG_DC, false, false, true, true, 1},
        {DECODER_TYPE_ANALOG_DC, false, false, true, false, 0},
        // Mixed operation: the mixed-mode polarity, the same both ways.
        {DECODER_TYPE_DCC_TRAIN, false, false, true, true, 0},
        {DECODER_TYPE_MM2_TRAIN, false, false, true, false, 0},
        // Purely digital, or with a middle rail: always 0.
        {DECODER_TYPE_DCC_TRAIN, true, false, true, false, 0},
        {DECODER_TYPE_DCC_TRAIN, false, true, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.decoder << c.pureDigital << c.middleRail << c.invert << c.positive);
        settings_.set(c.pureDigital, c.middleRail);
        FakeBlockTracker tracker(3, c.decoder);
        BlockRig rig;
        rig.supply.setTrain(tracker.train());
        // Starts from the opposite of the expected value, 1 where 0 is expected, so a call that
        // leaves the supply untouched fails the row.
        rig.supply.setPolarity(1 - c.polarity);
        rig.block.setPolarityInvert(c.invert);
        capturedOutput([&] {
            EXPECT_EQ(0, c.positive ? rig.block.applyPositiveDirection() : rig.block.applyNegativeDirection());
        });
        EXPECT_EQ(c.polarity, rig.supply.getPolarity());
    }
}

TEST_F(BlockPolarityTest, PolarityIsFixedOnceAndRemembersTheDelimitersOfThePositiveDirection)
{
    struct Case {
        bool invert;
        int in;
        int out;
    };
    for (const Case& c : {Case{false, 11, 12}, Case{true, 12, 11}}) {
        BlockRig rig;
        Isolator in, out;
        in.setId(11);
        out.setId(12);
        rig.block.addIsolator(&in, true);
        rig.block.addIsolator(&out, false);
        EXPECT_FALSE(rig.block.blockDirectionDefined());
        EXPECT_EQ(0, rig.block.setPolarityInvert(c.invert));
        // The second call asks for the opposite value, so the checks below also show that a
        // refused call leaves the first choice standing.
        EXPECT_EQ(-1, rig.block.setPolarityInvert(!c.invert));
        EXPECT_TRUE(rig.block.blockDirectionDefined());
        EXPECT_EQ(c.invert, rig.block.polarityInverted());
        // The supply is told the delimiters as seen in the positive direction: in 11 and out 12
        // normally, swapped to 12 and 11 when the polarity is inverted.
        EXPECT_EQ(c.in, rig.supply.getInIsolatorIdIfDirectionPositive());
        EXPECT_EQ(c.out, rig.supply.getOutIsolatorIdIfDirectionPositive());
    }
}

TEST_F(BlockPolarityTest, RememberedDelimiterKeepsThePositiveDirection)
{
    struct Case {
        bool asInpoint;
        bool isoIsIn;
        int result;
        bool inverted;
    };
    // The polarity is inverted exactly when the role asked for differs from the side the isolator
    // was added on, as for an in-isolator defined as outpoint.
    const Case cases[] = {
        {true, true, 0, false},
        {true, false, 0, true},
        {false, true, 0, true},
        {false, false, 0, false},
    };
    for (const Case& c : cases) {
        Block block;
        Isolator iso, stranger;
        block.addIsolator(&iso, c.isoIsIn);
        auto define = [&](Isolator* i) {
            return c.asInpoint ? block.defineBlockDirectionWithAnInpoint(i)
                               : block.defineBlockDirectionWithAnOutpoint(i);
        };
        // An isolator the block does not hold is refused without fixing the direction, which is
        // why the next call still succeeds. Once fixed, even the same isolator gets -2.
        EXPECT_EQ(-3, define(&stranger));
        EXPECT_EQ(c.result, define(&iso));
        EXPECT_EQ(c.inverted, block.polarityInverted());
        EXPECT_EQ(-2, define(&iso));
    }
}

TEST_F(BlockPolarityTest, MixedModeEntryFollowsTheBlockTheTrainComesFrom)
{
    FakeBlockTracker tracker(3, DECODER_TYPE_DCC_TRAIN);
    FakeBlockTracker other(4, DECODER_TYPE_DCC_TRAIN);
    // Oriented against each other: a reversing loop's delimiter.
    Isolator reversing;
    Pair loop(reversing, true, true);
    loop.first.supply.setTrain(tracker.train());
    loop.second.supply.setTrain(tracker.train());
    // The first block holds the same train and has not been inverted. As both blocks count the
    // isolator as their in-side, crossing it flips the mixed-mode polarity from 0 to 1.
    capturedOutput([&] { EXPECT_EQ(0, loop.second.block.setNextEntryIsolator(&reversing)); });
    EXPECT_TRUE(loop.second.block.getDigitalPolarityInvertedMixedMode());
    EXPECT_EQ(1, loop.second.supply.getPolarity());

    // A consistent delimiter: the polarity of the block behind is taken over.
    Isolator plain;
    Pair line(plain, false, true);
    line.first.supply.setTrain(tracker.train());
    line.second.supply.setTrain(tracker.train());
    Isolator between;
    between.setId(60);
    // This isolator leads out of the already inverted loop block and into the first line block, so
    // the orientation runs on and the inversion is carried over unflipped.
    line.first.block.addIsolator(&between, true);
    loop.second.block.addIsolator(&between, false);
    between.registerBlock(&loop.second.block, ISOLATOR_BLOCK_SELECT_1);
    between.registerBlock(&line.first.block, ISOLATOR_BLOCK_SELECT_2);
    capturedOutput([&] { line.first.block.setNextEntryIsolator(&between); });
    EXPECT_TRUE(line.first.block.getDigitalPolarityInvertedMixedMode());
    EXPECT_EQ(1, line.first.supply.getPolarity());

    // A block of another train tells nothing.
    line.second.supply.setTrain(other.train());
    // The block behind holds train 3 while this one now holds train 4. That block is inverted, so
    // the false flag checked below shows that its polarity was not taken over.
    const std::string log = capturedOutput([&] { line.second.block.setNextEntryIsolator(&plain); });
    EXPECT_TRUE(contains(log, "Polarität bei Digital-Mischbetrieb nicht ermittelbar")) << log;
    EXPECT_TRUE(contains(log, "prevBlock: 1 gehört zu Zug: 3")) << log;
    EXPECT_FALSE(line.second.block.getDigitalPolarityInvertedMixedMode());

    Isolator stranger;
    capturedOutput([&] {
        // A null isolator and one that is no delimiter of the block get different codes, -2 and
        // -3.
        EXPECT_EQ(-2, line.first.block.setNextEntryIsolator(nullptr));
        EXPECT_EQ(-3, line.first.block.setNextEntryIsolator(&stranger));
    });
}

TEST_F(BlockPolarityTest, TerminalLoopInvertsWhileTheTrainIsInside)
{
    settings_.set(true, false);
    FakeBlockTracker digital(3, DECODER_TYPE_DCC_TRAIN);
    FakeBlockTracker analog(4, DECODER_TYPE_ANALOG_DC);
    BlockRig loop;
    loop.supply.setTerminalLoop(1);
    loop.supply.setTrain(digital.train());
    loop.supply.setPolarity(0);
    capturedOutput([&] {
        // With false the inversion is only noted and the supply stays at 0; the next entry report
        // carries it out.
        EXPECT_EQ(0, loop.block.temporaryDigitalInvert(false));
        EXPECT_EQ(0, loop.supply.getPolarity()) << "postponed until the train is inside";
        // One call brings the train completely inside and performs the postponed inversion, 0 to
        // 1. A further call while it is inside, as below, takes the inversion back.
        loop.block.trainEntered();
        EXPECT_EQ(1, loop.supply.getPolarity());
        EXPECT_TRUE(loop.block.isTrainCompleteInside());
        // Out at the loop's other end.
        loop.block.trainEntered();
        EXPECT_EQ(0, loop.supply.getPolarity());
        // Inverted now, then the train leaves the block.
        loop.block.temporaryDigitalInvert(true);
        // With true the inversion takes effect at once, without waiting for an entry report; the
        // train leaving then restores 0.
        EXPECT_EQ(1, loop.supply.getPolarity());
        loop.block.trainLeft();
        EXPECT_EQ(0, loop.supply.getPolarity());
        EXPECT_FALSE(loop.block.isTrainCompleteInside());
        // Removing the train undoes an inversion.
        loop.block.temporaryDigitalInvert(true);
        // The train is still on the supply here, so this covers the way out in which no leaving is
        // reported.
        loop.block.removeTrain();
        EXPECT_EQ(0, loop.supply.getPolarity());
    });

    BlockRig ordinary;
    ordinary.supply.setTrain(digital.train());
    // The train is digital, so the refusal comes from the supply not being marked as a terminal
    // loop.
    capturedOutput([&] { EXPECT_EQ(-2, ordinary.block.temporaryDigitalInvert(true)); });

    // Puts a train back on the supply after the removal above, this time an analog one, for which
    // the inversion throws instead of returning a code.
    loop.supply.setTrain(analog.train());
    EXPECT_EQ("NOT DIGITAL", thrownBy([&] { loop.block.temporaryDigitalInvert(false); }));
}

TEST_F(BlockPolarityTest, ReversingFlipsThePolarityUnderADcTrainOnly)
{
    struct Case {
        decoder_type_t decoder;
        int polarity;
    };
    for (const Case& c : {Case{DECODER_TYPE_ANALOG_DC, 1}, Case{DECODER_TYPE_DCC_TRAIN, 0}}) {
        FakeBlockTracker tracker(3, c.decoder);
        BlockRig rig;
        rig.supply.setTrain(tracker.train());
        rig.block.reverse();
        EXPECT_EQ(c.polarity, rig.supply.getPolarity());
        // Fixing the polarity afterwards counts the reversal.
        Isolator in;
        rig.block.addIsolator(&in, true);
        // An in-isolator used as inpoint normally gives an uninverted polarity. The earlier
        // reversal under the DC train turns that into an inverted one, while the DCC train's
        // reversal leaves it alone.
        rig.block.defineBlockDirectionWithAnInpoint(&in);
        EXPECT_EQ(c.decoder == DECODER_TYPE_ANALOG_DC, rig.block.polarityInverted());
    }
}

TEST_F(BlockPolarityTest, DelimiterOnBothSidesOfABlockIsRefused)
{
    Block block;
    Isolator iso;
    EXPECT_EQ(-1, block.addIsolator(nullptr, true));
    EXPECT_EQ(0, block.addIsolator(&iso, true));
    // Adding the isolator again on the same side is accepted and makes no second entry, as the
    // one-element list at the end shows.
    EXPECT_EQ(0, block.addIsolator(&iso, true));
    // The message begins with the side that already holds the isolator, not the side asked for.
    EXPECT_EQ("inIso: Prüfen Sie die, ob die Hosenträgerweichen Isolatoren haben!",
              thrownBy([&] { block.addIsolator(&iso, false); }));
    // Moves the isolator from the in-side to the out-side, so a direction starting at it is now
    // the inverse one and the next refusal names the out-side.
    block.removeAddDelimiter(&iso, false);
    EXPECT_EQ(BLOCK_DIRECTION_INVERSE, block.blockDirectionIfStartsAt(&iso));
    EXPECT_EQ("outIso: Prüfen Sie die, ob die Hosenträgerweichen Isolatoren haben!",
              thrownBy([&] { block.addIsolator(&iso, true); }));
    EXPECT_EQ(Block::isolator_list_t({&iso}), block.isolators());
    // The refused add must leave no trace on the in-side, or the isolator would delimit both ends.
    EXPECT_TRUE(block.inIsolators().empty());
}
