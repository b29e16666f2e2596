/*
 * Checks the device status message and the classes that interpret its data as initialization info,
 * occupancy state or serial number. Each test loads wire bytes into a plain message and reads them
 * back through its accessors or one of those classes. The inputs sit around the two header
 * lengths, because the same total size holds two data bytes fewer in an occupancy message.
 */
#include <gtest/gtest.h>

#include <vector>

#include "comm/protocols/application/ruvo/RuvoAppMsg.h"
#include "comm/protocols/application/ruvo/RuvoAppMsgInitInfo.h"
#include "comm/protocols/application/ruvo/RuvoAppMsgOccState.h"
#include "comm/protocols/application/ruvo/RuvoAppMsgPnpId.h"

using namespace norvane::protocols;

namespace {

int load(RuvoAppMsg& msg, std::vector<uint8_t> bytes)
{
    return msg.deserialize(reinterpret_cast<char*>(bytes.data()), static_cast<int>(bytes.size()));
}

} // namespace

TEST(RuvoAppMsgTest, OccupancyCarriesItsTimeStamp)
{
    RuvoAppMsg msg;
    // Type 1, assembly 3, time stamp 0x1234 = 4660, then one data byte with state 2.
    std::vector<uint8_t> bytes = {1, 3, 0x12, 0x34, 2};
    ASSERT_EQ(0, load(msg, bytes));
    EXPECT_EQ(RuvoAppMsg::IT_OCC_STATE, msg.informationType());
    EXPECT_EQ(RuvoAppMsg::CA03, msg.componentAssembly());
    EXPECT_EQ(4660, msg.getTimeStamp());
    EXPECT_EQ(5, msg.size());
    EXPECT_EQ(4, msg.getOffsetDataSize());
    EXPECT_EQ(RuvoAppMsgOccState::OCC_DET_ST_BIG_LOAD_LVL_1, RuvoAppMsgOccState::state(msg));

    std::vector<char> back(5);
    ASSERT_EQ(0, msg.serialize(back.data(), 5));
    EXPECT_EQ(std::vector<char>(bytes.begin(), bytes.end()), back);

    RuvoAppMsg copy;
    copy = msg;
    // Assigning the object to itself must not lose the data block it owns.
    copy = copy;
    EXPECT_EQ(4660, copy.getTimeStamp());
    ASSERT_EQ(1, copy.getDataSize());
    EXPECT_EQ(2, copy.data()[0]);
}

TEST(RuvoAppMsgTest, InitInfoViewReadsOnlyWhatArrived)
{
    RuvoAppMsg msg;
    // The last four bytes hold the version, lowest digit first: 4, 3, 2, 1 reads as 0x1234. With
    // eight data bytes there is no revision, which then reads as 0.
    ASSERT_EQ(0, load(msg, {18, 0, 3, 2, 1, 0, 4, 3, 2, 1}));
    EXPECT_FALSE(msg.isTimeStampPresent());
    EXPECT_EQ(-1, msg.getTimeStamp());
    EXPECT_EQ(10, msg.size());
    RuvoAppMsgInitInfo info(&msg);
    EXPECT_EQ(3, info.hwType());
    EXPECT_EQ(2, info.hwSubtype());
    EXPECT_EQ(1, info.resetCause());
    EXPECT_EQ(0x1234, info.firmwareVersion());
    EXPECT_EQ(0, info.hwRevision());

    ASSERT_EQ(0, load(msg, {18, 0, 3, 2, 1, 0, 4, 3, 2, 1, 9, 8}));
    EXPECT_EQ(9, RuvoAppMsgInitInfo(&msg).hwRevision());
    EXPECT_EQ(8, RuvoAppMsgInitInfo(&msg).hwReserved());

    // Seven data bytes, or an occupancy message of the same size: no data.
    for (std::vector<uint8_t> bytes :
         {std::vector<uint8_t>{18, 0, 3, 2, 1, 0, 4, 3, 2}, std::vector<uint8_t>{1, 0, 0, 0, 3, 2, 1, 0, 4, 3}}) {
        // The occupancy message has 10 bytes like the accepted one above, but its four-byte header
        // leaves only 6 of data.
        ASSERT_EQ(0, load(msg, bytes));
        RuvoAppMsgInitInfo shortInfo(&msg);
        EXPECT_EQ(0, shortInfo.hwType());
        EXPECT_EQ(0, shortInfo.firmwareVersion());
        EXPECT_EQ(0, shortInfo.getDataSize());
    }
}

TEST(RuvoAppMsgTest, ShortMessagesAreRejected)
{
    // A header without data is accepted with result 0 and is still not valid; both columns are
    // needed to tell this from a rejection.
    struct {
        std::vector<uint8_t> bytes;
        int result;
        bool valid;
    } cases[] = {
        {{}, -1, false},
        {{18}, -1, false},
        {{18, 0}, 0, false},
        {{1, 0, 0x12}, -1, false},
        {{1, 0, 0x12, 0x34}, 0, false},
        {{0, 0, 'A'}, 0, true},
    };
    for (auto& c : cases) {
        RuvoAppMsg msg;
        EXPECT_EQ(c.result, load(msg, c.bytes));
        EXPECT_EQ(c.valid, msg.isValid());
        if (c.result < 0) {
            EXPECT_EQ(RuvoAppMsg::IT_UNKNOWN, msg.informationType());
            EXPECT_EQ(0, msg.getDataSize());
        }
    }
}

TEST(RuvoAppMsgTest, PrintShowsTextAndBracedBytes)
{
    RuvoAppMsg msg;
    ASSERT_EQ(0, load(msg, {0, 0, 0x41, 0x7B}));
    EXPECT_EQ(" 0 0 A{123}", msg.print());
    EXPECT_STREQ(" 0 0 A{123}", msg.c_str());
    // The output starts with assembly 2, then type 1 and time stamp 5. 0x5D is the last byte shown
    // as a character, so 0x5E already appears as {94}.
    ASSERT_EQ(0, load(msg, {1, 2, 0, 5, 0x5D, 0x5E}));
    EXPECT_EQ(" 2 1 5 ]{94}", msg.print());
}

TEST(RuvoAppMsgTest, SerialNeedsSixteenCharacters)
{
    RuvoAppMsg msg;
    std::vector<uint8_t> bytes = {0, 1};
    for (char c : std::string("ABCDEFGH10512XYZ")) {
        bytes.push_back(static_cast<uint8_t>(c));
    }
    ASSERT_EQ(0, load(msg, bytes));
    EXPECT_TRUE(RuvoAppMsgPnpId::serialNumber(msg).isValidReal());
    EXPECT_EQ("ABCDEFGH10512XYZ", RuvoAppMsgPnpId::serialNumber(msg).getAsStr());
    // Both readings start at the first data byte, so the number is the serial's first letter.
    EXPECT_EQ('A', RuvoAppMsgPnpId::pnpId(msg));

    // Index 10 is data byte 8 after the two-byte header, so the zero cuts the serial to
    // "ABCDEFGH".
    bytes[10] = 0;
    ASSERT_EQ(0, load(msg, bytes));
    EXPECT_FALSE(RuvoAppMsgPnpId::serialNumber(msg).isValid());
    ASSERT_EQ(0, load(msg, {0, 1}));
    EXPECT_FALSE(RuvoAppMsgPnpId::serialNumber(msg).isValid());
    EXPECT_EQ(0, RuvoAppMsgPnpId::pnpId(msg));
}
