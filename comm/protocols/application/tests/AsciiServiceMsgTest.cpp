/*
 * Checks the text messages of the ASCII service and the factory that creates message objects by
 * protocol type. The outgoing tests compare exact lines and sizes, while the incoming ones feed
 * raw bytes to a message made by the factory. Both directions run through the application message
 * interface, so size(), serialize() and deserialize() have to agree with each other.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "comm/protocols/application/CApplicationMsgFactory.h"
#include "comm/protocols/application/asciiservice/CAsciiServiceDigiModeDrive.h"
#include "comm/protocols/application/asciiservice/CAsciiServiceDigiModeStart.h"
#include "comm/protocols/application/asciiservice/CAsciiServiceI2cHost.h"
#include "comm/protocols/application/asciiservice/CAsciiServiceIO.h"
#include "comm/protocols/application/asciiservice/CAsciiServiceMsg.h"
#include "comm/protocols/application/asciiservice/CAsciiServicePing.h"
#include "comm/protocols/application/asciiservice/CAsciiServiceRegRst.h"
#include "comm/protocols/application/asciiservice/CAsciiServiceRel.h"
#include "comm/protocols/application/asciiservice/CAsciiServiceRst.h"
#include "comm/protocols/application/asciiservice/CAsciiServiceRuvoKg.h"
#include "comm/protocols/application/asciiservice/CAsciiServiceRuvoOcc.h"
#include "comm/protocols/application/asciiservice/CAsciiServiceRuvoSg.h"
#include "comm/protocols/application/asciiservice/CAsciiSysmode.h"
#include "comm/protocols/application/binaryeeprom/BinaryProtocolMessage.h"
#include "comm/protocols/application/binaryservice/CBinaryAsciiServiceMsg.h"
#include "comm/protocols/application/binaryservice/CBinaryEepromMsg.h"
#include "comm/protocols/application/ruvo/RuvoAppMsg.h"

using namespace norvane::protocols;

namespace {

// The buffer has exactly size() bytes, so this also checks that serialize() accepts the size the
// message reports. EXPECT is used because ASSERT cannot stand in a function that returns a value.
std::string wire(IApplicationMsg& msg)
{
    std::vector<char> buf(static_cast<size_t>(msg.size()), 0);
    EXPECT_EQ(0, msg.serialize(buf.data(), static_cast<int>(buf.size())));
    return std::string(buf.begin(), buf.end());
}

} // namespace

TEST(CAsciiServiceMsgTest, PresetsSendTheirLines)
{
    // The flag of rst goes out inverted, true as 0, whereas rel sends true as 1. With RST, i2cHost
    // leaves out the number it was given.
    struct {
        std::shared_ptr<CAsciiServiceMsg> msg;
        std::string line;
    } cases[] = {
        {std::make_shared<CAsciiServicePing>(), "ping\n"},
        {std::make_shared<CAsciiServiceRel>(2, true), "rel 2 1\n"},
        {std::make_shared<CAsciiServiceRst>(3, true), "rst 3 0\n"},
        {std::make_shared<CAsciiServiceRst>(3, false), "rst 3 1\n"},
        {std::make_shared<CAsciiServiceRegRst>(), "reg rst\n"},
        {std::make_shared<CAsciiServiceIO>(-4, false), "io -4 0\n"},
        {std::make_shared<CAsciiServiceI2cHost>(CAsciiServiceI2cHost::SET, 17), "i2cHost set 17\n"},
        {std::make_shared<CAsciiServiceI2cHost>(CAsciiServiceI2cHost::RST, 17), "i2cHost rst\n"},
        {std::make_shared<CAsciiSysmode>("run"), "sysmode run\n"},
        {std::make_shared<CAsciiServiceDigiModeStart>(), "digi mode start\n"},
        {std::make_shared<CAsciiServiceDigiModeDrive>(), "digi mode start\n"},
        {std::make_shared<CAsciiServiceRuvoKg>(5), "ruvo kg 5\n"},
        {std::make_shared<CAsciiServiceRuvoOcc>(6), "ruvo occ 6\n"},
        {std::make_shared<CAsciiServiceRuvoSg>(7), "ruvo sg 7\n"},
    };
    // The size is compared separately because it must count the line end as well: "ping" and its
    // line end make 5.
    for (auto& c : cases) {
        EXPECT_EQ(static_cast<long>(c.line.size()), c.msg->size());
        EXPECT_EQ(c.line, wire(*c.msg));
        EXPECT_EQ(APP_PROT_TYPE_ASCII_SERVICE, c.msg->getAppProtType());
    }
}

TEST(CAsciiServiceMsgTest, LineEndOnlyWhenTerminated)
{
    CAsciiServiceMsg msg;
    msg.setString("thirteen char");
    EXPECT_EQ(13, msg.size());
    EXPECT_EQ("thirteen char", wire(msg));
    // One byte less than the 13 characters need, so serialize() must refuse rather than cut the
    // text.
    char small[12];
    EXPECT_EQ(-1, msg.serialize(small, 12));

    // An empty terminated text counts its line end but writes nothing.
    CAsciiServiceMsg empty;
    empty.terminate();
    EXPECT_EQ(1, empty.size());
    // Starting from zero lets the last check notice a line end written into the buffer.
    char buf[1] = {0};
    EXPECT_EQ(0, empty.serialize(buf, 1));
    EXPECT_EQ(0, buf[0]);
}

TEST(CAsciiServiceMsgTest, ReceivedTextStopsAtLineEndOrZero)
{
    // The size is the text plus one when a line end or a zero stopped it: "pong" with a line end
    // gives 5, without one 4. In the third case the zero stops the text after two characters,
    // which gives 3. That literal needs its explicit length of 6, or the string would end at the
    // zero.
    struct {
        std::string bytes;
        std::string text;
        long size;
    } cases[] = {
        {"pong\n", "pong", 5},
        {"pong", "pong", 4},
        {std::string("po\0ng\n", 6), "po", 3},
        {"", "", 0},
    };
    for (auto& c : cases) {
        std::unique_ptr<IApplicationMsg> msg(CApplicationMsgFactory::getInstance(APP_PROT_TYPE_ASCII_SERVICE));
        // The copy carries no closing zero, so only the length passed along tells the message
        // where its input ends.
        std::vector<char> buf(c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(0, msg->deserialize(buf.data(), static_cast<int>(buf.size())));
        EXPECT_EQ(c.text, msg->print());
        EXPECT_EQ(c.size, msg->size());
    }
}

TEST(CApplicationMsgFactoryTest, MakesTheClassOfEachProtocol)
{
    // The range goes beyond both ends of the known types: 1 to 6 must give an object, while -1, 0,
    // 7 and 8 must give null.
    for (int p = -1; p <= 8; ++p) {
        std::unique_ptr<IApplicationMsg> msg(
            CApplicationMsgFactory::getInstance(static_cast<application_protocol_type_t>(p)));
        if (p < 1 || p > 6) {
            EXPECT_EQ(nullptr, msg) << p;
            continue;
        }
        // A null here has to end the test, since the next line dereferences the pointer.
        ASSERT_NE(nullptr, msg) << p;
        EXPECT_EQ(p, msg->getAppProtType());
    }
    std::unique_ptr<IApplicationMsg> status(CApplicationMsgFactory::getInstance(APP_PROT_TYPE_RUVO));
    EXPECT_NE(nullptr, dynamic_cast<RuvoAppMsg*>(status.get()));
    // A new status message has no time stamp and no data, so its size is the bare two-byte header.
    EXPECT_EQ(2, status->size());
}
