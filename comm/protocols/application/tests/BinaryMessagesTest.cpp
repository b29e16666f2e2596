/*
 * Checks the messages that carry binary blocks: how they are laid out in bytes, how they print,
 * and what remains in them after short or malformed input. Most tests load bytes, compare the
 * fields or text, and write the message out again for comparison. Several tests reuse one object
 * for successive loads, so the order of the steps matters where a rejected input must clear or
 * keep earlier content.
 */
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "comm/protocols/application/binaryeeprom/BinaryProtocolMessage.h"
#include "comm/protocols/application/binaryservice/CBinaryAsciiServiceMsg.h"
#include "comm/protocols/application/binaryservice/CBinaryEepromMsg.h"
#include "comm/protocols/application/binaryservice/CBinaryServiceMsg.h"
#include "system/interfaces/i2c/CI2cAddress.h"

using namespace norvane::protocols;

namespace {

// Taking the bytes by value gives deserialize() the writable buffer it asks for and lets callers
// pass literals.
template <typename M> int load(M& msg, std::vector<uint8_t> bytes)
{
    return msg.deserialize(reinterpret_cast<char*>(bytes.data()), static_cast<int>(bytes.size()));
}

template <typename M> std::vector<uint8_t> wire(M& msg)
{
    std::vector<uint8_t> buf(static_cast<size_t>(msg.size()), 0);
    EXPECT_EQ(0, msg.serialize(reinterpret_cast<char*>(buf.data()), static_cast<int>(buf.size())));
    return buf;
}

// Messages that own a byte block must not share it through a copy.
template <typename M> constexpr bool notCopyable()
{
    return !std::is_copy_constructible<M>::value && !std::is_copy_assignable<M>::value;
}
static_assert(notCopyable<CBinaryServiceMsg>() && notCopyable<CBinaryAsciiServiceMsg>() &&
                  notCopyable<CBinaryEepromMsg>() && notCopyable<BinaryProtocolMessage>(),
              "messages with byte blocks are not copyable");

bool startsWith(const std::string& text, const std::string& head)
{
    // compare() limits the range to the text's length, so a text shorter than the head simply
    // compares unequal.
    return text.compare(0, head.size(), head) == 0;
}

} // namespace

TEST(CBinaryServiceMsgTest, BlockGoesOutAsItIsAndPrintsAsBootloaderMessage)
{
    CBinaryServiceMsg msg;
    // The code is in byte 1 and the parameters start at byte 2, so this block must print code 2 as
    // status with 9 as its first parameter.
    std::vector<uint8_t> status(32, 0);
    status[1] = 2;
    status[2] = 9;
    ASSERT_EQ(0, load(msg, status));
    EXPECT_EQ(32, msg.size());
    EXPECT_EQ(status, wire(msg));
    EXPECT_TRUE(startsWith(msg.print(), "length: 32 "));
    EXPECT_NE(std::string::npos, msg.print().find("= status parameter: 9 0 "));
    char small[31];
    EXPECT_EQ(-1, msg.serialize(small, 31));

    // Multi-byte parameters have the high byte first: 0x01, 0x02 prints as 258, then 3 and 4 stand
    // alone, and 0, 0, 0x10, 0x00 prints as 4096.
    std::vector<uint8_t> page = {0, 11, 0x01, 0x02, 3, 4, 0, 0, 0x10, 0x00};
    ASSERT_EQ(0, load(msg, page));
    EXPECT_NE(std::string::npos, msg.print().find("write page parameter: 258 3 4 4096"));

    // Short blocks and codes without a name print within the block.
    struct {
        std::vector<uint8_t> bytes;
        std::string text;
    } cases[] = {
        {{}, "length: 0 "},
        {{5}, "length: 1 "},
        {{0, 14}, "length: 2  commando: 14= unbekannt parameter: "},
        {{0, 11, 1}, "length: 3  commando: 11= write page parameter: 1 "},
    };
    for (auto& c : cases) {
        ASSERT_EQ(0, load(msg, c.bytes));
        EXPECT_EQ(c.text, msg.print());
    }
}

TEST(CBinaryAsciiServiceMsgTest, BytesTravelAsCapitalHex)
{
    CBinaryAsciiServiceMsg msg;
    char bytes[2] = {0x01, static_cast<char>(0xAB)};
    msg.setData(bytes, 2);
    EXPECT_EQ(4, msg.size());
    EXPECT_EQ((std::vector<uint8_t>{'0', '1', 'A', 'B'}), wire(msg));
    EXPECT_STREQ("", msg.c_str());

    CBinaryServiceMsg binary;
    norvane::interfaces::CI2cAddress addr(12);
    // The address set on the text message must reach the binary message through fillIn(), along
    // with the decoded bytes.
    msg.setI2cAddress(&addr);
    ASSERT_EQ(0, msg.fillIn(&binary));
    EXPECT_EQ(2, binary.size());
    EXPECT_EQ(static_cast<char>(0xAB), binary.data()[1]);
    EXPECT_EQ(12, binary.getI2cAddress()->i2c());

    // Lower-case digits are accepted. One bad digit rejects the whole text and empties the
    // message, even when a sound pair follows as in "0G12".
    struct {
        std::string text;
        int result;
        long size;
    } cases[] = {{"01ab", 0, 4}, {"0G", -1, 0}, {"", -1, 0}, {"0G12", -1, 0}};
    for (auto& c : cases) {
        std::vector<uint8_t> text(c.text.begin(), c.text.end());
        EXPECT_EQ(c.result, load(msg, text)) << c.text;
        EXPECT_EQ(c.size, msg.size()) << c.text;
    }
    // Loading sound text again gives the odd-length input something to leave untouched.
    ASSERT_EQ(0, load(msg, {'0', '1', 'a', 'b'}));
    // An odd length leaves the message as it was.
    EXPECT_EQ(-1, load(msg, {'0', '1', 'A'}));
    EXPECT_EQ(4, msg.size());
}

TEST(CBinaryEepromMsgTest, LengthPrefixedDataIsCheckedAgainstWhatArrived)
{
    CBinaryEepromMsg request;
    request.pRuvoEepromMsg.cmd = 6;
    request.pRuvoEepromMsg.source = 2;
    // Without data the message is its five-byte header, whose last two bytes are the data length.
    EXPECT_EQ((std::vector<uint8_t>{6, 2, 0, 0, 0}), wire(request));

    CBinaryEepromMsg msg;
    // The length bytes 0x01, 0x02 announce 258 bytes, so the whole message takes 5 + 258 = 263. A
    // length above 255 shows that both bytes count.
    std::vector<uint8_t> bytes = {4, 1, 3, 0x01, 0x02};
    bytes.resize(5 + 258, 'x');
    ASSERT_EQ(0, load(msg, bytes));
    EXPECT_EQ(258, msg.pRuvoEepromMsg.dataLen);
    EXPECT_EQ(263, msg.size());
    EXPECT_EQ(bytes, wire(msg));

    // Length 0 keeps what the message held.
    EXPECT_EQ(0, msg.deserialize(nullptr, 0));
    EXPECT_EQ(258, msg.pRuvoEepromMsg.dataLen);

    // The first bad input is one byte short of the announced 258, and the second ends inside the
    // header. Both must leave an empty message, not a partly filled one.
    std::vector<uint8_t> shortData(bytes.begin(), bytes.end() - 1);
    for (const std::vector<uint8_t>& bad : {shortData, std::vector<uint8_t>{4, 1, 3, 0}}) {
        EXPECT_EQ(-1, load(msg, bad));
        EXPECT_EQ(0, msg.pRuvoEepromMsg.dataLen);
        EXPECT_EQ(nullptr, msg.pRuvoEepromMsg.data);
        EXPECT_EQ(5, msg.size());
    }

    ASSERT_EQ(0, load(msg, {7, 1, 2, 0, 2, 'A', 200}));
    EXPECT_EQ("7 1 2 2 A{200}", msg.print());
}

TEST(BinaryProtocolMessageTest, PayloadFollowsItsLength)
{
    BinaryProtocolMessage msg;
    msg.ruvoBrickloaderMsg.cmd = 3;
    msg.ruvoBrickloaderMsg.plugType = 7;
    for (int i = 0; i < 16; ++i) {
        msg.ruvoBrickloaderMsg.param[i] = static_cast<uint8_t>(i + 1);
    }
    const uint8_t payload[2] = {0xAA, 0xBB};
    msg.setPayload(payload, 2);
    // The layout is command, plug type, 16 parameter bytes, a four-byte length with the high byte
    // first, and the payload: 2 + 16 + 4 + 2 = 24.
    std::vector<uint8_t> expected = {3, 7};
    for (int i = 1; i <= 16; ++i) {
        expected.push_back(static_cast<uint8_t>(i));
    }
    expected.insert(expected.end(), {0, 0, 0, 2, 0xAA, 0xBB});
    EXPECT_EQ(24, msg.size());
    EXPECT_EQ(expected, wire(msg));

    BinaryProtocolMessage received;
    ASSERT_EQ(0, load(received, expected));
    EXPECT_EQ(2u, received.ruvoBrickloaderMsg.payloadLen);
    EXPECT_EQ(0xBB, received.ruvoBrickloaderMsg.pPayload[1]);

    // 21 bytes are one short of the 22 before the payload. The call still returns 0, so the
    // shortage shows only in the status text and the reset command.
    EXPECT_EQ(0, load(received, std::vector<uint8_t>(21, 1)));
    EXPECT_STREQ("Vom Brick wurden keine infoDaten zur&uumlckgegeben.", received.getStatus());
    EXPECT_EQ(0, received.ruvoBrickloaderMsg.cmd);

    // A complete header announces 10 payload bytes that do not follow. The header fields are kept,
    // the payload length becomes 0 and the earlier status text is cleared.
    std::vector<uint8_t> announcing(22, 0);
    announcing[0] = 9;
    announcing[21] = 10;
    EXPECT_EQ(0, load(received, announcing));
    EXPECT_EQ(9, received.ruvoBrickloaderMsg.cmd);
    EXPECT_EQ(0u, received.ruvoBrickloaderMsg.payloadLen);
    EXPECT_STREQ("", received.getStatus());

    char none[1];
    // A length of 0 also returns 0, and the status text is what tells the caller that nothing came
    // back.
    EXPECT_EQ(0, msg.serialize(none, 0));
    EXPECT_STREQ("Vom Brick wurde nichts zur&uumlckgegeben.", msg.getStatus());
}
