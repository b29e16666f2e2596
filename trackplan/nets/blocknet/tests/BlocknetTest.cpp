/*
 * Exercises the block net on its own, with hand-made blocks and isolators instead of laid track.
 * The fixture supplies a net and four isolators; most cases add numbered blocks, hand build() a
 * map from isolators to the two block ids beside them, and read sides, conflicts or directions
 * back from the blocks. Log text is captured because one return value can stand for different
 * outcomes. A case that plugs a local PowerSupply into a block deletes the net before that supply
 * goes out of scope, since the fixture's net would otherwise outlive it.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "testsupport/CapturedOutput.h"
#include "testsupport/ManualClock.h"
#include "tools/ClockSource.h"
#include "trackplan/abstractelements/Block.h"
#include "trackplan/elements/Element.h"
#include "trackplan/microelements/specifications/Isolator.h"
#include "trackplan/microelements/specifications/PowerSupply.h"
#include "trackplan/nets/blocknet/Blocknet.h"
#include "trackplan/rolling/Train.h"

using namespace norvane::railroadcontrol::trackplan;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;
using norvane::testsupport::ManualClock;
using norvane::tools::ClockSource;

namespace {

// With {1, 2}, block 1 gets the delimiter as an out isolator and block 2 as an in isolator. A
// double begin swaps the sides, so {2, 3} gives block 2 an in and block 3 an out isolator. The
// keys sort by address, which for the fixture's array is also the order of the ids.
typedef std::map<Isolator*, std::pair<int, int>> isolator_blocks_t;
typedef Block::isolator_list_t Isolators;

// A block net with blocks 1..n and isolators with ids 101, 102, ...
class BlocknetTest : public ::testing::Test {
protected:
    explicit BlocknetTest() : net_(new Blocknet())
    {
        for (int i = 0; i < 4; ++i) {
            isolators_[i].setId(101 + i);
        }
    }

    void blocks(int n)
    {
        for (int id = 1; id <= n; ++id) {
            net_->addNewBlockToBlockMap(id);
        }
    }

    // Looks the id up afresh on each call, since a merge can make it name another block; at()
    // throws for an unknown id.
    Block* block(int id) { return net_->blockMap.at(id); }

    int build(const isolator_blocks_t& map)
    {
        int result = 0;
        capturedOutput([&] { result = net_->build(map, nullptr); });
        return result;
    }

    Isolator isolators_[4];
    // Declared after isolators_ and so destroyed first, while the isolators its blocks refer to
    // still exist.
    std::unique_ptr<Blocknet> net_;
};

} // namespace

TEST_F(BlocknetTest, MergedIdsNameTheBlockWithTheLowerId)
{
    blocks(5);
    PowerSupply supply;
    Train train;
    Block* five = block(5);
    five->plugIn(&supply);
    supply.setTrain(&train);

    std::string log = capturedOutput([&] { EXPECT_EQ(1, net_->connectBlocks(5, 2)); });
    EXPECT_EQ(block(2), block(5));
    EXPECT_EQ(2, block(5)->getLocalId());
    EXPECT_EQ(&supply, block(2)->connector()) << "the supply moved along";
    EXPECT_EQ(nullptr, supply.getTrain());
    // Id 5 now names block 2: merging 5 with 3 keeps block 2.
    log = capturedOutput([&] { EXPECT_EQ(1, net_->connectBlocks(5, 3)); });
    EXPECT_EQ(block(2), block(3));
    EXPECT_TRUE(contains(log, "trying to connect block 5 with local id 2 with block 3")) << log;

    struct Case {
        int actual;
        int old;
        const char* log;
    };
    // Nothing is merged when the second id is the higher one (3 and 4, 1 and 4), when both already
    // name one block (5 and 3 by now) or when they are equal. The rows share one net, so each
    // relies on the earlier ones leaving the blocks as they were.
    const Case unchanged[] = {
        {3, 4, "trying to connect block 3 with local id 2 with block 4"},
        {1, 4, "<<<<<<<<<<<<<<<<<<<<<<<<<<<"},
        {5, 3, "blocks are the same!"},
        {4, 4, ""},
    };
    for (const Case& c : unchanged) {
        log = capturedOutput([&] { EXPECT_EQ(0, net_->connectBlocks(c.actual, c.old)); });
        EXPECT_TRUE(contains(log, c.log)) << c.actual << " " << c.old << ": " << log;
        EXPECT_EQ(c.log[0] == '\0', log.empty()) << log;
    }
    EXPECT_NE(block(1), block(4));
    // The blocks go before the supply, as in the plan manager.
    net_.reset();
}

TEST_F(BlocknetTest, DeletingTheNetDeletesEachBlockOnceAndLeavesItsSupplyUnplugged)
{
    blocks(4);
    capturedOutput([&] {
        net_->connectBlocks(3, 1);
        net_->connectBlocks(4, 1);
    });
    EXPECT_EQ(block(1), block(3));
    EXPECT_EQ(block(1), block(4));
    PowerSupply supply;
    Train train;
    block(4)->plugIn(&supply);
    supply.setTrain(&train);

    // Ids 1, 3 and 4 name one block here, so a delete for each map entry would free it three
    // times. The block must also stop observing the supply, or the state change below would reach
    // a deleted object.
    net_.reset();
    EXPECT_EQ(nullptr, supply.getTrain());
    // Nobody observes the supply any more.
    supply.setConsumptionState(POWER_SUPPLY_CONSUMPTION_HIGH);
}

TEST_F(BlocknetTest, ElementsGoToTheBlockTheirIdNames)
{
    blocks(2);
    Element element;
    EXPECT_EQ(0, net_->add(&element, 2));
    EXPECT_TRUE(block(2)->hasElement(&element));
    std::string log = capturedOutput([&] { EXPECT_EQ(-1, net_->add(&element, 9)); });
    EXPECT_TRUE(contains(log, "BlockId doesn't exist!")) << log;
    // A new block under a known id replaces the old one, which goes.
    net_->addNewBlockToBlockMap(2);
    EXPECT_FALSE(block(2)->hasElement(&element));
    // A null entry put straight into the map reaches the second refusal of add(): the id is known,
    // but no block stands behind it.
    net_->blockMap[7] = nullptr;
    log = capturedOutput([&] { EXPECT_EQ(-1, net_->add(&element, 7)); });
    EXPECT_TRUE(contains(log, "Block == nullptr")) << log;
}

TEST_F(BlocknetTest, NetWithoutDelimitersNeedsExactlyOneBlock)
{
    struct Case {
        int blocks;
        int result;
        const char* log;
    };
    const Case cases[] = {
        {1, 0, ">>"},
        {0, -1, "no isolators, no blocks"},
        {2, -1, "more than one block, but no isolators"},
    };
    for (const Case& c : cases) {
        net_.reset(new Blocknet());
        blocks(c.blocks);
        std::string log = capturedOutput([&] { EXPECT_EQ(c.result, net_->build({}, nullptr)); });
        EXPECT_TRUE(contains(log, c.log)) << log;
        // After a refusal blocks() stays empty, even in the last row, where two blocks had been
        // added.
        EXPECT_EQ(c.result == 0 ? 1u : 0u, net_->blocks().size());
    }
}

TEST_F(BlocknetTest, BuildAssignsEveryDelimiterToTheBlocksOnItsSides)
{
    blocks(3);
    Isolator* plain = &isolators_[0];
    Isolator* doubleBegin = &isolators_[1];
    Isolator* lost = &isolators_[2];
    doubleBegin->setStrange(true);
    doubleBegin->setDoubleBegin(true);
    // Block 9 does not exist, so the result is -1, yet the other two delimiters are still
    // assigned. The lost one gets no side at all, not even in block 3, and cannot be found by its
    // id.
    EXPECT_EQ(-1, build({{plain, {1, 2}}, {doubleBegin, {2, 3}}, {lost, {3, 9}}}));

    EXPECT_EQ(Isolators({plain}), block(1)->outIsolators());
    EXPECT_EQ(Isolators({plain, doubleBegin}), block(2)->inIsolators());
    // The walk turned block 3 to meet block 2 at the double begin.
    EXPECT_EQ(Isolators({doubleBegin}), block(3)->outIsolators());
    EXPECT_EQ(block(1), plain->getBlock(ISOLATOR_BLOCK_SELECT_1));
    EXPECT_EQ(block(2), plain->getBlock(ISOLATOR_BLOCK_SELECT_2));
    EXPECT_EQ(nullptr, lost->getBlock(ISOLATOR_BLOCK_SELECT_1));

    EXPECT_EQ(3u, net_->blocks().size());
    EXPECT_TRUE(net_->find(block(3)));
    Block stranger;
    EXPECT_FALSE(net_->find(&stranger));
    EXPECT_EQ(plain, net_->getIsolatorById(101));
    EXPECT_EQ(nullptr, net_->getIsolatorById(103)) << "not assigned";
    EXPECT_EQ(nullptr, net_->getIsolatorById(0));
    EXPECT_EQ(std::set<Isolator*>({doubleBegin}), net_->getIsolatorsBetween(block(3), block(2)));
    EXPECT_TRUE(net_->getIsolatorsBetween(block(1), block(3)).empty());
}

TEST_F(BlocknetTest, OvalIsOrientedWithoutConflict)
{
    blocks(3);
    // The pairs close a ring, so each block comes first in one pair and second in another and gets
    // one in and one out isolator. Block 2 has 101 in and 102 out, the combination its dump lists
    // below.
    EXPECT_EQ(0, build({{&isolators_[0], {1, 2}}, {&isolators_[1], {2, 3}}, {&isolators_[2], {3, 1}}}));
    for (int id = 1; id <= 3; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(1u, block(id)->inIsolators().size());
        EXPECT_EQ(1u, block(id)->outIsolators().size());
        EXPECT_FALSE(block(id)->hasConflicts().second);
        EXPECT_EQ(1u, block(id)->getDelimiterCombinations().size());
        EXPECT_EQ(0, block(id)->checkConflicts_2(nullptr, true));
    }
    const std::string dump = block(2)->print();
    EXPECT_TRUE(contains(dump, "--Block ID 2--\ninIsolators:\n ID: 101, ")) << dump;
    EXPECT_TRUE(contains(dump, "1 Kombinationsmöglichkeit zwischen den Begrenzern:\n 101 102\n")) << dump;
    EXPECT_TRUE(contains(dump, "Alle Kombinationen:\n 101-102\nElements:\n")) << dump;
}

TEST_F(BlocknetTest, ReversingLoopGivesOneConflict)
{
    // The line meets its loop at both ends; the net builder marked the
    // entry a double begin.
    blocks(2);
    Isolator* entry = &isolators_[0];
    Isolator* exit = &isolators_[1];
    entry->setStrange(true);
    entry->setDoubleBegin(true);
    EXPECT_EQ(0, build({{entry, {1, 2}}, {exit, {2, 1}}}));
    EXPECT_EQ(Isolators({exit}), block(2)->inIsolators()) << "the loop was turned";
    EXPECT_EQ(Isolators({entry}), block(2)->outIsolators());
    std::pair<std::set<Isolator*>, bool> conflicts;
    capturedOutput([&] { conflicts = block(1)->hasConflicts(); });
    EXPECT_TRUE(conflicts.second);
    EXPECT_EQ(std::set<Isolator*>({exit}), conflicts.first);

    // The walk counts the one wrong delimiter from each of its two blocks.
    Block line, loop;
    line.addIsolator(entry, true);
    line.addIsolator(exit, true);
    loop.addIsolator(entry, true);
    loop.addIsolator(exit, false);
    entry->registerBlock(&line, ISOLATOR_BLOCK_SELECT_1);
    entry->registerBlock(&loop, ISOLATOR_BLOCK_SELECT_2);
    exit->registerBlock(&loop, ISOLATOR_BLOCK_SELECT_1);
    exit->registerBlock(&line, ISOLATOR_BLOCK_SELECT_2);
    int found = 0;
    const std::string log = capturedOutput([&] { found = line.checkConflicts_2(nullptr, true); });
    EXPECT_EQ(2, found);
    EXPECT_TRUE(contains(log, "Block 0, Fehler am Isolator: 102")) << log;
    // hasConflicts() gives a set, so the exit appears once although the walk counted 2.
    EXPECT_EQ(std::set<Isolator*>({exit}), line.hasConflicts().first);
}

TEST_F(BlocknetTest, DelimiterWithoutBlockBehindItStopsTheWalk)
{
    Block alone;
    Isolator open;
    alone.addIsolator(&open, false);
    std::string thrown;
    capturedOutput([&] {
        try {
            alone.checkConflicts_2(nullptr, true);
        } catch (const char* text) {
            thrown = text;
        }
    });
    EXPECT_EQ("chkCnf2_4: ISOLATOR HAT KEINEN GEGENÜBERLIEGENDEN BLOCK!", thrown);
}

TEST_F(BlocknetTest, RememberedDelimiterKeepsTheBlockDirectionAcrossRebuilds)
{
    // Delimiter 101 leads into block 2, 102 out of it.
    struct Case {
        int rememberedIn;
        int rememberedOut;
        bool defined;
        bool inverted;
    };
    // 101 remembered as in still leads in, so nothing is inverted; 102 remembered as in now leads
    // out, so the polarity is. With 0 or the unknown 999 as the in id, the out id decides: 102
    // still leads out, while 101 leads in and inverts. Two zeros leave the direction undefined.
    const Case cases[] = {
        {101, 0, true, false},
        {102, 0, true, true},
        {0, 102, true, false},
        {0, 101, true, true},
        {999, 101, true, true},
        {0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rememberedIn * 1000 + c.rememberedOut);
        net_.reset(new Blocknet());
        blocks(2);
        PowerSupply supply;
        supply.setInAndOutIsolatorIdIfDirectionPositive(c.rememberedIn, c.rememberedOut);
        block(2)->plugIn(&supply);
        build({{&isolators_[0], {1, 2}}, {&isolators_[1], {2, 1}}});
        EXPECT_EQ(c.defined, block(2)->blockDirectionDefined());
        EXPECT_EQ(c.inverted, block(2)->polarityInverted());
        EXPECT_FALSE(block(1)->blockDirectionDefined());
        // The supply lives for one pass of the loop, so the net has to go before the pass ends.
        net_.reset();
    }
}

TEST_F(BlocknetTest, TaskStepsEveryBlock)
{
    ManualClock clock(100, 0);
    // Installed before the blocks are made and taken out after they are gone, so they see one
    // clock throughout and no pointer to the local clock stays behind.
    ClockSource::getInstance()->replace(&clock);
    blocks(2);
    build({{&isolators_[0], {1, 2}}, {&isolators_[1], {2, 1}}});
    PowerSupply supply;
    block(2)->plugIn(&supply);
    supply.setConsumptionState(POWER_SUPPLY_CONSUMPTION_HIGH);
    clock.advanceMicroseconds(500000);
    capturedOutput([&] { net_->task(); });
    EXPECT_EQ(BLOCK_EVENT_TRAIN_APPEARED, block(2)->getLastEvent(0)->get());
    net_.reset();
    ClockSource::getInstance()->replace(nullptr);

    Blocknet fresh;
    EXPECT_FALSE(fresh.isManualLengthPresent());
    fresh.setManualLengthPresent(true);
    EXPECT_TRUE(fresh.isManualLengthPresent());
}
