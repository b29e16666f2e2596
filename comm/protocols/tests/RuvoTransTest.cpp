/*
 * Checks how CRuvoTrans, used directly or through the fixture's com object, cuts, sends,
 * acknowledges and reassembles messages over a simulated bus. Outgoing cases deliver a message,
 * send it and inspect the recorded transfers. Incoming cases queue hand-built packets at the
 * brick, let com.receive fetch them, and check the returned message or the log text. Recording has
 * to be on before the traffic starts, and clearTransfers() between steps makes front() the first
 * transfer of the newest step.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "comm/protocols/application/asciiservice/CAsciiServicePing.h"
#include "comm/protocols/application/binaryservice/CBinaryServiceMsg.h"
#include "comm/protocols/tests/BusFixture.h"
#include "testsupport/CapturedOutput.h"
#include "tools/crc/CCrc16Calculator.h"
#include "tools/crc/CCrc8Calculator.h"

using namespace norvane::protocols;
using norvane::interfaces::CI2cAddress;
using norvane::simulation::CSimulatedBus;
using norvane::simulation::FaultSwitch;
using norvane::testsupport::contains;
using norvane::testsupport::capturedOutput;

namespace {

// Builds one wire packet: six header bytes, the last being the CRC-8 of the first five, then the
// data and its CRC-16, high byte first. Empty data gets no CRC-16, so that packet is 6 bytes long,
// while 4 data bytes make 6 + 4 + 2 = 12. The length field is a single byte, so data must not
// exceed 255 bytes.
std::vector<uint8_t> packet(uint8_t control, uint8_t queueLength, uint8_t taskId, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> bytes = {1, control, queueLength, static_cast<uint8_t>(data.size()), taskId, 0};
    bytes[5] = norvane::common::crc::CCrc8Calculator().calculate(bytes.data(), 5);
    if (!data.empty()) {
        bytes.insert(bytes.end(), data.begin(), data.end());
        uint16_t crc =
            norvane::common::crc::CCrc16Calculator().calculate(data.data(), static_cast<uint32_t>(data.size()));
        bytes.push_back(static_cast<uint8_t>(crc >> 8));
        bytes.push_back(static_cast<uint8_t>(crc & 0xFF));
    }
    return bytes;
}

// Puts a 32-bit number before the data, high byte first: 2 becomes 0, 0, 0, 2. Start segments
// carry the count of data segments there, data segments their id.
std::vector<uint8_t> withId(uint32_t id, std::vector<uint8_t> rest = {})
{
    std::vector<uint8_t> data = {static_cast<uint8_t>(id >> 24), static_cast<uint8_t>(id >> 16),
                                 static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id)};
    data.insert(data.end(), rest.begin(), rest.end());
    return data;
}

// The pattern runs 1, 8, 15 and so on and repeats only after 256 bytes, so neighbouring 251-byte
// segments differ.
std::unique_ptr<CBinaryServiceMsg> block(size_t size)
{
    std::unique_ptr<CBinaryServiceMsg> msg(new CBinaryServiceMsg());
    std::vector<char> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(i * 7 + 1);
    }
    msg->deserialize(bytes.data(), static_cast<int>(size));
    return msg;
}

// Leaves out reads, such as polls for an acknowledgement, so that an index counts sent packets
// alone. The result is a copy and outlives clearTransfers().
const std::vector<CSimulatedBus::transfer_t> writesOf(const CSimulatedBus& bus)
{
    std::vector<CSimulatedBus::transfer_t> writes;
    for (const CSimulatedBus::transfer_t& t : bus.transfers()) {
        if (t.write) {
            writes.push_back(t);
        }
    }
    return writes;
}

} // namespace

class RuvoTransTest : public norvane::testing::BusFixture {};

TEST_F(RuvoTransTest, MessagesAreCutAtThePacketCapacity)
{
    // Transport sizes (message + protocol byte) and the packets they need.
    struct {
        size_t transport;
        // One packet takes up to 255 data bytes, 263 with header and CRC-16. Above that come a
        // start segment (12), data segments with a 4-byte id and up to 251 bytes, and a stop
        // segment (6 + 2 + 2 = 10). 256 splits into 251 + 5, so its last data segment is 6 + 4 + 5
        // + 2 = 17 bytes.
        std::vector<size_t> wireSizes;
    } cases[] = {
        {254, {262}},
        {255, {263}},
        {256, {12, 263, 17, 10}},
        {502, {12, 263, 263, 10}},
        {503, {12, 263, 263, 13, 10}},
        {1000, {12, 263, 263, 263, 259, 10}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.transport);
        bus->setRecording(true);
        bus->clearTransfers();
        std::unique_ptr<CBinaryServiceMsg> msg = block(c.transport - 1);
        ASSERT_EQ(COM_STATE_OK, request(*msg));
        std::vector<CSimulatedBus::transfer_t> writes = writesOf(*bus);
        ASSERT_EQ(c.wireSizes.size(), writes.size());
        for (size_t i = 0; i < writes.size(); ++i) {
            EXPECT_EQ(c.wireSizes[i], writes[i].bytes.size());
        }
        if (writes.size() > 1) {
            // Start segment: the count; data segments: ids from 0.
            EXPECT_EQ(0x09, writes[0].bytes[1]);
            // Byte 9 is the low byte of the number behind the 6-byte header, enough for counts
            // this small. Start and stop are not counted: 1000 gives 6 writes and a count of 4.
            EXPECT_EQ(writes.size() - 2, writes[0].bytes[9]);
            for (size_t i = 1; i + 1 < writes.size(); ++i) {
                EXPECT_EQ(0x01, writes[i].bytes[1]);
                EXPECT_EQ(i - 1, writes[i].bytes[9]);
            }
            EXPECT_EQ(0x11, writes.back().bytes[1]);
        }
        // The brick got the message whole.
        ASSERT_FALSE(brick->received().empty());
        EXPECT_EQ(c.transport - 1, brick->received().back().bytes.size());
        brick->port().discardOutgoing();
        EXPECT_EQ(0, com.queueLength());
    }
}

TEST_F(RuvoTransTest, TaskIdsRunFromOneTo255)
{
    CRuvoTrans transporter;
    CAsciiServicePing ping;
    bus->setRecording(true);
    for (int i = 0; i < 256; ++i) {
        // Delivering only queues the packet. The same ping can be passed again because the
        // transporter does not take it over.
        ASSERT_EQ(0, transporter.deliver(&ping, bus, &address));
    }
    std::vector<uint8_t> ids;
    while (transporter.buffersize() > 0) {
        bus->clearTransfers();
        ASSERT_EQ(0, transporter.sendNext(bus));
        // The packet itself is the first transfer, ahead of any poll, and byte 4 holds its task
        // id.
        ids.push_back(bus->transfers().front().bytes[4]);
    }
    ASSERT_EQ(256u, ids.size());
    EXPECT_EQ(1, ids.front());
    EXPECT_EQ(255, ids[254]);
    EXPECT_EQ(1, ids[255]);

    // A failed delivery uses its id up.
    std::string out = capturedOutput([&] { EXPECT_EQ(-1, transporter.deliver(nullptr, bus, &address)); });
    EXPECT_TRUE(contains(out, "deliver not successful"));
    ASSERT_EQ(0, transporter.deliver(&ping, bus, &address));
    bus->clearTransfers();
    ASSERT_EQ(0, transporter.sendNext(bus));
    // Id 1 went to the 256th ping and id 2 to the failed delivery.
    EXPECT_EQ(3, bus->transfers().front().bytes[4]);
}

// Address 0 is the I2C general call, which speaks to all devices at once, so there is no single
// one to poll for an acknowledgement. The write alone has to count as success and take the packet
// off the queue.
TEST_F(RuvoTransTest, GeneralCallIsSentOnceWithoutPolls)
{
    CI2cAddress everyone(0);
    CAsciiServicePing ping;
    bus->setRecording(true);
    ASSERT_EQ(0, com.deliver(&ping, &everyone));
    EXPECT_EQ(COM_STATE_OK, com.send(1));
    ASSERT_EQ(1u, bus->transfers().size());
    EXPECT_TRUE(bus->transfers()[0].write);
    EXPECT_EQ(1u, brick->commands().size());
    EXPECT_EQ(0, com.queueLength());
}

TEST_F(RuvoTransTest, UnacknowledgedPacketFailsAfterTenPollsAndStaysQueued)
{
    CRuvoTrans transporter;
    CAsciiServicePing ping;
    brick->faults().noAcknowledge.set(FaultSwitch::ALWAYS);
    bus->setRecording(true);
    ASSERT_EQ(0, transporter.deliver(&ping, bus, &address));
    EXPECT_EQ(-1, transporter.sendNext(bus));
    EXPECT_EQ(1, transporter.buffersize());
    // One write plus ten polls, each reading 6 bytes, the full length of an acknowledgement.
    ASSERT_EQ(11u, bus->transfers().size());
    for (size_t i = 1; i < bus->transfers().size(); ++i) {
        EXPECT_FALSE(bus->transfers()[i].write);
        EXPECT_EQ(6u, bus->transfers()[i].bytes.size());
    }
}

TEST_F(RuvoTransTest, ReceivedPacketsAreAcknowledgedByKind)
{
    bus->setRecording(true);
    // Standard packet with data: acknowledged with its task id.
    brick->queueRawPacket(packet(0x00, 1, 1, {4, 18, 0, 3}));
    std::unique_ptr<IApplicationMsg> msg(com.receive(&address));
    ASSERT_NE(nullptr, msg);
    std::vector<CSimulatedBus::transfer_t> writes = writesOf(*bus);
    ASSERT_EQ(1u, writes.size());
    // An acknowledgement is a bare header: control 0x02, no data, the task id of the received
    // packet in byte 4 and the CRC-8 last.
    EXPECT_EQ((std::vector<uint8_t>{0x01, 0x02, 0x00, 0x00, 0x01, 0xA2}), writes[0].bytes);

    // A standard packet without data is neither acknowledged nor a message.
    bus->clearTransfers();
    brick->queueRawPacket(packet(0x00, 1, 2, {}));
    EXPECT_EQ(nullptr, com.receive(&address));
    EXPECT_TRUE(writesOf(*bus).empty());

    // Nothing waiting: no message and no error.
    std::string out = capturedOutput([&] { EXPECT_EQ(nullptr, com.receive(&address)); });
    EXPECT_FALSE(contains(out, "Error"));
}

TEST_F(RuvoTransTest, FetchBreaksOffOnSegmentsOutOfOrder)
{
    // packet() computes matching checksums, so only the order, task id or count of the segments is
    // wrong. In the last case the start announces 1 data segment and 2 arrive.
    struct {
        const char* name;
        std::vector<std::vector<uint8_t>> packets;
        const char* log;
    } cases[] = {
        {"data before start",
         {packet(0x01, 2, 5, withId(0, {1, 2, 3})), packet(0x11, 1, 5, {0, 0})},
         "Startsegment erst erwartet"},
        {"second start", {packet(0x09, 3, 5, withId(2)), packet(0x09, 2, 5, withId(2))}, "Kein Startsegment erwartet!"},
        {"foreign task",
         {packet(0x09, 3, 5, withId(1)), packet(0x01, 2, 6, withId(0, {1}))},
         "TaskId entspricht nicht der erwarteten!"},
        {"huge count", {packet(0x09, 3, 5, withId(0x7FFFFFFF))}, "start segment announces"},
        {"too many segments",
         {packet(0x09, 4, 5, withId(1)), packet(0x01, 3, 5, withId(0, {1})), packet(0x01, 2, 5, withId(0, {1}))},
         "more data segments than"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fetch that breaks off may leave packets of its case unread, and the next case must not
        // start with them.
        brick->port().discardOutgoing();
        for (const std::vector<uint8_t>& p : c.packets) {
            brick->queueRawPacket(p);
        }
        std::string out = capturedOutput([&] { EXPECT_EQ(nullptr, com.receive(&address)); });
        EXPECT_TRUE(contains(out, c.log)) << out;
    }
}

TEST_F(RuvoTransTest, SegmentedMessageWithGapOrWrongCrcIsDiscarded)
{
    std::vector<uint8_t> text(300, 'x');
    text[0] = APP_PROT_TYPE_BINARY;
    // Beside the 4-byte id a packet has room for 251 bytes, so the 300 split into 251 + 49.
    std::vector<uint8_t> first(text.begin(), text.begin() + 251);
    std::vector<uint8_t> second(text.begin() + 251, text.end());
    // The stop segment carries a CRC-16 over the whole message, protocol byte included, besides
    // the one each packet has for its own data.
    uint16_t crc = norvane::common::crc::CCrc16Calculator().calculate(text.data(), 300);
    std::vector<uint8_t> stop = {static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc & 0xFF)};
    // The flipped bit spoils the message CRC only; packet() still gives the stop packet a matching
    // CRC of its own.
    std::vector<uint8_t> badStop = {stop[0], static_cast<uint8_t>(stop[1] ^ 1)};

    struct {
        const char* name;
        std::vector<std::vector<uint8_t>> packets;
        const char* log;
    } cases[] = {
        {"missing segment",
         {packet(0x09, 3, 5, withId(2)), packet(0x01, 2, 5, withId(1, second)), packet(0x11, 1, 5, stop)},
         "incomplete segmented message discarded"},
        {"wrong crc",
         {packet(0x09, 4, 5, withId(2)), packet(0x01, 3, 5, withId(0, first)), packet(0x01, 2, 5, withId(1, second)),
          packet(0x11, 1, 5, badStop)},
         "Data-CRC not valid"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::vector<uint8_t>& p : c.packets) {
            brick->queueRawPacket(p);
        }
        std::string out = capturedOutput([&] { EXPECT_EQ(nullptr, com.receive(&address)); });
        EXPECT_TRUE(contains(out, c.log)) << out;
        // Nothing of it is handed out later either.
        EXPECT_EQ(nullptr, com.receive(&address));
    }

    // The same packets in full make the message.
    for (const std::vector<uint8_t>& p : {packet(0x09, 4, 5, withId(2)), packet(0x01, 3, 5, withId(0, first)),
                                          packet(0x01, 2, 5, withId(1, second)), packet(0x11, 1, 5, stop)}) {
        brick->queueRawPacket(p);
    }
    std::unique_ptr<IApplicationMsg> msg(com.receive(&address));
    ASSERT_NE(nullptr, msg);
    // The first of the 300 bytes is the protocol byte, which the application message does not
    // count.
    EXPECT_EQ(299, msg->size());
}

TEST_F(RuvoTransTest, BabblingDeviceEndsTheFetch)
{
    brick->faults().babbling.set(FaultSwitch::ALWAYS);
    bus->setRecording(true);
    std::string out = capturedOutput([&] { EXPECT_EQ(nullptr, com.receive(&address)); });
    EXPECT_TRUE(contains(out, "device keeps sending packets without a message"));
    // Allows two transfers for each of MAX_SKIPPED_PACKETS + 1 packets.
    EXPECT_LE(bus->transfers().size(), 2u * (CRuvoTrans::MAX_SKIPPED_PACKETS + 1));
}

TEST_F(RuvoTransTest, QueuedPacketsKeepTheirOwnAddress)
{
    CAsciiServicePing ping;
    std::unique_ptr<CI2cAddress> passing(new CI2cAddress(BRICK_ADDRESS));
    ASSERT_EQ(0, com.deliver(&ping, passing.get()));
    // The caller's address goes before the packets do.
    passing.reset(new CI2cAddress(99));
    EXPECT_EQ(COM_STATE_OK, com.send(1));
    EXPECT_EQ(1u, brick->commands().size());
}
