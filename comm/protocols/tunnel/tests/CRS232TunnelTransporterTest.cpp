/*
 * Drives CCom with the tunnel transporter, and once with the dummy transporter, over a
 * ScriptedLine in place of a serial port. A test queues chunks in `reads`, calls receive or send,
 * and compares the resulting message objects and the bytes gathered in `written`. One receive
 * takes one chunk from the line, so the way a frame is cut into chunks decides what a single read
 * sees.
 */
#include <gtest/gtest.h>

#include <memory>

#include "comm/protocols/CCom.h"
#include "comm/protocols/application/asciiservice/CAsciiServiceMsg.h"
#include "comm/protocols/application/binaryservice/CBinaryAsciiServiceMsg.h"
#include "comm/protocols/tunnel/CDummyTransporter.h"
#include "comm/protocols/tunnel/CRS232TunnelMsg.h"
#include "comm/protocols/tunnel/CRS232TunnelTransporter.h"
#include "comm/protocols/tunnel/tests/ScriptedLine.h"
#include "testsupport/InstantDelay.h"

namespace norvane {
namespace protocols {
namespace {

using testing::frame;
using testing::ScriptedLine;

// The tunnel endpoint of the service console over a scripted serial line.
struct Tunnel {
    Tunnel() : line(new ScriptedLine()), com(line, CTransporterFactory::getInstance(TRANS_RS232_TUNNEL)) {}
    std::unique_ptr<IApplicationMsg> read() { return std::unique_ptr<IApplicationMsg>(com.receive(nullptr)); }
    testsupport::InstantDelay instant;
    ScriptedLine* line;
    CCom com;
};

// Three pairs of hex digits form the header: FF as the address, status 00 for OK, and type 00 with
// no message behind it.
const std::string OK_RESPONSE = frame("FF0000");

TEST(RS232TunnelTest, FrameBecomesAddressedMessageAndIsAnswered)
{
    Tunnel tunnel;
    tunnel.line->reads.push_back(frame("050001ping\n"));

    std::unique_ptr<IApplicationMsg> msg = tunnel.read();

    CAsciiServiceMsg* ascii = dynamic_cast<CAsciiServiceMsg*>(msg.get());
    ASSERT_NE(ascii, nullptr);
    EXPECT_STREQ(ascii->c_str(), "ping");
    EXPECT_EQ(ascii->size(), 5);
    EXPECT_EQ(ascii->getI2cAddress()->i2c(), 5);
    EXPECT_EQ(tunnel.line->written, OK_RESPONSE);
}

TEST(RS232TunnelTest, FaultyFramesAreAnsweredWithTheirStatus)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::string response;
    };
    // 80 hex is 128, one past the highest 7-bit I2C address, and gives PARAM_ERROR (04), while
    // type 01 without text gives BUS_ERROR (02). The last frame is split into several literals
    // because a hex escape takes in the hex digits after it, so \x02 directly before 01 would
    // become one escape.
    const Case cases[] = {
        {"address beyond the bus", frame("800001ping\n"), frame("FF0400")},
        {"no message", frame("050001"), frame("FF0200")},
        {"byte outside text", frame(std::string("050001pi\x01ng\n")), frame("FF0400")},
        {"STX inside a frame", "\x02" "0500\x02" "01ping\n\x03", frame("FF0200")},
    };
    for (const Case& c : cases) {
        // A new tunnel per case keeps `written` down to this frame's response and carries no
        // half-read frame over.
        Tunnel tunnel;
        tunnel.line->reads.push_back(c.bytes);
        EXPECT_EQ(tunnel.read(), nullptr) << c.what;
        EXPECT_EQ(tunnel.line->written, c.response) << c.what;
    }
}

TEST(RS232TunnelTest, OverlongFrameOverflows)
{
    Tunnel tunnel;
    // One read brings at most a buffer full: the frame spans two.
    tunnel.line->reads.push_back("\x02" + std::string(CRS232TunnelTransporter::RX_BUFFER_SIZE - 1, 'a'));
    // With these two the frame holds 8191 + 2 = 8193 text bytes, one more than RX_BUFFER_SIZE; the
    // answer goes out at once, without waiting for an ETX.
    tunnel.line->reads.push_back("aa");
    EXPECT_EQ(tunnel.read(), nullptr);
    EXPECT_EQ(tunnel.line->written, "");
    EXPECT_EQ(tunnel.read(), nullptr);
    EXPECT_EQ(tunnel.line->written, frame("FF0300"));
}

TEST(RS232TunnelTest, SplitFrameArrivesWithItsSecondHalf)
{
    Tunnel tunnel;
    // The cut falls inside the header, so the transporter must keep the partial frame between
    // reads and answer only after the ETX.
    tunnel.line->reads.push_back("\x02" "0500");
    tunnel.line->reads.push_back("01ping\n\x03");

    EXPECT_EQ(tunnel.read(), nullptr);
    EXPECT_EQ(tunnel.line->written, "");
    std::unique_ptr<IApplicationMsg> msg = tunnel.read();
    ASSERT_NE(msg, nullptr);
    EXPECT_STREQ(msg->c_str(), "ping");
    EXPECT_EQ(tunnel.line->written, OK_RESPONSE);
}

TEST(RS232TunnelTest, TwoFramesInOneReadAreBothTaken)
{
    Tunnel tunnel;
    tunnel.line->reads.push_back(frame("050001ping\n") + frame("120002" "01AB"));

    std::unique_ptr<IApplicationMsg> first = tunnel.read();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->c_str(), "ping");
    EXPECT_EQ(tunnel.line->written, OK_RESPONSE + OK_RESPONSE);

    // The line is empty by now; this read hands out the message queued by the first one, and the
    // next read gives null.
    std::unique_ptr<IApplicationMsg> second = tunnel.read();
    CBinaryAsciiServiceMsg* hex = dynamic_cast<CBinaryAsciiServiceMsg*>(second.get());
    ASSERT_NE(hex, nullptr);
    ASSERT_EQ(hex->CBinaryServiceMsg::size(), 2);
    EXPECT_EQ(static_cast<uint8_t>(hex->data()[0]), 0x01);
    EXPECT_EQ(static_cast<uint8_t>(hex->data()[1]), 0xAB);
    EXPECT_EQ(hex->getI2cAddress()->i2c(), 0x12);
    EXPECT_EQ(tunnel.read(), nullptr);
}

TEST(RS232TunnelTest, DeliveredMessagesGoOutNewestFirst)
{
    Tunnel tunnel;
    interfaces::CI2cAddress address(0x12);
    CAsciiServiceMsg ping("ping");
    CAsciiServiceMsg text;
    text.setString("I2C-Uebertragungsfehler!");

    EXPECT_EQ(tunnel.com.deliver(&ping, &address), 0);
    EXPECT_EQ(tunnel.com.deliver(&text, &address), 0);
    EXPECT_EQ(tunnel.com.queueLength(), 2);
    // deliver queues at the front, so `text`, queued last, leaves first; this one call sends both
    // frames.
    EXPECT_EQ(tunnel.com.send(1), COM_STATE_OK);

    EXPECT_EQ(tunnel.line->written, frame("120001I2C-Uebertragungsfehler!") + frame("120001ping\n"));
}

TEST(RS232TunnelTest, TunnelMessageSizeAndForm)
{
    CRS232TunnelMsg empty;
    EXPECT_EQ(empty.size(), 6);
    char header[6];
    // The bare header is three pairs of digits: five bytes of room are refused, six suffice, with
    // none needed for a terminator.
    EXPECT_EQ(empty.serialize(header, 5), -1);
    EXPECT_EQ(empty.serialize(header, 6), 0);

    CRS232TunnelMsg msg;
    char text[] = "FF020201AB";
    ASSERT_EQ(msg.deserialize(text, 10), 0);
    EXPECT_TRUE(msg.isValid());
    EXPECT_EQ(msg.status(), BUS_ERROR);
    ASSERT_NE(msg.getData(), nullptr);
    EXPECT_EQ(msg.getData()->getAppProtType(), APP_PROT_TYPE_BINARY_ASCII_SERVICE);
    EXPECT_EQ(msg.address(), msg.i2c());
    // A later address from outside replaces the message's own one without deleting it.
    msg.address(static_cast<interfaces::IHardwareAddr*>(nullptr));
    delete msg.releaseData();
}

TEST(DummyTransporterTest, UnframedBytesBothWays)
{
    ScriptedLine* line = new ScriptedLine();
    CCom com(line, CTransporterFactory::getInstance(TRANS_PROT_DUMMY));
    interfaces::CI2cAddress address(9);

    // An empty read gives an empty message here, where the tunnel gives null.
    std::unique_ptr<IApplicationMsg> nothing(com.receive(&address));
    ASSERT_NE(nothing, nullptr);
    EXPECT_STREQ(nothing->c_str(), "");

    line->reads.push_back("hello");
    std::unique_ptr<IApplicationMsg> hello(com.receive(&address));
    EXPECT_STREQ(hello->c_str(), "hello");
    EXPECT_EQ(dynamic_cast<CAsciiServiceMsg*>(hello.get())->getI2cAddress()->i2c(), 9);

    CAsciiServiceMsg ping("ping");
    com.deliver(&ping, &address);
    EXPECT_EQ(com.send(1), COM_STATE_OK);
    EXPECT_EQ(line->written, std::string("\x01ping\n"));
}

} // namespace
} // namespace protocols
} // namespace norvane
