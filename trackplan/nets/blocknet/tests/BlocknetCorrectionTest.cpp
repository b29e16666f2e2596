#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "template/Settings.h"
#include "testsupport/CapturedOutput.h"
#include "trackplan/microelements/specifications/Isolator.h"
#include "trackplan/nets/blocknet/Blocknet.h"
#include "trackplan/nets/railnet/tests/RailnetFixture.h"

using namespace norvane;
using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::trackplan;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;

namespace {

typedef Block::isolator_list_t Isolators;

// Mixed operation (not purely digital), where the block net checks that
// every delimiter of a block reaches one on the block's other side.
class BlocknetCorrectionTest : public trackplan::testsupport::RailnetFixture {
protected:
    BlocknetCorrectionTest() : pureDigital_(Settings::getInstance()->isPureDigital())
    {
        Settings::getInstance()->setPureDigital(false);
    }
    ~BlocknetCorrectionTest() override { Settings::getInstance()->setPureDigital(pureDigital_); }

    Isolator* isolator(int id, long x, long y)
    {
        isolators_.emplace_back(new Isolator());
        Isolator* iso = isolators_.back().get();
        iso->setId(id);
        iso->setPosition(TrackplanPosition(x, y, 0), TrackplanMicroPosition(0, 0, 0));
        return iso;
    }

    // Blocks 1..n, block i holding the elements of elementsOf[i - 1].
    void blocks(const std::vector<std::vector<Element*>>& elementsOf)
    {
        for (std::size_t i = 0; i < elementsOf.size(); ++i) {
            const int id = static_cast<int>(i) + 1;
            blocknet_.addNewBlockToBlockMap(id);
            for (Element* e : elementsOf[i]) {
                blocknet_.add(e, id);
            }
        }
    }

    Block* block(int id) { return blocknet_.blockMap.at(id); }

    bool pureDigital_;
    std::vector<std::unique_ptr<Isolator>> isolators_;
    Blocknet blocknet_;
};

} // namespace

TEST_F(BlocknetCorrectionTest, InDelimiterThatReachesOnlyAnotherInDelimiterBecomesAnOutDelimiter)
{
    // A turnout block: in from the toe, out on both legs. The walk that
    // built the net took the straight leg's delimiter for an entry.
    Element* p = element(TRACKPLAN_ELEMENT_TYPE_STRAIGHT, 0, 0);
    Element* w = element(TRACKPLAN_ELEMENT_TYPE_2WAYLEFT, 1, 0);
    Element* q1 = element(TRACKPLAN_ELEMENT_TYPE_STRAIGHT, 2, 0);
    Element* q2 = element(TRACKPLAN_ELEMENT_TYPE_STRAIGHT, 2, 1);
    Isolator* toe = isolator(1, 0, 0);
    Isolator* straight = isolator(2, 2, 0);
    Isolator* left = isolator(3, 2, 1);
    lay(p, cp(p, 0, 120), {toe}, w, cp(w, 0, -120));
    lay(w, cp(w, 0, 120), {straight}, q1, cp(q1, 0, -120));
    lay(w, cp(w, -120, 120), {left}, q2, cp(q2, 0, -120));
    blocks({{p}, {w}, {q1}, {q2}});

    const std::string log =
        capturedOutput([&] { blocknet_.build({{toe, {1, 2}}, {straight, {3, 2}}, {left, {2, 4}}}, &net_); });
    EXPECT_EQ(Isolators({toe}), block(2)->inIsolators());
    EXPECT_EQ(Isolators({left, straight}), block(2)->outIsolators());
    EXPECT_TRUE(contains(log, "Begrenzer 2 wird als OUT-Begrenzer bei Block 2 hinzugefügt")) << log;
    EXPECT_EQ(2u, block(2)->getDelimiterCombinations().size());

    // Purely digital layouts are left as the walk made them.
    Settings::getInstance()->setPureDigital(true);
    Blocknet digital;
    for (int id = 1; id <= 4; ++id) {
        digital.addNewBlockToBlockMap(id);
    }
    digital.add(w, 2);
    capturedOutput([&] { digital.build({{toe, {1, 2}}, {straight, {3, 2}}, {left, {2, 4}}}, &net_); });
    EXPECT_EQ(Isolators({toe, straight}), digital.blockMap.at(2)->inIsolators());
}

TEST_F(BlocknetCorrectionTest, SearchGivesUpAfterAHundredTracksAndStopsTheCorrection)
{
    // A long line without delimiters leads from `far` into block 2.
    std::vector<Element*> line;
    for (long x = 0; x < 103; ++x) {
        line.push_back(element(TRACKPLAN_ELEMENT_TYPE_STRAIGHT, x, 0));
    }
    Isolator* far = isolator(1, 0, 0);
    lay(line[0], cp(line[0], 0, 120), {far}, line[1], cp(line[1], 0, -120));
    for (std::size_t i = 1; i + 1 < line.size(); ++i) {
        lay(line[i], cp(line[i], 0, 120), {}, line[i + 1], cp(line[i + 1], 0, -120));
    }
    // Two more delimiters of block 2 that lie on no track.
    Isolator* near = isolator(2, 200, 0);
    Isolator* out = isolator(3, 201, 0);
    blocks({{}, std::vector<Element*>(line.begin() + 1, line.end()), {}, {}});

    const std::string log =
        capturedOutput([&] { blocknet_.build({{far, {1, 2}}, {near, {3, 2}}, {out, {2, 4}}}, &net_); });
    EXPECT_TRUE(contains(log, "Maximale Anzahl an Tracks durchsucht, keinen Begrenzer gefunden.")) << log;
    EXPECT_TRUE(contains(log, "Abbruch bei Block: 2, S-Begrenzer: 1")) << log;
    EXPECT_FALSE(contains(log, "wird als")) << log;
    EXPECT_EQ(2u, block(2)->inIsolators().size());
}
