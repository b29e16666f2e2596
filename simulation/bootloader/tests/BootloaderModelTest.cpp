/*
 * Tests the simulated bootloader at two levels. Most tests pass message blocks straight to the
 * model and read the reply bytes, with helpers that build requests and fetch the kept result
 * through a status request. The last one puts the device on a simulated bus and goes through the
 * communication stack. Real client code builds or decodes some of the messages, so the model is
 * also checked against the controller's own view of the format.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "comm/protocols/CCom.h"
#include "comm/protocols/application/binaryservice/CBinaryServiceMsg.h"
#include "comm/protocols/application/bootloader/RuvoBL.h"
#include "simulation/CSimulatedBus.h"
#include "simulation/bootloader/CBootloaderModel.h"
#include "simulation/bootloader/CSimulatedBootloader.h"
#include "testsupport/InstantDelay.h"
#include "testsupport/ManualClock.h"

using norvane::simulation::CBootloaderModel;

namespace {

// Comes to 0x00084400, that is 17408 bytes into the flash. The bytes below it belong to the
// bootloader region.
const uint32_t APP_START = 0x00080000 + 16384 + 1024;

// Builds a block with the command in byte 1 and parameters from byte 2 on; the other header bytes
// stay zero. `param` is copied without a length check, so it must fit in the rest of the header.
std::vector<uint8_t> request(uint8_t code, std::vector<uint8_t> param = {}, std::vector<uint8_t> payload = {})
{
    std::vector<uint8_t> block(RUVO_BOOTLOADER_MSG_HEADER_SIZE_BYTE, 0);
    block[1] = code;
    std::copy(param.begin(), param.end(), block.begin() + 2);
    block.insert(block.end(), payload.begin(), payload.end());
    return block;
}

// The one reply of the model to `block`, or an empty block.
std::vector<uint8_t> ask(CBootloaderModel& model, const std::vector<uint8_t>& block)
{
    std::vector<std::vector<uint8_t>> replies = model.handle(block.data(), static_cast<uint32_t>(block.size()));
    return replies.size() == 1 ? replies.front() : std::vector<uint8_t>();
}

// Sends the command, then a status request, and returns the result byte of the status. Each call
// therefore handles two messages, and the result is the one the model kept from the first.
uint8_t resultOf(CBootloaderModel& model, const std::vector<uint8_t>& block)
{
    std::vector<uint8_t> reply = ask(model, block);
    // A missing reply is compared as 0, so silence fails the expectation instead of indexing an
    // empty vector.
    EXPECT_EQ((block[1] | RUVO_BOOT_CMD_REPLY_FLAG), reply.empty() ? 0 : reply[1]);
    std::vector<uint8_t> status = ask(model, request(RUVO_BOOT_CMD_STATUS_REQ));
    EXPECT_EQ(RUVO_BOOT_ST_IDLE, status[3]);
    return status[4];
}

// Lets the client build the page write, so address, length and page CRC are laid out as the
// controller sends them. The client's buffer is copied before it is freed.
std::vector<uint8_t> pageWrite(uint32_t address, const std::vector<uint8_t>& data)
{
    CRuvoBL client("", 127);
    client.sendBLWritePage(address, data.data(), static_cast<uint32_t>(data.size()));
    uint8_t* buf = nullptr;
    uint32_t size = 0;
    client.getOutputDataBinBuf(&buf, size);
    std::vector<uint8_t> block(buf, buf + size);
    CRuvoBL::freeRuvoBinBuffer(buf);
    return block;
}

} // namespace

TEST(SimBootloader, IdentityDataDescribesTheFlash)
{
    CBootloaderModel model;
    std::vector<uint8_t> reply = ask(model, request(RUVO_BOOT_CMD_ID_REQ));
    // A 32-byte header plus the identity payload, whose 205 bytes are the minimum payload size and
    // the 72 added in `identity_t`.
    ASSERT_EQ(32u + 205u, reply.size());
    EXPECT_EQ(0x81, reply[1]);
    std::unique_ptr<RUVO_BOOTLOADER_MESSAGE, void (*)(RUVO_BOOTLOADER_MESSAGE*)> msg(
        CRuvoBL::getBLMsgFromBinBuffer(reply.data(), static_cast<uint32_t>(reply.size())), CRuvoBL::freeRuvoBLMsg);
    CRuvoBL client("", 127);
    ruvoBLInfo_t info = {};
    ASSERT_TRUE(client.getBLInfoFromBLMsg(*msg, info));
    EXPECT_EQ(1, info.infoVersion);
    EXPECT_EQ(1, info.controllerInfoVersion);
    EXPECT_EQ(0x21, info.hardwareID[0]);
    EXPECT_EQ(262144u, info.flashDescriptor[1]);
    EXPECT_EQ(256u, info.flashDescriptor[2]);
    EXPECT_EQ(1u, info.flashDescriptor[3]);
    EXPECT_EQ(16u, info.flashDescriptor[5]);
    EXPECT_EQ(16384u, info.flashDescriptor[6]);
    EXPECT_EQ(0x00080000u, info.appLinkerStartAddr);
    // Chip id word: processor field 3, flash size code 9 (256 KiB).
    uint32_t chipId = CRuvoBL::getDWordValue(info.cipID, false);
    EXPECT_EQ(3u, (chipId >> 5) & 7);
    EXPECT_EQ(9u, (chipId >> 8) & 0xF);

    std::vector<uint8_t> announcement = model.announcement();
    EXPECT_EQ(0x00, announcement[1]) << "the unasked identification is command byte 0";
    // Only the payloads are compared, from byte 32 on, since the command bytes in the two headers
    // differ.
    EXPECT_EQ(std::vector<uint8_t>(reply.begin() + 32, reply.end()),
              std::vector<uint8_t>(announcement.begin() + 32, announcement.end()));
}

// The steps build on each other: the blank check fails while the old application is in place and
// passes after the erase, which also leaves no valid application CRC.
TEST(SimBootloader, EraseBlankCheckAndApplicationCrc)
{
    CBootloaderModel model;
    EXPECT_TRUE(model.applicationValid()) << "an old application is in place";
    EXPECT_EQ(RUVO_BOOT_ERR_APP_FLASH_NOT_EMPTY, resultOf(model, request(RUVO_BOOT_CMD_BLANK_CHECK)));
    EXPECT_EQ(RUVO_BOOT_ERR_OK, resultOf(model, request(RUVO_BOOT_CMD_ERASE_APP)));
    EXPECT_EQ(RUVO_BOOT_ERR_OK, resultOf(model, request(RUVO_BOOT_CMD_BLANK_CHECK)));
    EXPECT_EQ(RUVO_BOOT_ERR_APP_CRC_INVALID, resultOf(model, request(RUVO_BOOT_CMD_CHECK_APP_CRC)));
    // This is the last byte before the application, at offset 17407; it shows that the erase
    // stopped at the boundary.
    EXPECT_EQ(CBootloaderModel::BOOTLOADER_FILL, model.flash()[APP_START - 0x00080000 - 1]);
    EXPECT_EQ(RUVO_BOOT_ERR_INV_CMD, resultOf(model, request(RUVO_BOOT_CMD_CRYPT_KEY)));
}

TEST(SimBootloader, PageWritesAreChecked)
{
    const std::vector<uint8_t> page(256, 0x42);
    struct Case {
        const char* name;
        std::vector<uint8_t> block;
        uint8_t result;
    };
    std::vector<uint8_t> badCrc = pageWrite(APP_START, page);
    // Byte 9 is in the header, so the page data stays intact and only the CRC sent with it is off
    // by one bit.
    badCrc[9] ^= 0x01;
    // All cases run in this order on one model. The second needs the page written by the first,
    // while the refused ones must leave the flash untouched. The bootloader address, 0x00084300,
    // is page-aligned, so alignment can't be the reason for its refusal; 0x000C0000 is the first
    // address past the flash.
    const std::vector<Case> cases = {
        {"first page of the application", pageWrite(APP_START, page), RUVO_BOOT_ERR_OK},
        {"same page again, not erased", pageWrite(APP_START, std::vector<uint8_t>(256, 0x81)),
         RUVO_BOOT_ERR_WRITE_PAGE_CMP},
        {"into the bootloader", pageWrite(APP_START - 256, page), RUVO_BOOT_ERR_CMD_PARAM},
        {"beyond the flash", pageWrite(0x00080000 + 262144, page), RUVO_BOOT_ERR_CMD_PARAM},
        {"not on a page boundary", pageWrite(APP_START + 512 + 1, page), RUVO_BOOT_ERR_CMD_PARAM},
        {"short page", pageWrite(APP_START + 512, std::vector<uint8_t>(255, 0x42)), RUVO_BOOT_ERR_CMD_PARAM},
        {"page CRC wrong", badCrc, RUVO_BOOT_ERR_PAYLOAD_CRC},
    };
    CBootloaderModel model;
    // The erase must come first: over the old 0x3C fill, writing 0x42 could only leave 0x3C & 0x42
    // = 0x00, and the first case would fail its compare.
    ASSERT_EQ(RUVO_BOOT_ERR_OK, resultOf(model, request(RUVO_BOOT_CMD_ERASE_APP)));
    std::vector<uint8_t> before = model.flash();
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, resultOf(model, c.block)) << c.name;
    }
    // The second write could only clear bits of the first page: 0x42 & 0x81.
    const uint32_t first = APP_START - 0x00080000;
    std::vector<uint8_t> expected = before;
    // 0x42 and 0x81 share no set bit, so the whole page ends as 0x00. Comparing the entire flash
    // also catches writes that land elsewhere.
    std::fill(expected.begin() + first, expected.begin() + first + 256, static_cast<uint8_t>(0x42 & 0x81));
    EXPECT_EQ(expected, model.flash()) << "only the first application page changed";
}

TEST(SimBootloader, ModeChangesAndReset)
{
    CBootloaderModel model;
    // Stay in the bootloader: the bootloader answers.
    std::vector<uint8_t> reply = ask(model, request(RUVO_BOOT_CMD_SET_BL_MODE, {0}));
    EXPECT_EQ(0x84, reply[1]);
    // Byte 3 of the mode reply tells who answered: 0 for the bootloader here, 1 for the
    // application further down.
    EXPECT_EQ(0, reply[3]);
    // Run the application after the reset.
    ask(model, request(RUVO_BOOT_CMD_SET_BL_MODE, {1}));
    // Mode 1 only records the choice; the switch comes with the reset, which is still
    // acknowledged.
    EXPECT_EQ(0x8D, ask(model, request(RUVO_BOOT_CMD_RESET_REQUEST))[1]);
    EXPECT_TRUE(model.applicationRunning());

    // The application answers mode requests only, and hands over to its bootloader.
    EXPECT_TRUE(ask(model, request(RUVO_BOOT_CMD_ID_REQ)).empty());
    reply = ask(model, request(RUVO_BOOT_CMD_SET_BL_MODE, {0}));
    // The application sends this reply itself and hands over afterwards, so the byte reads 1
    // although the bootloader runs by the next line.
    EXPECT_EQ(1, reply[3]);
    EXPECT_FALSE(model.applicationRunning());
    std::vector<uint8_t> status = ask(model, request(RUVO_BOOT_CMD_STATUS_REQ));
    EXPECT_EQ(1, status[2]) << "reset indicator";

    // The switch is set for one message: the first request goes unanswered and the second gets its
    // reply.
    model.faults().silence.set(1);
    EXPECT_TRUE(ask(model, request(RUVO_BOOT_CMD_ID_REQ)).empty());
    EXPECT_FALSE(ask(model, request(RUVO_BOOT_CMD_ID_REQ)).empty());
    // A command byte that already carries the reply flag is not treated as a request, so it gets
    // no answer.
    EXPECT_TRUE(ask(model, request(RUVO_BOOT_CMD_ID_REQ | RUVO_BOOT_CMD_REPLY_FLAG)).empty());
}

TEST(SimBootloader, AnnouncementAndAddressChangeOverTheBus)
{
    using namespace norvane;
    auto clock = std::make_shared<testsupport::ManualClock>();
    auto* bus = new simulation::CSimulatedBus();
    auto device = std::make_shared<simulation::CSimulatedBootloader>(127, clock);
    bus->attach(device);
    testsupport::InstantDelay instant;
    protocols::CCom com(bus, protocols::CTransporterFactory::getInstance(protocols::TRANS_PROT_RUVO));
    ASSERT_EQ(0, com.setMode(interfaces::INTERFACE_SUBTYPE_MASTER));

    // After a reset the bootloader makes itself known.
    interfaces::CI2cAddress oldAddress(127);
    // No request comes before this, so the message received next can only be the announcement.
    device->announce();
    std::unique_ptr<protocols::IApplicationMsg> announcement(com.receive(&oldAddress));
    ASSERT_NE(nullptr, announcement);
    EXPECT_EQ(protocols::APP_PROT_TYPE_BINARY, announcement->getAppProtType());
    EXPECT_EQ(32 + 205, announcement->size());

    CRuvoBL client("", 127);
    ASSERT_TRUE(client.sendBLSetI2CAddr(0x22));
    uint8_t* buf = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(client.getOutputDataBinBuf(&buf, size));
    protocols::CBinaryServiceMsg msg;
    msg.deserialize(reinterpret_cast<char*>(buf), static_cast<int>(size));
    CRuvoBL::freeRuvoBinBuffer(buf);
    ASSERT_EQ(0, com.deliver(&msg, &oldAddress));
    ASSERT_EQ(protocols::COM_STATE_OK, com.send(1));

    // Acknowledged and answered at the old address.
    std::unique_ptr<protocols::IApplicationMsg> reply(com.receive(&oldAddress));
    auto* binary = dynamic_cast<protocols::CBinaryServiceMsg*>(reply.get());
    ASSERT_NE(nullptr, binary);
    // `data()` yields chars, and where char is signed this byte is negative; without the cast the
    // comparison with 0x83 would fail.
    EXPECT_EQ(static_cast<char>(0x83), binary->data()[1]);
    // The change has been acknowledged but not applied, so the device still listens at 127 until
    // it is told to move.
    EXPECT_EQ(127, device->address());

    ASSERT_TRUE(device->moveToRequestedAddress());
    EXPECT_EQ(0x22, device->address());
    EXPECT_FALSE(device->moveToRequestedAddress());
    interfaces::CI2cAddress newAddress(0x22);
    std::vector<uint8_t> idRequest = request(RUVO_BOOT_CMD_ID_REQ);
    // This local hides the helper `ask`; the request has to travel over the bus to prove that the
    // device answers at 0x22.
    protocols::CBinaryServiceMsg ask;
    ask.deserialize(reinterpret_cast<char*>(idRequest.data()), static_cast<int>(idRequest.size()));
    ASSERT_EQ(0, com.deliver(&ask, &newAddress));
    ASSERT_EQ(protocols::COM_STATE_OK, com.send(1));
    std::unique_ptr<protocols::IApplicationMsg> identity(com.receive(&newAddress));
    ASSERT_NE(nullptr, identity);
    EXPECT_EQ(32 + 205, identity->size());
}
