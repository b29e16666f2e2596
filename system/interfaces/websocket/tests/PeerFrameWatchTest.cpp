/*
 * Runs PeerFrameWatch over hand-built client streams and checks how many bytes it counts before
 * the frame that ends the connection, whether it reports an ending, and whether it finds the close
 * reason not to be UTF-8. frame() builds the streams, scan() hands them over, and the table of
 * cases gives the expected results. Each stream goes through one watch in a single call and
 * through a fresh one byte by byte, so state has to carry over between calls.
 */
#include "system/interfaces/websocket/PeerFrameWatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using norvane::interfaces::PeerFrameWatch;

namespace {

// A browser's frame: the first byte as given, masked unless told otherwise.
std::string frame(unsigned char first, const std::string& payload, bool masked = true)
{
    const char key[4] = {0x12, 0x34, 0x56, 0x78};
    std::string bytes(1, static_cast<char>(first));
    char maskBit = masked ? static_cast<char>(0x80) : 0;
    // Up to 125 bytes the length fits the second byte; from 126 on that byte holds the marker 126
    // and two bytes follow, high byte first. A payload of 200 gives 0x00 0xC8, and 65535 is the
    // longest this helper can express.
    if (payload.size() < 126) {
        bytes += static_cast<char>(maskBit | static_cast<char>(payload.size()));
    } else {
        bytes += static_cast<char>(maskBit | 126);
        bytes += static_cast<char>(payload.size() >> 8);
        bytes += static_cast<char>(payload.size() & 0xFF);
    }
    if (!masked) {
        return bytes + payload;
    }
    bytes.append(key, 4);
    for (size_t i = 0; i < payload.size(); ++i) {
        bytes += static_cast<char>(payload[i] ^ key[i % 4]);
    }
    return bytes;
}

size_t scan(PeerFrameWatch& watch, const std::string& bytes)
{
    return watch.scan(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

TEST(PeerFrameWatchTest, FindsTheFrameThatEndsTheConnectionWhereverTheReadsCut)
{
    struct Case {
        const char* name;
        std::string stream;
        size_t before; // bytes before the frame that ends the connection
        size_t head; // of the frame that ends the connection; 0 when none comes
        bool reasonNotUtf8;
    };
    const std::string close1000("\x03\xe8", 2);
    // A short masked frame takes 2 bytes, 4 of key and its payload, so "ab" makes 8. The head
    // leaves the payload out: 6 bytes as a rule, 2 without a key, 8 with the two extra length
    // bytes.
    const Case cases[] = {
        {"texts only", frame(0x81, "ab") + frame(0x81, ""), 14, 0, false},
        {"long text", frame(0x81, std::string(200, 'x')), 208, 0, false},
        {"fragments around a ping", frame(0x01, "a") + frame(0x89, "p") + frame(0x80, "b"), 21, 0, false},
        {"text then close", frame(0x81, "ab") + frame(0x88, close1000) + frame(0x81, "x"), 8, 6, false},
        {"empty close", frame(0x88, ""), 0, 6, false},
        {"close with a reason", frame(0x88, close1000 + "\xce\xba"), 0, 6, false},
        {"close with a reason not UTF-8", frame(0x81, "a") + frame(0x88, close1000 + "ok\xff"), 7, 6, true},
        {"cut character in the reason", frame(0x88, close1000 + "\xe2\x82"), 0, 6, true},
        {"reserved status, reason not UTF-8", frame(0x88, std::string("\x03\xec\xff", 3)), 0, 6, false},
        {"status above 4999, reason not UTF-8", frame(0x88, std::string("\x13\x88\xff", 3)), 0, 6, false},
        {"unmasked", frame(0x81, "ab") + frame(0x81, "x", false), 8, 2, false},
        {"reserved bit", frame(0xC1, "x"), 0, 6, false},
        {"unknown opcode", frame(0x81, "a") + frame(0x83, "x"), 7, 6, false},
        {"stray continuation", frame(0x80, "x"), 0, 6, false},
        {"text inside a fragmented text", frame(0x01, "a") + frame(0x81, "b"), 7, 6, false},
        {"fragmented ping", frame(0x09, "p"), 0, 6, false},
        {"long ping", frame(0x89, std::string(126, 'p')), 0, 8, false},
        {"length not in its shortest form", std::string("\x81\xfe\x00\x05\x00\x00\x00\x00hello", 13), 0, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PeerFrameWatch whole;
        EXPECT_EQ(scan(whole, c.stream), c.before);
        EXPECT_EQ(whole.ending(), c.head > 0);
        EXPECT_EQ(whole.closeReasonNotUtf8(), c.reasonNotUtf8);

        // Read a byte at a time, the first bytes of the ending frame's head go
        // before it is known, never the whole head.
        PeerFrameWatch byByte;
        size_t before = 0;
        for (char byte : c.stream) {
            // The sum must stop growing at the ending frame: in "text then close" the 7 bytes
            // behind the close would lift it to at least 15, past the bound of 14.
            before += scan(byByte, std::string(1, byte));
        }
        EXPECT_GE(before, c.before);
        // With a head of 0 the bound is before + 1, which together with the check above demands
        // the exact count.
        EXPECT_LT(before, c.before + std::max<size_t>(c.head, 1));
        EXPECT_EQ(byByte.ending(), c.head > 0);
        EXPECT_EQ(byByte.closeReasonNotUtf8(), c.reasonNotUtf8);
    }
}

} // namespace
