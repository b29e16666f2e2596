/*
 * Runs the controller's communication stack against a simulated brick on a simulated bus and
 * checks what crosses the wire in both directions. A test typically sends through request(), which
 * must end in a com state, and fetches the brick's answer through reply(), while fault switches on
 * the brick spoil chosen packets. Time is simulated as well: waits are collected in sleeps, and
 * the clock is moved on by hand where a delay matters. The cases cover framing, segmentation,
 * retries, refused replies, unasked reports, the EEPROM dialogue, the general call and the bounded
 * records of the brick.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "comm/protocols/application/asciiservice/CAsciiServiceMsg.h"
#include "comm/protocols/application/asciiservice/CAsciiServicePing.h"
#include "comm/protocols/application/binaryservice/CBinaryEepromMsg.h"
#include "comm/protocols/application/binaryservice/CBinaryServiceMsg.h"
#include "comm/protocols/application/ruvo/RuvoAppMsgInitInfo.h"
#include "comm/protocols/application/ruvo/RuvoAppMsgOccState.h"
#include "comm/protocols/application/ruvo/RuvoAppMsgPnpId.h"
#include "comm/protocols/tests/BusFixture.h"
#include "simulation/CSimulatedPlugEeprom.h"
#include "testsupport/CapturedOutput.h"
#include "tools/crc/CCrc16Calculator.h"

using namespace norvane::protocols;
using norvane::interfaces::CI2cAddress;
using norvane::simulation::CSimulatedBrick;
using norvane::simulation::CSimulatedBus;
using norvane::simulation::CSimulatedPlugEeprom;
using norvane::simulation::FaultSwitch;
using norvane::testsupport::contains;
using norvane::testsupport::capturedOutput;

namespace {

// The pattern restarts every 251 bytes, so it drifts against round block sizes: byte 251 is 0
// again, but byte 256 is 5. A segment lost, repeated or put in the wrong place therefore shows up
// in a plain memory comparison.
std::unique_ptr<CBinaryServiceMsg> block(size_t size)
{
    std::unique_ptr<CBinaryServiceMsg> msg(new CBinaryServiceMsg());
    std::vector<char> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(i % 251);
    }
    msg->deserialize(bytes.data(), static_cast<int>(size));
    return msg;
}

} // namespace

// Adds nothing to BusFixture but a suite name. Tests leave recording and faults switched on when
// they end, relying on gtest building a new fixture object for each test.
class DeviceBusTest : public norvane::testing::BusFixture {};

TEST_F(DeviceBusTest, PingLeavesAsExactBytesAndInitInfoComesBack)
{
    bus->setRecording(true);
    CAsciiServicePing ping;
    ASSERT_EQ(COM_STATE_OK, request(ping));
    const std::vector<CSimulatedBus::transfer_t>& sent = bus->transfers();
    ASSERT_EQ(2u, sent.size());
    EXPECT_TRUE(sent[0].write);
    EXPECT_EQ(BRICK_ADDRESS, sent[0].address);
    EXPECT_EQ(
        (std::vector<uint8_t>{0x01, 0x00, 0x00, 0x06, 0x01, 0x0F, 0x01, 0x70, 0x69, 0x6E, 0x67, 0x0A, 0xB0, 0xF1}),
        sent[0].bytes);
    // The acknowledgement: packet type 2, the ping's task id.
    EXPECT_FALSE(sent[1].write);
    // The mask compares just the low three bits; the upper five may hold anything.
    EXPECT_EQ(0x02, sent[1].bytes[1] & 0x07);
    EXPECT_EQ(1, sent[1].bytes[4]);

    // Empties the record so that the three transfers counted further down belong to the receive
    // alone.
    bus->clearTransfers();
    std::unique_ptr<IApplicationMsg> msg = reply();
    ASSERT_NE(nullptr, msg);
    RuvoAppMsg* status = dynamic_cast<RuvoAppMsg*>(msg.get());
    ASSERT_NE(nullptr, status);
    EXPECT_EQ(RuvoAppMsg::IT_INIT_INFO, status->informationType());
    // msg keeps ownership of the status message, so it has to outlive the pointer handed over
    // here.
    RuvoAppMsgInitInfo info(status);
    EXPECT_EQ(CSimulatedBrick::HW_TYPE_BRICK, info.hwType());
    EXPECT_EQ(2, info.hwSubtype());
    EXPECT_EQ(0x1234, info.firmwareVersion());
    EXPECT_EQ(7, info.hwRevision());
    // Poll, packet read, then the controller's acknowledgement of it.
    ASSERT_EQ(3u, bus->transfers().size());
    EXPECT_EQ((std::vector<uint8_t>{0x01, 0x02, 0x00, 0x00, 0x01, 0xA2}), bus->transfers()[2].bytes);
    // One ping brings one reply; a second receive finds nothing.
    EXPECT_EQ(nullptr, com.receive(&address));
}

TEST_F(DeviceBusTest, MessagesCrossSegmentBoundariesBothWays)
{
    // Transport sizes (message + protocol byte) one below, at and above a
    // packet's capacity, and several segments long; the brick echoes each.
    for (size_t transport : {254u, 255u, 256u, 502u, 503u, 1000u}) {
        SCOPED_TRACE(transport);
        // The protocol byte is added on the way out, hence one less here: a transport size of 255
        // needs a block of 254 bytes.
        std::unique_ptr<CBinaryServiceMsg> msg = block(transport - 1);
        ASSERT_EQ(COM_STATE_OK, request(*msg));
        ASSERT_FALSE(brick->received().empty());
        std::vector<uint8_t> arrived = brick->received().back().bytes;
        ASSERT_EQ(transport - 1, arrived.size());
        EXPECT_EQ(0, memcmp(arrived.data(), msg->data(), arrived.size()));

        std::unique_ptr<IApplicationMsg> echo = reply();
        ASSERT_NE(nullptr, echo);
        CBinaryServiceMsg* back = dynamic_cast<CBinaryServiceMsg*>(echo.get());
        ASSERT_NE(nullptr, back);
        ASSERT_EQ(msg->size(), back->size());
        // The brick marks its echo by setting the top bit of byte 1, so the pattern's 0x01 comes
        // back as 0x81. Everything from byte 2 on must return unchanged; byte 0 is not compared.
        EXPECT_EQ(static_cast<char>(msg->data()[1] | 0x80), back->data()[1]);
        EXPECT_EQ(0, memcmp(back->data() + 2, msg->data() + 2, static_cast<size_t>(msg->size() - 2)));
    }
}

TEST_F(DeviceBusTest, ChecksumFailuresOnTheWayOutAreRetried)
{
    // Each failed attempt costs one sleep, the last one included, and there are three attempts.
    // Two corrupted writes thus give two sleeps and success on the third try, while three give
    // three sleeps, an error and no command at the brick.
    struct {
        const char* name;
        int corrupted;
        int badAcknowledges;
        com_state_t state;
        size_t sleeps;
        size_t commands;
    } cases[] = {
        {"one corrupted write", 1, 0, COM_STATE_OK, 1, 1},
        {"two corrupted writes", 2, 0, COM_STATE_OK, 2, 1},
        {"corrupted acknowledgement", 0, 1, COM_STATE_OK, 1, 1},
        {"three corrupted writes", 3, 0, COM_STATE_COMMUNICATION_ERROR, 3, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new brick per case starts with an empty command list. It sits beside the fixture's
        // brick on the next address and is detached at the end, so that the following case can use
        // that address again.
        std::shared_ptr<CSimulatedBrick> fresh =
            std::make_shared<CSimulatedBrick>(BRICK_ADDRESS + 1, clock, identity());
        bus->attach(fresh);
        CI2cAddress freshAddress(BRICK_ADDRESS + 1);
        // The list runs on across the cases, so it is cleared to count the waits of this one only.
        sleeps.clear();
        fresh->faults().corruptIncoming.set(c.corrupted);
        fresh->faults().badHeaderCrc.set(c.badAcknowledges);
        CAsciiServicePing ping;
        ASSERT_EQ(0, com.deliver(&ping, &freshAddress));
        EXPECT_EQ(c.state, com.send(1));
        EXPECT_EQ(c.sleeps, sleeps.size());
        // A packet taken twice because its acknowledgement got lost counts once.
        EXPECT_EQ(c.commands, fresh->commands().size());
        // Holds for the failing case too: a message given up after the last attempt is dropped,
        // not kept for a later send.
        EXPECT_EQ(0, com.queueLength());
        bus->detach(fresh);
    }
}

TEST_F(DeviceBusTest, HostileRepliesAreRefusedAndTheMessageComesLater)
{
    struct {
        const char* name;
        // A pointer to member lets one loop body set a different switch of the same DeviceFaults
        // object per case.
        FaultSwitch norvane::simulation::DeviceFaults::*fault;
    } cases[] = {
        {"bad data crc", &norvane::simulation::DeviceFaults::badDataCrc},
        {"bad header crc", &norvane::simulation::DeviceFaults::badHeaderCrc},
        {"short read", &norvane::simulation::DeviceFaults::shortRead},
        {"garbled", &norvane::simulation::DeviceFaults::garbled},
        {"wrong length", &norvane::simulation::DeviceFaults::wrongLength},
        {"silence", &norvane::simulation::DeviceFaults::silence},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 10 bytes fit into one packet, 600 need several, so each fault meets both a short and a
        // segmented message.
        for (size_t size : {10u, 600u}) {
            // A segmented message refused part way can leave remains in the queue, which would
            // otherwise be read as the answer of the next round.
            brick->port().discardOutgoing();
            std::vector<uint8_t> data(size, 'd');
            brick->reportStatus(RuvoAppMsg::IT_TABLE_DATA, RuvoAppMsg::CA01, data);
            (brick->faults().*(c.fault)).set(1);
            std::unique_ptr<IApplicationMsg> msg;
            capturedOutput([&] { msg.reset(com.receive(&address)); });
            EXPECT_EQ(nullptr, msg);
            // A refused segmented message is lost part way; a short one comes again.
            msg = reply(10);
            if (size < 255) {
                ASSERT_NE(nullptr, msg);
                // Information type and component assembly precede the data, so 10 data bytes make
                // a message of size 12.
                EXPECT_EQ(static_cast<long>(size) + 2, msg->size());
            }
        }
    }
}

TEST_F(DeviceBusTest, FirmwareCrcSlipIsAcceptedOnTheBus)
{
    // The transport message of a status report whose right CRC is 0x1A67.
    std::vector<uint8_t> transport = {APP_PROT_TYPE_RUVO, RuvoAppMsg::IT_ERROR, RuvoAppMsg::BRICK, 'E', 0, 0};
    norvane::common::crc::CCrc16Calculator crc;
    bool found = false;
    // Tries the values of the last two bytes until the CRC matches. The condition is tested before
    // the bytes are written again, so transport still holds the match when the loop ends.
    for (int v = 0; v < 0x10000 && !found; ++v) {
        transport[4] = static_cast<uint8_t>(v >> 8);
        transport[5] = static_cast<uint8_t>(v);
        found = crc.calculate(transport.data(), 6) == 0x1A67;
    }
    ASSERT_TRUE(found);
    brick->faults().faultyBrickCrc = true;
    brick->queueTransportMessage(transport);
    std::unique_ptr<IApplicationMsg> msg;
    std::string out = capturedOutput([&] { msg = reply(1); });
    ASSERT_NE(nullptr, msg);
    // The message is accepted, but not silently: the notice must appear in the output.
    EXPECT_TRUE(contains(out, "Fehlerhaft berechnete CRC im BRICK"));
    EXPECT_EQ(0, brick->port().waiting());
}

TEST_F(DeviceBusTest, DeviceThatNeverAcknowledgesEndsInErrorInBoundedTime)
{
    // ALWAYS keeps the switch on for every attempt, unlike a count, which would let a retry
    // succeed.
    brick->faults().noAcknowledge.set(FaultSwitch::ALWAYS);
    bus->setRecording(true);
    CAsciiServicePing ping;
    EXPECT_EQ(COM_STATE_COMMUNICATION_ERROR, request(ping));
    EXPECT_EQ(3u, sleeps.size());
    // Each of the three attempts is one write followed by ACK_POLLS polls; with ten polls that
    // would be 33 transfers. The exact count proves that waiting for an acknowledgement has an
    // end.
    EXPECT_EQ(3u * (1 + CRuvoTrans::ACK_POLLS), bus->transfers().size());
    EXPECT_EQ(0, com.queueLength());
}

TEST_F(DeviceBusTest, SilentDeviceEndsInError)
{
    brick->faults().silence.set(FaultSwitch::ALWAYS);
    CAsciiServicePing ping;
    EXPECT_EQ(COM_STATE_COMMUNICATION_ERROR, request(ping));
    EXPECT_EQ(3u, sleeps.size());
    EXPECT_EQ(nullptr, com.receive(&address));
}

TEST_F(DeviceBusTest, LateReplyArrivesWhenItsTimeHasCome)
{
    // The limit is checked to the microsecond: nothing at 4999, the reply at 5000. This works only
    // as long as neither request() nor reply() moves the clock itself.
    brick->faults().replyDelayMicroseconds = 5000;
    CAsciiServicePing ping;
    ASSERT_EQ(COM_STATE_OK, request(ping));
    EXPECT_EQ(nullptr, reply(3));
    clock->advanceMicroseconds(4999);
    EXPECT_EQ(nullptr, reply(3));
    clock->advanceMicroseconds(1);
    std::unique_ptr<IApplicationMsg> msg = reply(1);
    ASSERT_NE(nullptr, msg);
    EXPECT_EQ(APP_PROT_TYPE_RUVO, msg->getAppProtType());
}

TEST_F(DeviceBusTest, StatusMessagesComeUnaskedInOrder)
{
    brick->reportOccupancy(RuvoAppMsg::CA03, RuvoAppMsgOccState::OCC_DET_ST_TRAIN_DETECTED, 0x1234);
    brick->reportPnpId(RuvoAppMsg::CA01, "ABCDEFGH10512XYZ");
    std::unique_ptr<IApplicationMsg> first = reply(1);
    std::unique_ptr<IApplicationMsg> second = reply(1);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    // Casting to a reference throws std::bad_cast on a wrong message type, which gtest reports as
    // a failure. The null checks above must come first, since the pointers are dereferenced here.
    RuvoAppMsg& occ = dynamic_cast<RuvoAppMsg&>(*first);
    EXPECT_EQ(RuvoAppMsg::IT_OCC_STATE, occ.informationType());
    EXPECT_EQ(RuvoAppMsg::CA03, occ.componentAssembly());
    EXPECT_EQ(0x1234, occ.getTimeStamp());
    EXPECT_EQ(RuvoAppMsgOccState::OCC_DET_ST_TRAIN_DETECTED, RuvoAppMsgOccState::state(occ));
    RuvoAppMsg& pnp = dynamic_cast<RuvoAppMsg&>(*second);
    EXPECT_EQ(RuvoAppMsg::CA01, pnp.componentAssembly());
    EXPECT_EQ("ABCDEFGH10512XYZ", RuvoAppMsgPnpId::serialNumber(pnp).getAsStr());
}

TEST_F(DeviceBusTest, PlugEepromIsReadOutStepByStep)
{
    // With 150 bytes every position holds a different value, so a piece that is missing, doubled
    // or out of order cannot go unnoticed.
    std::vector<uint8_t> content(150);
    for (size_t i = 0; i < content.size(); ++i) {
        content[i] = static_cast<uint8_t>(i);
    }
    brick->plugEeprom(CSimulatedPlugEeprom(2, "ABCDEFGH10512XYZ", {{1, {9, 8, 7}, content}}, 64), 2);

    // Answers as the controller gives them, and what the brick sends back.
    auto step = [&](uint8_t command) -> std::unique_ptr<CBinaryEepromMsg> {
        CBinaryEepromMsg answer;
        answer.pRuvoEepromMsg.cmd = command;
        answer.pRuvoEepromMsg.source = 2;
        EXPECT_EQ(COM_STATE_OK, request(answer));
        std::unique_ptr<IApplicationMsg> msg = reply(1);
        return std::unique_ptr<CBinaryEepromMsg>(dynamic_cast<CBinaryEepromMsg*>(msg.release()));
    };
    // The same request is sent three times and gets three different answers, since the brick keeps
    // its place in the dialogue: id, serial number, then table header.
    std::unique_ptr<CBinaryEepromMsg> msg = step(CSimulatedPlugEeprom::CMD_DBDATA_REQ);
    ASSERT_NE(nullptr, msg);
    EXPECT_EQ(CSimulatedPlugEeprom::CMD_ID_INFO, msg->pRuvoEepromMsg.cmd);
    msg = step(CSimulatedPlugEeprom::CMD_DBDATA_REQ);
    ASSERT_NE(nullptr, msg);
    EXPECT_EQ(CSimulatedPlugEeprom::CMD_SNR_INFO, msg->pRuvoEepromMsg.cmd);
    // The serial number given above has 16 characters.
    EXPECT_EQ(16, msg->pRuvoEepromMsg.dataLen);
    msg = step(CSimulatedPlugEeprom::CMD_DBDATA_REQ);
    ASSERT_NE(nullptr, msg);
    EXPECT_EQ(CSimulatedPlugEeprom::CMD_DBDATA_HEADER, msg->pRuvoEepromMsg.cmd);
    EXPECT_EQ(1, msg->pRuvoEepromMsg.table);

    std::vector<uint8_t> read;
    for (;;) {
        msg = step(CSimulatedPlugEeprom::CMD_RECEIVED);
        ASSERT_NE(nullptr, msg);
        EXPECT_EQ(2, msg->pRuvoEepromMsg.source);
        // Appended before the command is looked at, so that data arriving with the completing
        // message is counted too.
        read.insert(read.end(), msg->pRuvoEepromMsg.data, msg->pRuvoEepromMsg.data + msg->pRuvoEepromMsg.dataLen);
        if (msg->pRuvoEepromMsg.cmd == CSimulatedPlugEeprom::CMD_DBDATA_COMPL) {
            break;
        }
        // Any other command ends the test here, so the loop cannot go on with an unexpected
        // answer.
        ASSERT_EQ(CSimulatedPlugEeprom::CMD_DBDATA_SEND, msg->pRuvoEepromMsg.cmd);
    }
    EXPECT_EQ(content, read);
    // The last piece is confirmed as well; the brick has nothing more to send and regards the
    // read-out as completed.
    EXPECT_EQ(nullptr, step(CSimulatedPlugEeprom::CMD_RECEIVED));
    EXPECT_TRUE(brick->eeprom(2)->completed());
}

TEST_F(DeviceBusTest, GeneralCallReachesEveryPresentDevice)
{
    std::shared_ptr<CSimulatedBrick> second = std::make_shared<CSimulatedBrick>(40, clock, identity());
    std::shared_ptr<CSimulatedBrick> unpowered = std::make_shared<CSimulatedBrick>(41, clock, identity());
    unpowered->setPresent(false);
    bus->attach(second);
    bus->attach(unpowered);
    // Address 0 is the general call of I2C, which addresses all devices at once.
    CI2cAddress everyone(0);
    CAsciiServicePing ping;
    ASSERT_EQ(0, com.deliver(&ping, &everyone));
    EXPECT_EQ(COM_STATE_OK, com.send(1));
    EXPECT_EQ(1u, brick->commands().size());
    EXPECT_EQ(1u, second->commands().size());
    EXPECT_TRUE(unpowered->commands().empty());
    // Nobody answers on an address without a present device.
    CI2cAddress off(41);
    // Connecting succeeds even though the device is absent; only the send that follows reports the
    // failure.
    EXPECT_EQ(0, bus->connect(&off));
    char byte = 0;
    EXPECT_EQ(-1, bus->send(&byte, 1));
}

// A firmware that runs for hours keeps only its latest lines and messages:
// its records stop growing, and what they hold is the end of what came.
TEST_F(DeviceBusTest, AFirmwareKeepsABoundedRecordOverManyLines)
{
    const size_t kept = CSimulatedBrick::RECORDS_KEPT;
    // The extra 3 keeps the total from being a multiple of the limit, so the run does not end
    // exactly on a round count.
    const size_t lines = 10 * kept + 3;
    for (size_t i = 0; i < lines; ++i) {
        CAsciiServiceMsg line("line " + std::to_string(i));
        ASSERT_EQ(COM_STATE_OK, request(line));
    }
    // The counter covers all lines, including those whose text has been dropped.
    EXPECT_EQ(lines, brick->commandCount());
    const std::vector<std::string>& commands = brick->commands();
    ASSERT_GE(commands.size(), kept);
    // Capacity is checked rather than size, because it shows the memory really held. The record
    // may grow beyond kept, but not past twice that.
    EXPECT_LE(commands.capacity(), 2 * kept);
    EXPECT_GE(brick->received().size(), kept);
    EXPECT_LE(brick->received().capacity(), 2 * kept);
    for (size_t i = 0; i < commands.size(); ++i) {
        ASSERT_EQ("line " + std::to_string(lines - commands.size() + i), commands[i]);
    }
    // The received text still carries the line end, which the entries in commands() lack.
    EXPECT_EQ("line " + std::to_string(lines - 1) + "\n", brick->receivedTexts().back());
}
