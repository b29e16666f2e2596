/*
 * Registers blocks on the two sides of an isolator and checks what it returns for a side, for the
 * block opposite a given one, and after a block is forgotten. The blocks are bare addresses, which
 * is enough because the isolator only stores and compares them. The last test builds an isolator
 * with a sensor kind.
 */
#include <gtest/gtest.h>

#include "trackplan/microelements/specifications/Isolator.h"

using namespace norvane::railroadcontrol::trackplan;

namespace {
// Blocks are only compared by identity here.
Block* fakeBlock(int n)
{
    // Static storage keeps the addresses distinct and the same on every call. Only 0 to 3 are
    // valid for n, and the pointers must never be dereferenced, as no Block lives there.
    static char storage[4];
    return reinterpret_cast<Block*>(&storage[n]);
}
} // namespace

TEST(IsolatorTest, RegistersOneBlockPerSideAndRefusesNull)
{
    Isolator isolator;
    EXPECT_EQ(MICRO_ELEMENT_ISOLATOR, isolator.type());
    EXPECT_EQ(TRACK_POINT_TYPE_ISOLATOR, isolator.trackPointType());
    EXPECT_EQ(-1, isolator.registerBlock(nullptr, ISOLATOR_BLOCK_SELECT_1));
    EXPECT_EQ(nullptr, isolator.getBlock(ISOLATOR_BLOCK_SELECT_1));
    EXPECT_EQ(0, isolator.registerBlock(fakeBlock(0), ISOLATOR_BLOCK_SELECT_1));
    // A side that is already taken accepts a new block and drops the old one, with the same result
    // of 0.
    EXPECT_EQ(0, isolator.registerBlock(fakeBlock(1), ISOLATOR_BLOCK_SELECT_1));
    EXPECT_EQ(fakeBlock(1), isolator.getBlock(ISOLATOR_BLOCK_SELECT_1));
}

TEST(IsolatorTest, OppositeBlockAcrossEitherSide)
{
    Isolator isolator;
    isolator.registerBlock(fakeBlock(0), ISOLATOR_BLOCK_SELECT_1);
    EXPECT_EQ(nullptr, isolator.getOppositeBlock(fakeBlock(0))) << "side 2 was never registered";

    isolator.registerBlock(fakeBlock(1), ISOLATOR_BLOCK_SELECT_2);
    EXPECT_EQ(fakeBlock(1), isolator.getOppositeBlock(fakeBlock(0)));
    EXPECT_EQ(fakeBlock(0), isolator.getOppositeBlock(fakeBlock(1)));
    // A block on neither side has no opposite, even with both sides filled.
    EXPECT_EQ(nullptr, isolator.getOppositeBlock(fakeBlock(2)));
}

TEST(IsolatorTest, ForgetsOnlyTheSidesThatNameTheBlock)
{
    Isolator isolator;
    isolator.registerBlock(fakeBlock(0), ISOLATOR_BLOCK_SELECT_1);
    isolator.registerBlock(fakeBlock(1), ISOLATOR_BLOCK_SELECT_2);
    // Forgetting an unregistered block must leave both sides as they are.
    isolator.forgetBlock(fakeBlock(2));
    isolator.forgetBlock(fakeBlock(0));
    EXPECT_EQ(nullptr, isolator.getBlock(ISOLATOR_BLOCK_SELECT_1));
    EXPECT_EQ(fakeBlock(1), isolator.getBlock(ISOLATOR_BLOCK_SELECT_2));
    // The remaining block now faces an empty side, so its opposite is null again.
    EXPECT_EQ(nullptr, isolator.getOppositeBlock(fakeBlock(1)));

    // A block on both sides goes from both.
    isolator.registerBlock(fakeBlock(1), ISOLATOR_BLOCK_SELECT_1);
    isolator.forgetBlock(fakeBlock(1));
    EXPECT_EQ(nullptr, isolator.getBlock(ISOLATOR_BLOCK_SELECT_1));
    EXPECT_EQ(nullptr, isolator.getBlock(ISOLATOR_BLOCK_SELECT_2));
}

TEST(IsolatorTest, SensorKindsDelimitBlocksToo)
{
    Isolator sensor(MICRO_ELEMENT_SENSOR);
    EXPECT_EQ(MICRO_ELEMENT_SENSOR, sensor.type());
    // The track point type follows the kind given to the constructor, so a sensor reads as a
    // contact and not as an isolator.
    EXPECT_EQ(TRACK_POINT_TYPE_CONTACT, sensor.trackPointType());
    EXPECT_FALSE(sensor.getStrange());
    EXPECT_FALSE(sensor.getDoubleBegin());
}
