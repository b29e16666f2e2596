/*
 * Builds packets of each kind, compares their bytes, sizes and ids with fixed values, and parses
 * blocks back to see which count as valid. bytesOf takes the bytes out of a built packet, and
 * parse sends a block through a raw message into a CPackage. Blocks as a device would send them
 * come from standardBlock, which computes the header CRC itself but takes the data CRC from the
 * caller, so a test can make just the data check fail. The tests share no state and use no bus.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "comm/protocols/raw/CRawMessage.h"
#include "comm/protocols/transport/RuvoTrans/CAcknowledge.h"
#include "comm/protocols/transport/RuvoTrans/CPackage.h"
#include "comm/protocols/transport/RuvoTrans/CRuvoRaw.h"
#include "comm/protocols/transport/RuvoTrans/CSegment.h"
#include "comm/protocols/transport/RuvoTrans/CSegmentAcknowledge.h"
#include "comm/protocols/transport/RuvoTrans/CStandard.h"
#include "comm/protocols/transport/RuvoTrans/CStartSegment.h"
#include "comm/protocols/transport/RuvoTrans/CStopSegment.h"
#include "system/interfaces/i2c/CI2cAddress.h"
#include "testsupport/CapturedOutput.h"
#include "tools/crc/CCrc16Calculator.h"
#include "tools/crc/CCrc8Calculator.h"

using namespace norvane::protocols;
using norvane::interfaces::CI2cAddress;
using norvane::testsupport::contains;
using norvane::testsupport::capturedOutput;

namespace {

// The 0xEE filling makes a byte that serialize leaves unwritten show up in a comparison. Packets
// return 0 on success, unlike CRawMessage, which returns its length and would fail the check here.
std::vector<uint8_t> bytesOf(IRawMsg& msg)
{
    std::vector<uint8_t> out(static_cast<size_t>(msg.size()), 0xEE);
    EXPECT_EQ(0, msg.serialize(reinterpret_cast<char*>(out.data()), msg.size()));
    return out;
}

// The block is taken by value because deserialize needs a writable pointer. `raw` ends with this
// function, so the returned packet has to stand without it.
std::unique_ptr<CPackage> parse(std::vector<uint8_t> block)
{
    CRawMessage raw;
    raw.deserialize(reinterpret_cast<char*>(block.data()), static_cast<int>(block.size()));
    return std::unique_ptr<CPackage>(new CPackage(&raw));
}

// A received standard packet with the given data and data CRC.
std::vector<uint8_t> standardBlock(const std::vector<uint8_t>& data, uint16_t crc)
{
    // Byte 3 holds the data length in a single byte, so `data` may have at most 255 bytes. Byte 5
    // stays 0 until the header CRC over bytes 0 to 4 is known.
    std::vector<uint8_t> block = {1, 0, 0, static_cast<uint8_t>(data.size()), 7, 0};
    block[5] = norvane::common::crc::CCrc8Calculator().calculate(block.data(), 5);
    block.insert(block.end(), data.begin(), data.end());
    // The CRC goes out high byte first: 0xB0F1 becomes 0xB0, 0xF1.
    block.push_back(static_cast<uint8_t>(crc >> 8));
    block.push_back(static_cast<uint8_t>(crc & 0xFF));
    return block;
}

// The data CRC covers the data bytes only, not the header.
uint16_t crcOf(const std::vector<uint8_t>& data)
{
    return norvane::common::crc::CCrc16Calculator().calculate(data.data(), static_cast<uint32_t>(data.size()));
}

} // namespace

// A packet with data takes 6 header bytes, the data and 2 CRC bytes, so 255 data bytes give 263. A
// segment spends 4 of its data bytes on the id, which is why 251 bytes also give 263. A stop
// segment carries 2 bytes and comes to 10, and an acknowledge is a bare header of 6.
TEST(PacketTest, KindsHaveTheirWireSizes)
{
    CI2cAddress addr(5);
    std::vector<uint8_t> data(255, 0x42);
    struct {
        std::shared_ptr<IRawMsg> packet;
        int size;
    } cases[] = {
        {std::make_shared<CStandard>(1, CONTROLFLAG_ERROR_V1_0_NONE, data.data(), 255, &addr), 263},
        {std::make_shared<CStandard>(1, CONTROLFLAG_ERROR_V1_0_NONE, data.data(), 1, &addr), 9},
        {std::make_shared<CStartSegment>(1, CONTROLFLAG_ERROR_V1_0_NONE, &addr, 2), 12},
        {std::make_shared<CSegment>(SEG_TYPE_STANDARD, 1, CONTROLFLAG_ERROR_V1_0_NONE, data.data(), 251, &addr, 0),
         263},
        {std::make_shared<CSegment>(SEG_TYPE_STANDARD, 1, CONTROLFLAG_ERROR_V1_0_NONE, data.data(), 5, &addr, 1), 17},
        {std::make_shared<CStopSegment>(0xBEEF, 1, CONTROLFLAG_ERROR_V1_0_NONE, &addr), 10},
        {std::make_shared<CAcknowledge>(1, 0, CONTROLFLAG_ERROR_V1_0_NONE, &addr), 6},
        {std::make_shared<CSegmentAcknowledge>(1, 0, CONTROLFLAG_ERROR_V1_0_NONE, &addr, 3), 12},
    };
    for (auto& c : cases) {
        EXPECT_EQ(c.size, c.packet->size());
        // A buffer one byte too small has to be refused, not filled in part.
        std::vector<char> small(static_cast<size_t>(c.size - 1));
        EXPECT_EQ(-1, c.packet->serialize(small.data(), c.size - 1));
        // Each packet parses back as valid with the header it was built with.
        std::unique_ptr<CPackage> back = parse(bytesOf(*c.packet));
        EXPECT_TRUE(back->isValid());
        EXPECT_EQ(1, back->taskId());
    }
}

TEST(PacketTest, RawBlockTellsItsPacketTypeFromTheControlByte)
{
    // Byte 1 is the control byte. A plain segment has 0x01 there and an acknowledge 0x02; the
    // extra 0x08 and 0x10 in these cases must not change the type. A block too short to have a
    // control byte gives -1.
    const struct {
        std::vector<uint8_t> block;
        int type;
    } cases[] = {
        {{0x01, 0x00, 0x00, 0x00, 0x01, 0x00}, CONTROLFLAG_TYPE_V1_0_STANDARD},
        {{0x01, 0x09}, CONTROLFLAG_TYPE_V1_0_SEGMENT},
        {{0x01, 0x12}, CONTROLFLAG_TYPE_V1_0_ACKNOWLEDGE},
        // Type control and error bits do not reach the type.
        {{0x01, 0xFF}, CONTROLFLAG_TYPE_V1_0_RESERVED6},
        {{0x01}, -1},
        {{}, -1},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> block = c.block;
        CRuvoRaw raw;
        raw.deserialize(reinterpret_cast<char*>(block.data()), static_cast<int>(block.size()));
        EXPECT_EQ(c.type, raw.type()) << block.size();
    }

    CI2cAddress addr(5);
    CAcknowledge ack(3, 1, CONTROLFLAG_ERROR_V1_0_NONE, &addr);
    std::vector<uint8_t> bytes = bytesOf(ack);
    CRuvoRaw raw;
    raw.deserialize(reinterpret_cast<char*>(bytes.data()), static_cast<int>(bytes.size()));
    CPackage parsed(&raw);
    EXPECT_TRUE(parsed.isValid());
    // type() is an int because it also has to express -1, so the packet's enum value is cast for
    // the comparison.
    EXPECT_EQ(raw.type(), static_cast<int>(parsed.packetType()));
}

TEST(PacketTest, AcknowledgeAndPingHaveTheExactBytes)
{
    CI2cAddress addr(5);
    CAcknowledge ack(1, 0, CONTROLFLAG_ERROR_V1_0_NONE, &addr);
    // The last byte, 0xA2, is the CRC of the five bytes before it; without data there is no data
    // CRC.
    EXPECT_EQ((std::vector<uint8_t>{0x01, 0x02, 0x00, 0x00, 0x01, 0xA2}), bytesOf(ack));

    // The leading 0x01 is the protocol byte, which counts as data: the length in byte 3 is 6, and
    // the closing CRC 0xB0F1 covers it too.
    std::vector<uint8_t> ping = {0x01, 'p', 'i', 'n', 'g', 0x0A};
    CStandard standard(1, CONTROLFLAG_ERROR_V1_0_NONE, ping.data(), static_cast<uint8_t>(ping.size()), &addr);
    EXPECT_EQ(
        (std::vector<uint8_t>{0x01, 0x00, 0x00, 0x06, 0x01, 0x0F, 0x01, 0x70, 0x69, 0x6E, 0x67, 0x0A, 0xB0, 0xF1}),
        bytesOf(standard));
}

TEST(PacketTest, SegmentsCarryIdsAndStopCarriesTheMessageCrc)
{
    CI2cAddress addr(5);
    uint8_t data[3] = {7, 8, 9};
    // The id has a different value in each byte, so a wrong byte order would show. It is written
    // high byte first, ahead of the data.
    CSegment segment(SEG_TYPE_STANDARD, 4, CONTROLFLAG_ERROR_V1_0_NONE, data, 3, &addr, 0x01020304);
    std::vector<uint8_t> bytes = bytesOf(segment);
    EXPECT_EQ(0x01, bytes[1]);
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4, 7, 8, 9}), std::vector<uint8_t>(bytes.begin() + 6, bytes.end() - 2));
    EXPECT_EQ(0x01020304u, segment.segmentId());
    char message[3];
    // getData leaves the id out: the wire carries 7 data bytes, but a buffer of 3 is enough and
    // one of 2 is refused.
    EXPECT_EQ(0, segment.getData(message, 3));
    EXPECT_EQ(-1, segment.getData(message, 2));

    CStartSegment start(4, CONTROLFLAG_ERROR_V1_0_NONE, &addr, 2);
    // A start segment has the segment value 0x01 plus 0x08 in its control byte; the stop segment
    // below has 0x01 plus 0x10.
    EXPECT_EQ(0x09, bytesOf(start)[1]);
    EXPECT_EQ(2u, start.segmentId());

    CStopSegment stop(0xB0F1, 4, CONTROLFLAG_ERROR_V1_0_NONE, &addr);
    std::vector<uint8_t> stopBytes = bytesOf(stop);
    EXPECT_EQ(0x11, stopBytes[1]);
    EXPECT_EQ(0xB0, stopBytes[6]);
    EXPECT_EQ(0xF1, stopBytes[7]);
    // The message CRC is the stop segment's data, at bytes 6 and 7. The packet's own CRC over
    // those two bytes follows at 8 and 9.
    EXPECT_EQ(0xB0F1, stop.crc());
    EXPECT_EQ(0xB0F1, CStopSegment::crc(*parse(stopBytes)));

    // deserialize of a stop segment takes the data part without the header: two bytes of message
    // CRC and two of their own CRC. One flipped bit or a length other than 4 makes it fail.
    std::vector<uint8_t> part = {0xB0, 0xF1};
    uint16_t crc = crcOf(part);
    std::vector<char> dataPart = {char(0xB0), char(0xF1), char(crc >> 8), char(crc & 0xFF)};
    EXPECT_EQ(0, stop.deserialize(dataPart.data(), 4));
    dataPart[3] ^= 1;
    EXPECT_EQ(-1, stop.deserialize(dataPart.data(), 4));
    EXPECT_EQ(-1, stop.deserialize(dataPart.data(), 3));

    // The array has five bytes so that a length of 5 still lies within it. Only a length of 4 is
    // accepted, and 0xFFFFFFFF reports the failure.
    const uint8_t id[5] = {0, 0, 0, 9, 0};
    EXPECT_EQ(9u, CSegment::extractSegmentId(id, 4));
    EXPECT_EQ(0xFFFFFFFFu, CSegment::extractSegmentId(id, 3));
    EXPECT_EQ(0xFFFFFFFFu, CSegment::extractSegmentId(id, 5));
}

TEST(PacketTest, ReceivedDataCrcIsCheckedWithTheOneFirmwareException)
{
    // Two bytes can be chosen to give any CRC: find the data whose right CRC
    // is the one a brick firmware gets wrong.
    std::vector<uint8_t> data = {'A', 0, 0};
    bool found = false;
    // `v` runs through all 65536 byte pairs, 0x1234 giving 0x12 and 0x34. `found` is tested before
    // the body runs again, so `data` keeps the matching pair.
    for (int v = 0; v < 0x10000 && !found; ++v) {
        data[1] = static_cast<uint8_t>(v >> 8);
        data[2] = static_cast<uint8_t>(v);
        found = crcOf(data) == CPackage::FAULTY_BRICK_CRC_EXPECTED;
    }
    ASSERT_TRUE(found);

    std::unique_ptr<CPackage> quirk;
    // The packet is parsed inside the lambda because the constructor writes the log text being
    // captured. The tolerated CRC is accepted, but not silently.
    std::string out = capturedOutput([&] { quirk = parse(standardBlock(data, CPackage::FAULTY_BRICK_CRC)); });
    EXPECT_TRUE(quirk->isValid());
    EXPECT_TRUE(contains(out, "Fehlerhaft berechnete CRC im BRICK: 0xDC7C statt 0x1A67"));

    std::unique_ptr<CPackage> wrong;
    // This CRC differs from the tolerated one in a single bit. The message prints both in decimal:
    // 0x1A67 is 6759 and 0xDC7D is 56445.
    out = capturedOutput([&] { wrong = parse(standardBlock(data, 0xDC7D)); });
    EXPECT_FALSE(wrong->isValid());
    EXPECT_TRUE(contains(out, "SRC does not match: Checked-CRC: 6759; Data-CRC: 56445; data length: 3"));
    EXPECT_TRUE(contains(out, "Data: "));

    // The exception holds for that one pair only.
    std::vector<uint8_t> other = {'B'};
    EXPECT_FALSE(parse(standardBlock(other, CPackage::FAULTY_BRICK_CRC))->isValid());
    EXPECT_TRUE(parse(standardBlock(other, crcOf(other)))->isValid());
}

TEST(PacketTest, MalformedBlocksAreInvalid)
{
    // The good block has 11 bytes: 6 of header, 3 of data and 2 of CRC. Each malformed block below
    // is made from it by one change.
    std::vector<uint8_t> good = standardBlock({1, 2, 3}, crcOf({1, 2, 3}));
    ASSERT_TRUE(parse(good)->isValid());

    std::vector<uint8_t> badHeader = good;
    // Only the header CRC is damaged, so the refusal must come from the header check, although the
    // data and its CRC are right.
    badHeader[5] ^= 0x01;
    std::unique_ptr<CPackage> packet;
    std::string out = capturedOutput([&] { packet = parse(badHeader); });
    EXPECT_FALSE(packet->isValid());
    EXPECT_TRUE(contains(out, "Deserializing header not successful: wrong CRC"));
    EXPECT_TRUE(contains(out, "Header: "));

    // The header announces 3 data bytes, so just 11 bytes fit; 12 and 10 are both refused.
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    std::vector<uint8_t> shorter(good.begin(), good.end() - 1);
    for (const std::vector<uint8_t>& block : {longer, shorter}) {
        EXPECT_FALSE(parse(block)->isValid());
    }
    // One to five bytes cannot hold a header.
    for (size_t len = 1; len < 6; ++len) {
        EXPECT_FALSE(parse(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(len)))->isValid());
    }

    // A header alone is a valid poll answer: it announces the data length.
    std::unique_ptr<CPackage> header = parse(std::vector<uint8_t>(good.begin(), good.begin() + 6));
    EXPECT_TRUE(header->isValid());
    // dataLength() repeats what the header announces, though no data is there, while size() counts
    // just the 6 bytes present.
    EXPECT_EQ(3, header->dataLength());
    EXPECT_EQ(6, header->size());
}
