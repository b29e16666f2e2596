/*
 * Checks how a simulated chain is built from a JSON description and which descriptions are
 * refused. Each test makes its own chain on a manual clock, fills it with load() from a file or
 * parse() from a text in memory, and then looks at the bases, bricks, plug EEPROMs and decoders
 * that came out. Both calls return 0 when the description was taken and -1 when it was not. The
 * EEPROM test reads message by message through a small helper, because the described faults show
 * in the size and number of the answers.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "simulation/CSimulatedPlugEeprom.h"
#include "simulation/chain/CChainTrainBrick.h"
#include "simulation/chain/CSimulatedChain.h"
#include "testsupport/ManualClock.h"

namespace norvane {
namespace simulation {
namespace {

TEST(CSimulatedChainTest, ExampleDescribesTwoBasesWithTheirBricks)
{
    CSimulatedChain chain(std::make_shared<testsupport::ManualClock>());
    ASSERT_EQ(chain.load(CHAIN_EXAMPLE), 0);

    ASSERT_EQ(chain.baseCount(), 2u);
    std::vector<std::shared_ptr<CChainBrick>> bricks = chain.bricks();
    // The checks below index into this list, so a wrong size has to end the test here.
    ASSERT_EQ(bricks.size(), 5u);
    // The index is a position in the list, not a port: index 2 is the brick on port 4.
    EXPECT_EQ(bricks[2]->description().port, 4);
    EXPECT_EQ(bricks[2]->firmware(), 0x1018);
    EXPECT_EQ(bricks[0]->description().plugSerial, "PL01000000000001");
    // eeprom() takes the place of a plug, so this brick must have one at place 1.
    EXPECT_NE(bricks[0]->eeprom(1), nullptr);
    // Only the first base has power; every brick is held in reset.
    EXPECT_TRUE(chain.base(0).isPresent());
    EXPECT_EQ(chain.base(0).address(), CChainBase::UNADDRESSED);
    EXPECT_FALSE(chain.base(1).isPresent());
    for (const std::shared_ptr<CChainBrick>& brick : bricks) {
        EXPECT_FALSE(brick->isPresent());
    }
    // Comparing pointers shows that the bus finds the chain's own base object, not a copy of it.
    EXPECT_EQ(chain.bus().find(CChainBase::UNADDRESSED), &chain.base(0));
}

TEST(CSimulatedChainTest, APlugSitsInTheSocketUnlessASlotIsGivenAndSlotsMakeItABox)
{
    CSimulatedChain chain(std::make_shared<testsupport::ManualClock>());
    // The first brick names neither a plug place nor slots, and the second lists place 12 ahead of
    // place 1.
    ASSERT_EQ(chain.parse(R"({"bases": [{"bricks": [
        {"port": 1, "serial": "RB01000000000001", "plug": "PL01000000000001"},
        {"port": 2, "serial": "RB01000000000002", "plug": "BX01000000000002",
         "slots": [{"place": 12, "plug": "PL01000000000012"}, {"place": 1, "plug": "PL01000000000011"}]}]}]})"),
              0);
    std::vector<std::shared_ptr<CChainBrick>> bricks = chain.bricks();
    ASSERT_EQ(bricks.size(), 2u);
    // Without a "plugPlace" the place is 0, which stands for the socket.
    EXPECT_EQ(bricks[0]->description().plugPlace, 0);
    EXPECT_TRUE(bricks[0]->description().slotPlugs.empty());
    EXPECT_FALSE(bricks[0]->description().box);
    // The map sorts by place, so the order of the slots in the JSON does not matter.
    EXPECT_EQ(bricks[1]->description().slotPlugs,
              (std::map<int, std::string>{{1, "PL01000000000011"}, {12, "PL01000000000012"}}));
    EXPECT_TRUE(bricks[1]->description().box);
}

TEST(CSimulatedChainTest, ATrainBrickCanHoldTheDecoderOfALocomotiveOnItsTrack)
{
    CSimulatedChain chain(std::make_shared<testsupport::ManualClock>());
    // The CV numbers are strings because JSON allows no other keys. The second brick is a train
    // brick without a "decoder", for the error case at the end.
    ASSERT_EQ(chain.parse(R"({"bases": [{"bricks": [
        {"port": 1, "serial": "RB01000000000001", "train": true,
         "decoder": {"protocol": "dcc", "address": 7, "cvs": {"29": 6, "3": 12}}},
        {"port": 2, "serial": "RB01000000000002", "train": true}]}]})"),
              0);
    std::shared_ptr<CChainTrainBrick> holding = std::dynamic_pointer_cast<CChainTrainBrick>(chain.base(0).brick(1));
    ASSERT_NE(holding, nullptr);
    // CV 1 is not among the "cvs": the 7 comes from "address".
    EXPECT_EQ(holding->programmingDecoder().cv(1), 7);
    EXPECT_EQ(holding->programmingDecoder().cv(29), 6);
    EXPECT_EQ(holding->programmingDecoder().cv(3), 12);
    // Read as the brick reads it: CV numbers on the line count from 0.
    std::vector<CProgrammingDecoder::reply_t> replies;
    // CV 0 in the command is therefore CV 1, the one that holds the address 7.
    ASSERT_TRUE(holding->programmingDecoder().answer("digi get cv 0", replies));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_NE(replies[0].type, protocols::RuvoAppMsg::IT_ERROR);
    std::shared_ptr<CChainTrainBrick> empty = std::dynamic_pointer_cast<CChainTrainBrick>(chain.base(0).brick(2));
    // Emptied so that the size check below counts the second brick's reply alone.
    replies.clear();
    // The return value tells only that the command was handled. It is true without a decoder too,
    // and the failure shows in the type of the reply.
    ASSERT_TRUE(empty->programmingDecoder().answer("digi get cv 0", replies));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].type, protocols::RuvoAppMsg::IT_ERROR);
}

// One step of a read-out: the command and the data the brick answers with.
std::pair<int, std::string> step(CSimulatedPlugEeprom& eeprom, uint8_t command)
{
    protocols::CBinaryEepromMsg next;
    if (!eeprom.answer(command, next)) {
        // Stands for silence. The commands expected from a real answer are 1 to 5, so -1 cannot be
        // taken for one.
        return {-1, ""};
    }
    const protocols::ruvoEepromMsg_t& msg = next.pRuvoEepromMsg;
    // The length is passed because the data may hold zero bytes, at which a plain C string would
    // end. The bytes are copied before the message goes out of scope.
    return {msg.cmd, std::string(reinterpret_cast<const char*>(msg.data), msg.dataLen)};
}

TEST(CSimulatedChainTest, APlugsEepromIsReadOutAsDescribedWithItsFaults)
{
    CSimulatedChain chain(std::make_shared<testsupport::ManualClock>());
    // The plug in the socket sends its table in pieces of 50 bytes and leaves out the last 6. The
    // plug in slot 2 stops answering after two messages.
    ASSERT_EQ(chain.parse(R"({"bases": [{"bricks": [
        {"port": 1, "serial": "RB01000000000001", "plug": "BX01000000000001",
         "plugEeprom": {"master": {"itemType": 4, "model": "BAV", "description": "Box"}, "pieceSize": 50,
                        "shortBy": 6},
         "slots": [{"place": 2, "plug": "PL01000000000012",
                    "eeprom": {"tables": [{"id": 2, "header": [1, 0, 2, 0], "content": [7, 8]}],
                               "silentAfter": 2}}]}]}]})"),
              0);
    std::shared_ptr<CChainBrick> brick = chain.bricks().at(0);
    ASSERT_NE(brick->eeprom(0), nullptr);
    // Reading moves the EEPROM on from step to step, so the test works on a copy and leaves the
    // brick's own one at its start.
    CSimulatedPlugEeprom box = *brick->eeprom(0);
    EXPECT_EQ(step(box, 6), std::make_pair(1, std::string()));
    EXPECT_EQ(step(box, 6), std::make_pair(2, std::string("BX01000000000001")));
    // The third byte, 0x60, is the low byte of the length 96. The literal needs its explicit size
    // of 4 because of the zeros in it.
    EXPECT_EQ(step(box, 6), std::make_pair(3, std::string("\x01\x00\x60\x00", 4)));
    std::pair<int, std::string> first = step(box, 7);
    EXPECT_EQ(first.first, 4);
    // A full piece, as "pieceSize" asks. The substr() below would throw on a piece shorter than 36
    // bytes.
    ASSERT_EQ(first.second.size(), 50u);
    // The description starts at byte 36 of the table, and the fourth character compared is the
    // zero that ends it.
    EXPECT_EQ(first.second.substr(36, 4), std::string("Box\0", 4));
    // The header announces 96 bytes; six of them never come.
    std::pair<int, std::string> last = step(box, 7);
    EXPECT_EQ(last.first, 5);
    // 96 announced bytes less 6 are 90, and 50 of them came in the first piece, which leaves 40.
    ASSERT_EQ(last.second.size(), 40u);
    // Offsets count from the start of the table, and this piece begins at its byte 50. The model
    // at 53 is thus found at index 3, and the item type at 56 at index 6.
    EXPECT_EQ(last.second.substr(53 - 50, 3), "BAV");
    EXPECT_EQ(last.second[56 - 50], '\x04');
    // After the 90 bytes a further request gets no answer, yet the read-out counts as completed
    // although 6 announced bytes are missing.
    EXPECT_EQ(step(box, 7).first, -1);
    EXPECT_TRUE(box.completed());

    ASSERT_NE(brick->eeprom(2), nullptr);
    CSimulatedPlugEeprom slot = *brick->eeprom(2);
    EXPECT_EQ(step(slot, 6).first, 1);
    EXPECT_EQ(step(slot, 6).first, 2);
    // "silentAfter" is 2: two messages were answered, and the third request meets silence.
    EXPECT_EQ(step(slot, 6).first, -1);
    // The description names no plug for place 1, so there is no EEPROM to hand out.
    EXPECT_EQ(brick->eeprom(1), nullptr);
}

// A refused description has to give -1, print a message to standard output and leave the chain
// without bases.
TEST(CSimulatedChainTest, RefusesDescriptionsItCannotUse)
{
    // Nested deeper than the JSON reader goes.
    const std::string tooDeep(1000, '[');
    // The array holds bare pointers, so tooDeep has to live as long as the loop below. Several
    // numbers sit just past an edge: plug place 13, where 12 is taken above, a byte of 256,
    // firmware 70000, which does not fit 16 bits, and CV 0. Others break a link between members,
    // such as a "plugEeprom" without a "plug" or a "decoder" on a brick that is no train brick.
    const char* const cases[] = {
        "not json",
        tooDeep.c_str(),
        "[]",
        "{}",
        R"({"bases": {}})",
        R"({"boardBus": "no", "bases": []})",
        R"({"bases": [7]})",
        R"({"bases": [{"firmware": "4"}]})",
        R"({"bases": [{"firmware": 70000}]})",
        R"({"bases": [{"bricks": {}}]})",
        R"({"bases": [{"bricks": [{"serial": "RB01000000000001"}]}]})",
        R"({"bases": [{"bricks": [{"port": 17, "serial": "RB01000000000001"}]}]})",
        R"({"bases": [{"bricks": [{"port": 1, "serial": "SHORT"}]}]})",
        R"({"bases": [{"bricks": [{"port": 1}]}]})",
        R"({"bases": [{"bricks": [{"port": 1, "serial": "RB01000000000001", "bootloader": 1}]}]})",
        R"({"bases": [{"bricks": [{"port": 1, "serial": "RB01000000000001"},
                                  {"port": 1, "serial": "RB01000000000002"}]}]})",
        R"({"bases": [{"bricks": [{"port": 1, "serial": "RB01000000000001", "plugPlace": 13}]}]})",
        R"({"bases": [{"bricks": [{"port": 1, "serial": "RB01000000000001", "slots": {}}]}]})",
        R"({"bases": [{"bricks": [{"port": 1, "serial": "RB01000000000001",
                                   "slots": [{"plug": "PL01000000000011"}]}]}]})",
        R"({"bases": [{"bricks": [{"port": 1, "serial": "RB01000000000001",
                                   "slots": [{"place": 0, "plug": "PL01000000000011"}]}]}]})",
        R"({"bases": [{"bricks": [{"port": 1, "serial": "RB01000000000001",
                                   "slots": [{"place": 1, "plug": "PL011"}]}]}]})",
        R"({"bases": [{"bricks": [{"port": 1, "serial": "RB01000000000001",
                                   "slots": [{"place": 1, "plug": "PL01000000000011"},
                                             {"place": 1, "plug": "PL01000000000012"}]}]}]})",
        R"({"bases": [{"bricks": [{"port": 1, "serial": "RB01000000000001", "plugEeprom": {}}]}]})",
        R"({"bases": [{"bricks": [{"port": 1, "serial": "RB01000000000001", "plug": "PL01000000000001",
                                   "plugEeprom": []}]}]})",
        R"({"bases": [{"bricks": [{"port": 1, "serial": "RB01000000000001", "plug": "PL01000000000001",
                                   "plugEeprom": {"master": {"itemType": 8}}}]}]})",
        R"({"bases": [{"bricks": [{"port": 1, "serial": "RB01000000000001", "plug": "PL01000000000001",
                                   "plugEeprom": {"tables": [{"id": 1, "header": [1, 256]}]}}]}]})",
        R"({"bases": [{"bricks": [{"port": 1, "serial": "RB01000000000001", "plug": "PL01000000000001",
                                   "plugEeprom": {"tables": [{"id": 1, "header": [], "content": []}],
                                                  "pieceSize": 0}}]}]})",
        R"({"bases": [{"bricks": [{"port": 1, "serial": "RB01000000000001",
                                   "slots": [{"place": 1, "plug": "PL01000000000011",
                                              "eeprom": {"silentAfter": -2}}]}]}]})",
        R"({"bases": [{"bricks": [{"port": 1, "serial": "RB01000000000001", "decoder": {"protocol": "dcc"}}]}]})",
        R"({"bases": [{"bricks": [{"port": 1, "serial": "RB01000000000001", "train": true,
                                   "decoder": {"protocol": "sx"}}]}]})",
        R"({"bases": [{"bricks": [{"port": 1, "serial": "RB01000000000001", "train": true,
                                   "decoder": {"protocol": "dcc", "address": 128}}]}]})",
        R"({"bases": [{"bricks": [{"port": 1, "serial": "RB01000000000001", "train": true,
                                   "decoder": {"protocol": "dcc", "cvs": {"0": 1}}}]}]})",
        R"({"bases": [{"bricks": [{"port": 1, "serial": "RB01000000000001", "train": true,
                                   "decoder": {"protocol": "dcc", "cvs": {"29": 256}}}]}]})",
    };
    for (const char* json : cases) {
        // A fresh chain for each case, so that the count of bases cannot depend on an earlier one.
        CSimulatedChain chain(std::make_shared<testsupport::ManualClock>());
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(chain.parse(json), -1) << json;
        // Fetching the output also ends the capture. This must happen in every round, since
        // GoogleTest allows one capture of standard output at a time.
        EXPECT_NE(::testing::internal::GetCapturedStdout().find("simulated chain: "), std::string::npos) << json;
        // Nothing half built may stay behind, even where the fault comes late, as with the second
        // brick on port 1.
        EXPECT_EQ(chain.baseCount(), 0u) << json;
    }
    CSimulatedChain chain(std::make_shared<testsupport::ManualClock>());
    // A file that cannot be opened gives the same -1 as a text that cannot be used.
    EXPECT_EQ(chain.load("/nonexistent/chain.json"), -1);
}

} // namespace
} // namespace simulation
} // namespace norvane
