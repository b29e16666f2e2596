/*
 * Tests CRuvoBL without a bus or device. The send methods queue requests, which takeOutput fetches
 * in byte form to compare with expected bytes; in the other direction, byte blocks and hand-filled
 * messages go into the parsing and input calls. CRC-32, key expansion, the cipher and the
 * number-to-text helpers are called directly. Messages and byte buffers handed out by the class go
 * back through its own matching free functions.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "comm/protocols/application/bootloader/RuvoBL.h"

namespace {

// A message owns its payload, so it has to be released through freeRuvoBLMsg; the default delete
// of unique_ptr would free the struct alone. unique_ptr does not call this for null.
struct MsgDeleter {
    void operator()(RUVO_BOOTLOADER_MESSAGE* msg) const { CRuvoBL::freeRuvoBLMsg(msg); }
};
using MsgPtr = std::unique_ptr<RUVO_BOOTLOADER_MESSAGE, MsgDeleter>;

// The next queued request in byte form.
std::vector<uint8_t> takeOutput(CRuvoBL& client)
{
    uint8_t* buf = nullptr;
    uint32_t size = 0;
    // An empty vector stands for an empty queue. It cannot be confused with a request, whose
    // header alone takes 32 bytes.
    if (!client.getOutputDataBinBuf(&buf, size)) {
        return {};
    }
    // The bytes are copied first because the buffer belongs to the caller and is freed before
    // returning.
    std::vector<uint8_t> bytes(buf, buf + size);
    CRuvoBL::freeRuvoBinBuffer(buf);
    return bytes;
}

} // namespace

TEST(RuvoBLCrc32, StandardCheckValueAndChaining)
{
    CRuvoBL client("", 127);
    const uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    // 0xCBF43926 is the well-known CRC-32 check value for the digits 1 to 9. A null register makes
    // the call complete in itself.
    EXPECT_EQ(0xCBF43926u, client.calcCRC32(digits, sizeof(digits), nullptr));

    // For data in pieces the caller keeps the register, starting from the initial value. The first
    // call's return value is dropped because the second continues from the register, not from the
    // finished CRC.
    uint32_t reg = RUVOBL_CRC32_INIT_VALUE;
    client.calcCRC32(digits, 4, &reg);
    EXPECT_EQ(0xCBF43926u, client.calcCRC32(digits + 4, 5, &reg));
    EXPECT_EQ(~0xCBF43926u, reg) << "the register stays uncomplemented";
}

TEST(RuvoBLMessage, ByteFormRoundTrip)
{
    std::vector<uint8_t> header(RUVO_BOOTLOADER_MSG_HEADER_SIZE_BYTE);
    for (size_t i = 0; i < header.size(); ++i) {
        // Each byte is its position plus one, so a field read from the wrong place shows at once:
        // the command at 1 gives 2, the parameters at 2 start with 3, and reserved2 at 18 starts
        // with 19.
        header[i] = static_cast<uint8_t>(i + 1);
    }
    MsgPtr msg(CRuvoBL::getBLMsgFromBinBuffer(header.data(), 32));
    ASSERT_NE(nullptr, msg);
    EXPECT_EQ(0u, msg->payloadLen);
    EXPECT_EQ(nullptr, msg->pPayload);
    EXPECT_EQ(2, msg->cmd);
    EXPECT_EQ(3, msg->param[0]);
    EXPECT_EQ(19, msg->reserved2[0]);

    uint8_t* buf = nullptr;
    uint32_t size = 0;
    // All 32 bytes must come back, so the reserved bytes have to survive the round trip as well.
    ASSERT_TRUE(CRuvoBL::getBinBufferFromBLMsg(*msg, &buf, size));
    EXPECT_EQ(32u, size);
    EXPECT_EQ(0, std::memcmp(header.data(), buf, 32));
    CRuvoBL::freeRuvoBinBuffer(buf);

    EXPECT_EQ(nullptr, CRuvoBL::getBLMsgFromBinBuffer(header.data(), 31));
    EXPECT_EQ(nullptr, CRuvoBL::getBLMsgFromBinBuffer(nullptr, 40));
    EXPECT_FALSE(CRuvoBL::getBinBufferFromBLMsg(*msg, nullptr, size));

    std::vector<uint8_t> withPayload = header;
    withPayload.push_back(0xAB);
    withPayload.push_back(0xCD);
    // Whatever follows the 32-byte header is payload: 34 - 32 = 2 bytes. The length is derived
    // from the block size, not read from the header.
    MsgPtr longer(CRuvoBL::getBLMsgFromBinBuffer(withPayload.data(), 34));
    ASSERT_NE(nullptr, longer);
    ASSERT_EQ(2u, longer->payloadLen);
    EXPECT_EQ(0xCD, longer->pPayload[1]);
}

TEST(RuvoBLMessage, RequestsOnTheWire)
{
    CRuvoBL client("", 127);
    std::vector<uint8_t> page(256);
    for (size_t i = 0; i < page.size(); ++i) {
        page[i] = static_cast<uint8_t>(i * 3);
    }
    ASSERT_TRUE(client.sendBLWritePage(0x4400, page.data(), 256));
    std::vector<uint8_t> bytes = takeOutput(client);
    // 32 header bytes plus the 256-byte page.
    ASSERT_EQ(288u, bytes.size());
    EXPECT_EQ(0x0B, bytes[1]);
    // The parameters begin with the address 0x4400 as four bytes, most significant first.
    const std::vector<uint8_t> param = {0x00, 0x00, 0x44, 0x00, 0xA1, 0x26, 0x2E, 0x9D};
    EXPECT_TRUE(std::equal(param.begin(), param.end(), bytes.begin() + 2));
    EXPECT_TRUE(std::equal(page.begin(), page.end(), bytes.begin() + 32));
    EXPECT_FALSE(client.sendBLWritePage(0x4400, nullptr, 256));
    EXPECT_FALSE(client.sendBLWritePage(0x4400, page.data(), 0));

    struct Case {
        bool (CRuvoBL::*send)();
        uint8_t code;
    };
    const Case plain[] = {
        {&CRuvoBL::sendBLIDRequest, 1},       {&CRuvoBL::sendBLStatusRequest, 2},
        {&CRuvoBL::sendBLEraseAppRequest, 9}, {&CRuvoBL::sendBLBlankCheckRequest, 10},
        {&CRuvoBL::sendBLCheckAppRequest, 12}, {&CRuvoBL::sendBLResetRequest, 13},
    };
    for (const Case& c : plain) {
        ASSERT_TRUE((client.*c.send)());
        std::vector<uint8_t> request = takeOutput(client);
        // Everything but the command byte must be zero, so remains of the page request in the
        // parameters would fail here.
        std::vector<uint8_t> expected(32, 0);
        expected[1] = c.code;
        EXPECT_EQ(expected, request) << int(c.code);
    }
    // Both requests are queued before either is taken, which also checks that the queue hands them
    // out in the order sent: 1 for true, then 0 for false.
    ASSERT_TRUE(client.sendBLSetBLMode(true));
    ASSERT_TRUE(client.sendBLSetBLMode(false));
    EXPECT_EQ(1, takeOutput(client)[2]);
    EXPECT_EQ(0, takeOutput(client)[2]);

    // Accepted addresses end at 0x7F, the top of the seven-bit range, and 0 is refused as well.
    EXPECT_FALSE(client.sendBLSetI2CAddr(0));
    EXPECT_FALSE(client.sendBLSetI2CAddr(0x80));
    EXPECT_TRUE(takeOutput(client).empty()) << "refused addresses queue nothing";
    ASSERT_TRUE(client.sendBLSetI2CAddr(0x7F));
    std::vector<uint8_t> address = takeOutput(client);
    EXPECT_EQ(3, address[1]);
    EXPECT_EQ(0x7F, address[2]);
    EXPECT_EQ(nullptr, client.getOutputDataMsg());
}

TEST(RuvoBLMessage, IdentityDataNeedsEveryField)
{
    CRuvoBL client("", 127);
    // 133 bytes of fields plus 72 more, the size of the struct's reserved part.
    std::vector<uint8_t> payload(205, 0);
    payload[0] = 1;
    payload[1] = 0x01;
    payload[2] = 0x02;
    payload[3] = 0x21;
    payload[23] = 1;
    // Word 1 of the flash descriptor: 0x00040000; word 2: 256.
    payload[48 + 4 + 1] = 0x04;
    // Word 2 starts at 48 + 8 = 56. A 1 in its third byte is worth 0x100, hence 256.
    payload[48 + 8 + 2] = 0x01;
    payload[128] = 0x07;
    const uint8_t linker[] = {0x00, 0x08, 0x00, 0x00};
    std::memcpy(payload.data() + 129, linker, 4);
    std::fill(payload.begin() + 133, payload.end(), 0xEE);

    RUVO_BOOTLOADER_MESSAGE msg = {};
    msg.cmd = RUVO_BOOT_CMD_ID_REQ | RUVO_BOOT_CMD_REPLY_FLAG;
    // The payload here belongs to the vector, so this message must not be passed to freeRuvoBLMsg.
    msg.pPayload = payload.data();
    msg.payloadLen = 205;
    ruvoBLInfo_t info = {};
    ASSERT_TRUE(client.getBLInfoFromBLMsg(msg, info));
    EXPECT_EQ(1, info.infoVersion);
    EXPECT_EQ(0x0102, info.bootFwVersion);
    EXPECT_EQ(0x21, info.hardwareID[0]);
    EXPECT_EQ(1, info.controllerInfoVersion);
    EXPECT_EQ(0x00040000u, info.flashDescriptor[1]);
    EXPECT_EQ(256u, info.flashDescriptor[2]);
    EXPECT_EQ(7, info.systemClockSelect);
    EXPECT_EQ(0x00080000u, info.appLinkerStartAddr);
    EXPECT_EQ(0, info.reserved[0]) << "bytes beyond the fields are ignored";

    // One byte below the 133 needed, which cuts the last byte of the linker address. The refusal
    // must come before any field is written, so the target keeps its zeros.
    msg.payloadLen = 132;
    ruvoBLInfo_t untouched = {};
    EXPECT_FALSE(client.getBLInfoFromBLMsg(msg, untouched));
    EXPECT_EQ(0, untouched.infoVersion);
    msg.pPayload = nullptr;
    msg.payloadLen = 0;
    EXPECT_FALSE(client.getBLInfoFromBLMsg(msg, untouched));
}

TEST(RuvoBLMessage, InputRefusesPayloadWithoutBytesOrBytesWithoutLength)
{
    CRuvoBL client("", 127);
    uint8_t byte = 0;
    RUVO_BOOTLOADER_MESSAGE msg = {};
    // Length and pointer must agree. A length without bytes and bytes without a length are both
    // refused, while a message with neither is accepted as header only.
    msg.payloadLen = 1;
    EXPECT_FALSE(client.dataInput(msg));
    msg.payloadLen = 0;
    msg.pPayload = &byte;
    EXPECT_FALSE(client.dataInput(msg));
    msg.pPayload = nullptr;
    EXPECT_TRUE(client.dataInput(msg));
    std::vector<uint8_t> shortBlock(31, 0);
    EXPECT_FALSE(client.dataInput(shortBlock.data(), 31));
}

TEST(RuvoBLCipher, KeyExpansionAndRoundTrip)
{
    CRuvoBL client("", 127);
    const uint8_t seed[] = {0x12, 0x34, 0x56, 0x78};
    uint8_t key[32];
    ASSERT_TRUE(client.cryptExpandKey(seed, 4, key, 32));
    // Chained CRC-32s of the seed, computed independently.
    const uint8_t expected[32] = {0x4a, 0x09, 0x0e, 0x98, 0xba, 0x6b, 0x6a, 0x32, 0x40, 0xcc, 0x87,
                                  0x8e, 0x5c, 0x27, 0x48, 0xae, 0x94, 0x53, 0x74, 0x81, 0xac, 0x70,
                                  0x36, 0x42, 0x63, 0xc6, 0xa0, 0x38, 0x1b, 0xf0, 0x69, 0x74};
    EXPECT_EQ(0, std::memcmp(expected, key, 32));
    // Three bytes cannot hold even one four-byte CRC.
    EXPECT_FALSE(client.cryptExpandKey(seed, 4, key, 3));
    EXPECT_FALSE(client.cryptExpandKey(nullptr, 4, key, 32));
    EXPECT_FALSE(client.cryptExpandKey(seed, 0, key, 32));

    std::vector<uint8_t> plain(1000);
    for (size_t i = 0; i < plain.size(); ++i) {
        plain[i] = static_cast<uint8_t>(i * 31 + 7);
    }
    // 1000 is a multiple of neither 7 nor 32, so with those lengths the data ends partway through
    // the key. Length 1 applies the same key byte throughout.
    for (uint32_t keyLen : {1u, 7u, 32u}) {
        std::vector<uint8_t> crypt(plain.size());
        std::vector<uint8_t> back(plain.size());
        // The ciphertext buffer comes first and the plaintext buffer second in both directions;
        // the last argument decides which of them is written.
        ASSERT_TRUE(client.cryptBlock(crypt.data(), plain.data(), 1000, key, keyLen, true));
        EXPECT_NE(plain, crypt);
        ASSERT_TRUE(client.cryptBlock(crypt.data(), back.data(), 1000, key, keyLen, false));
        EXPECT_EQ(plain, back) << keyLen;
    }
    uint8_t one = 0x05;
    // Source and target may be the same buffer. The first key byte is 0x4a, and 0x05 - 0x4a = -69,
    // which wraps to 0xBB.
    ASSERT_TRUE(client.cryptBlock(&one, &one, 1, key, 1, false));
    EXPECT_EQ(static_cast<uint8_t>(0x05 - 0x4a), one) << "deciphering subtracts modulo 256";
    EXPECT_FALSE(client.cryptBlock(&one, &one, 0, key, 1, false));
    EXPECT_FALSE(client.cryptBlock(&one, &one, 1, key, 0, false));
    EXPECT_FALSE(client.cryptBlock(nullptr, &one, 1, key, 1, false));
}

TEST(RuvoBLTexts, StatesAndErrors)
{
    // The value 4 lies in the gap between the last consecutive state and 255, so it must get the
    // fallback text.
    const std::pair<uint8_t, const char*> states[] = {
        {0, "Init"}, {1, "Idle"}, {2, "Busy"}, {3, "Error"}, {255, "Invalid"}, {4, "<Unknown>"}};
    for (const auto& s : states) {
        std::string text;
        CRuvoBL::getBootloaderStateToNumber(s.first, text);
        EXPECT_EQ(s.second, text);
    }
    // 10 is the first value above the defined error codes.
    const std::pair<uint8_t, const char*> errors[] = {{0, "Invalid/No result yet"},
                                                      {1, "OK/No Error"},
                                                      {4, "Payload CRC Error"},
                                                      {9, "APP CRC invalid"},
                                                      {10, "<Unknown error code>"}};
    for (const auto& e : errors) {
        std::string text;
        CRuvoBL::getBootloaderErrorToNumber(e.first, text);
        EXPECT_EQ(e.second, text);
    }
}
