// Bootloader messages of CRuvoBL: byte form, requests, identity data,
// status texts, CRC-32 and the flash-data cipher.
#include <cstring>
#include <new>

#include "comm/protocols/application/bootloader/RuvoBL.h"
#include "tools/WordDwordHandler.h"

using norvane::tools::WordDwordHandler;

namespace {

// Copies the structure and then gives the payload a block of its own. Returns null if either
// allocation fails, after releasing what was already allocated. When `payloadLen` is not 0,
// `pPayload` must be valid; the callers check this first.
RUVO_BOOTLOADER_MESSAGE* copyMessage(const RUVO_BOOTLOADER_MESSAGE& msg)
{
    RUVO_BOOTLOADER_MESSAGE* copy = new (std::nothrow) RUVO_BOOTLOADER_MESSAGE(msg);
    if (copy == nullptr) {
        return nullptr;
    }
    // The structure copy also took over the sender's payload pointer. Clearing it keeps the copy
    // from ever freeing that buffer, and leaves null in place when there is no payload.
    copy->pPayload = nullptr;
    if (msg.payloadLen > 0) {
        copy->pPayload = new (std::nothrow) uint8_t[msg.payloadLen];
        if (copy->pPayload == nullptr) {
            delete copy;
            return nullptr;
        }
        std::memcpy(copy->pPayload, msg.pPayload, msg.payloadLen);
    }
    return copy;
}

} // namespace

// Writes the header fields at their fixed offsets and the payload straight after them. `*ppBuf`
// and `size` are set only on success, so on failure they keep their former values.
bool CRuvoBL::getBinBufferFromBLMsg(const RUVO_BOOTLOADER_MESSAGE& msg, uint8_t** ppBuf, uint32_t& size)
{
    if (ppBuf == nullptr || (msg.payloadLen > 0 && msg.pPayload == nullptr)) {
        return false;
    }
    uint32_t total = msg.payloadLen + RUVO_BOOTLOADER_MSG_HEADER_SIZE_BYTE;
    // Detects wrap-around of the 32-bit sum. With a `payloadLen` of 0xFFFFFFFF the total would
    // come out as the header size minus 1, and the copy below would run far past such a small
    // buffer.
    if (total < msg.payloadLen) {
        return false;
    }
    uint8_t* buf = new (std::nothrow) uint8_t[total];
    if (buf == nullptr) {
        return false;
    }
    buf[0] = msg.reserved1;
    buf[RUVO_BOOTLOADER_MSG_OFFSET_CMD] = msg.cmd;
    std::memcpy(buf + RUVO_BOOTLOADER_MSG_OFFSET_PARAM, msg.param, sizeof(msg.param));
    std::memcpy(buf + RUVO_BOOTLOADER_MSG_OFFSET_RESERVED2, msg.reserved2, sizeof(msg.reserved2));
    if (msg.payloadLen > 0) {
        std::memcpy(buf + RUVO_BOOTLOADER_MSG_HEADER_SIZE_BYTE, msg.pPayload, msg.payloadLen);
    }
    *ppBuf = buf;
    size = total;
    return true;
}

// Reverse of `getBinBufferFromBLMsg`. The byte form is given no payload length field here, so the
// length is derived from `size`. The result does not refer to `buf` and has to be released with
// `freeRuvoBLMsg`.
RUVO_BOOTLOADER_MESSAGE* CRuvoBL::getBLMsgFromBinBuffer(const uint8_t* buf, uint32_t size)
{
    // A buffer of exactly the header size is accepted and gives a message with length 0 and a null
    // payload. Without the lower limit the subtraction below would wrap to a huge length.
    if (buf == nullptr || size < RUVO_BOOTLOADER_MSG_HEADER_SIZE_BYTE) {
        return nullptr;
    }
    RUVO_BOOTLOADER_MESSAGE* msg = new (std::nothrow) RUVO_BOOTLOADER_MESSAGE();
    if (msg == nullptr) {
        return nullptr;
    }
    msg->reserved1 = buf[0];
    msg->cmd = buf[RUVO_BOOTLOADER_MSG_OFFSET_CMD];
    std::memcpy(msg->param, buf + RUVO_BOOTLOADER_MSG_OFFSET_PARAM, sizeof(msg->param));
    std::memcpy(msg->reserved2, buf + RUVO_BOOTLOADER_MSG_OFFSET_RESERVED2, sizeof(msg->reserved2));
    msg->payloadLen = size - RUVO_BOOTLOADER_MSG_HEADER_SIZE_BYTE;
    msg->pPayload = nullptr;
    if (msg->payloadLen > 0) {
        msg->pPayload = new (std::nothrow) uint8_t[msg->payloadLen];
        if (msg->pPayload == nullptr) {
            delete msg;
            return nullptr;
        }
        std::memcpy(msg->pPayload, buf + RUVO_BOOTLOADER_MSG_HEADER_SIZE_BYTE, msg->payloadLen);
    }
    return msg;
}

void CRuvoBL::freeRuvoBLMsg(RUVO_BOOTLOADER_MESSAGE* msg)
{
    if (msg != nullptr) {
        // Deleting a null payload is harmless, so messages without one need no special case. A
        // payload must come from `new[]` to match this.
        delete[] msg->pPayload;
        delete msg;
    }
}

void CRuvoBL::freeRuvoBinBuffer(uint8_t* buf)
{
    delete[] buf;
}

bool CRuvoBL::queueBLMsg(const RUVO_BOOTLOADER_MESSAGE& msg)
{
    // `copyMessage` would read through the null pointer here. A length of 0 with a non-null
    // pointer passes, and the copy then gets a null payload.
    if (msg.payloadLen > 0 && msg.pPayload == nullptr) {
        return false;
    }
    RUVO_BOOTLOADER_MESSAGE* copy = copyMessage(msg);
    if (copy == nullptr) {
        return false;
    }
    m_blDataOut.push_back(copy);
    return true;
}

bool CRuvoBL::dataInput(const RUVO_BOOTLOADER_MESSAGE& msg)
{
    // Length and pointer must agree both ways, which is stricter than `queueBLMsg`: a payload
    // pointer with length 0 is refused as well.
    if ((msg.payloadLen == 0) != (msg.pPayload == nullptr)) {
        return false;
    }
    RUVO_BOOTLOADER_MESSAGE* copy = copyMessage(msg);
    if (copy == nullptr) {
        return false;
    }
    m_blDataIn.push_back(copy);
    return true;
}

bool CRuvoBL::dataInput(const uint8_t* buf, uint32_t size)
{
    RUVO_BOOTLOADER_MESSAGE* msg = getBLMsgFromBinBuffer(buf, size);
    if (msg == nullptr) {
        return false;
    }
    // The other overload queues a second copy, so the parsed message is still owned here and is
    // freed whether or not queueing worked.
    bool queued = dataInput(*msg);
    freeRuvoBLMsg(msg);
    return queued;
}

RUVO_BOOTLOADER_MESSAGE* CRuvoBL::getOutputDataMsg()
{
    if (m_blDataOut.empty()) {
        return nullptr;
    }
    RUVO_BOOTLOADER_MESSAGE* msg = m_blDataOut.front();
    m_blDataOut.pop_front();
    return msg;
}

bool CRuvoBL::getOutputDataBinBuf(uint8_t** ppBuf, uint32_t& size)
{
    // Testing for an empty queue first guarantees that `getOutputDataMsg` returns a message, which
    // is why it is dereferenced without a null test.
    if (ppBuf == nullptr || m_blDataOut.empty()) {
        return false;
    }
    RUVO_BOOTLOADER_MESSAGE* msg = getOutputDataMsg();
    bool converted = getBinBufferFromBLMsg(*msg, ppBuf, size);
    // The byte buffer is independent of the message, so the message can go now. It has already
    // left the queue, even when the conversion failed.
    freeRuvoBLMsg(msg);
    return converted;
}

bool CRuvoBL::getBLInfoFromBLMsg(const RUVO_BOOTLOADER_MESSAGE& msg, ruvoBLInfo_t& info)
{
    std::memset(&m_ruvoBlInfo, 0, sizeof(m_ruvoBlInfo));
    // The only length check for the reads below. If a field is added further back in the payload,
    // the minimum size must grow to cover it.
    if (msg.pPayload == nullptr || msg.payloadLen < RUVO_BL_INFO_MIN_PAYLOAD_SIZE) {
        return false;
    }
    const uint8_t* p = msg.pPayload;
    info.infoVersion = p[RUVO_BL_INFO_OFFSET_INFO_VERSION];
    info.bootFwVersion = getWordValue(p + RUVO_BL_INFO_OFFSET_BOOT_FW_VERSION, false);
    std::memcpy(info.hardwareID, p + RUVO_BL_INFO_OFFSET_HARDWARE_ID, sizeof(info.hardwareID));
    std::memcpy(info.userSerial, p + RUVO_BL_INFO_OFFSET_USER_SERIAL, sizeof(info.userSerial));
    info.controllerInfoVersion = p[RUVO_BL_INFO_OFFSET_CONTROLLER_INFO_VERSION];
    std::memcpy(info.cipID, p + RUVO_BL_INFO_OFFSET_CIP_ID, sizeof(info.cipID));
    std::memcpy(info.uid, p + RUVO_BL_INFO_OFFSET_UID, sizeof(info.uid));
    // Sixteen 4-byte words in a row: word 0 starts at the descriptor offset and word 15 lies 60
    // bytes after it. Each is converted from wire order, whereas the ID arrays are copied as raw
    // bytes.
    for (unsigned int word = 0; word < 16; ++word) {
        info.flashDescriptor[word] = getDWordValue(p + RUVO_BL_INFO_OFFSET_FLASH_DESCRIPTOR + 4 * word, false);
    }
    info.userResetTimeMS = getDWordValue(p + RUVO_BL_INFO_OFFSET_USER_RESET_TIME, false);
    info.wdtTimeoutMS = getDWordValue(p + RUVO_BL_INFO_OFFSET_WDT_TIMEOUT, false);
    info.bodThresholdMV = getDWordValue(p + RUVO_BL_INFO_OFFSET_BOD_THRESHOLD, false);
    info.systemClockValueHZ = getDWordValue(p + RUVO_BL_INFO_OFFSET_SYSTEM_CLOCK_VALUE, false);
    info.systemClockSelect = p[RUVO_BL_INFO_OFFSET_SYSTEM_CLOCK_SELECT];
    info.appLinkerStartAddr = getDWordValue(p + RUVO_BL_INFO_OFFSET_APP_LINKER_START, false);
    return true;
}

bool CRuvoBL::queueRequest__(uint8_t code, const uint8_t* param, uint32_t paramLen)
{
    // Zeroing the message sets reserved and unused parameter bytes to 0 and leaves the payload
    // empty, so these requests consist of a header alone.
    RUVO_BOOTLOADER_MESSAGE msg = {};
    msg.cmd = code;
    if (param != nullptr) {
        // `paramLen` must not exceed the size of `msg.param`. The present callers pass one byte or
        // no parameter.
        std::memcpy(msg.param, param, paramLen);
    }
    return queueBLMsg(msg);
}

bool CRuvoBL::sendBLIDRequest()
{
    return queueRequest__(RUVO_BOOT_CMD_ID_REQ, nullptr, 0);
}

bool CRuvoBL::sendBLStatusRequest()
{
    return queueRequest__(RUVO_BOOT_CMD_STATUS_REQ, nullptr, 0);
}

bool CRuvoBL::sendBLSetI2CAddr(uint8_t addr)
{
    // I2C addresses have 7 bits, so 127 is the highest one, and 0 is the general call address
    // rather than that of a single device.
    if (addr == 0 || addr >= 128) {
        return false;
    }
    return queueRequest__(RUVO_BOOT_CMD_SET_I2C_ADDR, &addr, 1);
}

bool CRuvoBL::sendBLSetBLMode(bool appMode)
{
    // The flag travels as the first parameter byte, 1 for `appMode` and 0 otherwise.
    uint8_t mode = appMode ? 1 : 0;
    return queueRequest__(RUVO_BOOT_CMD_SET_BL_MODE, &mode, 1);
}

bool CRuvoBL::sendBLEraseAppRequest()
{
    return queueRequest__(RUVO_BOOT_CMD_ERASE_APP, nullptr, 0);
}

bool CRuvoBL::sendBLBlankCheckRequest()
{
    return queueRequest__(RUVO_BOOT_CMD_BLANK_CHECK, nullptr, 0);
}

// Puts the target address in parameter bytes 0 to 3, the CRC-32 of the page in bytes 4 to 7 and
// the page itself in the payload.
bool CRuvoBL::sendBLWritePage(uint32_t addr, const uint8_t* data, uint32_t len)
{
    if (data == nullptr || len == 0) {
        return false;
    }
    RUVO_BOOTLOADER_MESSAGE msg = {};
    msg.cmd = RUVO_BOOT_CMD_WRITE_PAGE;
    setDWordValue(addr, msg.param, false);
    // The CRC covers `data` exactly as passed in. If the page is enciphered, that has to be done
    // before this call so that the CRC matches the bytes sent.
    setDWordValue(calcCRC32(data, len, nullptr), msg.param + 4, false);
    msg.payloadLen = len;
    // queueBLMsg copies the payload, so the page may be borrowed here.
    msg.pPayload = const_cast<uint8_t*>(data);
    return queueBLMsg(msg);
}

bool CRuvoBL::sendBLCheckAppRequest()
{
    return queueRequest__(RUVO_BOOT_CMD_CHECK_APP_CRC, nullptr, 0);
}

bool CRuvoBL::sendBLResetRequest()
{
    return queueRequest__(RUVO_BOOT_CMD_RESET_REQUEST, nullptr, 0);
}

bool CRuvoBL::isReplyTo__(const RUVO_BOOTLOADER_MESSAGE* msg, uint8_t code)
{
    // The null test must come first, as the other two read `msg`. The flag test keeps a request
    // with the same command code from passing as its own reply.
    return msg != nullptr && (msg->cmd & RUVO_BOOT_CMD_MASK) == code && (msg->cmd & RUVO_BOOT_CMD_REPLY_FLAG) != 0;
}

void CRuvoBL::getBootloaderStateToNumber(uint8_t state, std::string& text)
{
    // `text` is set on each path, so a state number without a case gives a readable placeholder
    // instead of leaving old text behind.
    switch (state) {
    case RUVO_BOOT_ST_INIT:
        text = "Init";
        break;
    case RUVO_BOOT_ST_IDLE:
        text = "Idle";
        break;
    case RUVO_BOOT_ST_BUSY:
        text = "Busy";
        break;
    case RUVO_BOOT_ST_ERROR:
        text = "Error";
        break;
    case RUVO_BOOT_ST_INVALID:
        text = "Invalid";
        break;
    default:
        text = "<Unknown>";
        break;
    }
}

void CRuvoBL::getBootloaderErrorToNumber(uint8_t error, std::string& text)
{
    // Indexed directly by the error code, so the order is part of the protocol: 1 gives "OK/No
    // Error" and 9 "APP CRC invalid". New texts belong at the end, at the index equal to their
    // code.
    static const char* const TEXTS[] = {"Invalid/No result yet",
                                        "OK/No Error",
                                        "Invalid command",
                                        "CMD parameter error",
                                        "Payload CRC Error",
                                        "APP flash not empty",
                                        "Write timeout",
                                        "Error writing/erasing page",
                                        "Error verifying written data",
                                        "APP CRC invalid"};
    // The limit follows the table's length. With ten entries, code 10 is the first to get the
    // unknown text.
    text = error < sizeof(TEXTS) / sizeof(TEXTS[0]) ? TEXTS[error] : "<Unknown error code>";
}

uint16_t CRuvoBL::getWordValue(const uint8_t* p, bool littleEndian)
{
    return WordDwordHandler::getWordValue(p, littleEndian);
}

uint32_t CRuvoBL::getDWordValue(const uint8_t* p, bool littleEndian)
{
    return WordDwordHandler::getDWordValue(p, littleEndian);
}

void CRuvoBL::setWordValue(uint16_t value, uint8_t* p, bool littleEndian)
{
    WordDwordHandler::setWordValue(value, p, littleEndian);
}

void CRuvoBL::setDWordValue(uint32_t value, uint8_t* p, bool littleEndian)
{
    WordDwordHandler::setDWordValue(value, p, littleEndian);
}

void CRuvoBL::initCRC32LUT()
{
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t reg = i;
        for (int bit = 0; bit < 8; ++bit) {
            // One step of the bitwise CRC for each of the 8 bits. For entry 128, seven shifts
            // bring the register to 1, and the eighth shifts out that bit and leaves the
            // polynomial itself, 0xEDB88320.
            reg = (reg & 1) != 0 ? (reg >> 1) ^ RUVOBL_CRC32_POLYNOM : reg >> 1;
        }
        m_crc32LUT[i] = reg;
    }
}

uint32_t CRuvoBL::calcCRC32(const uint8_t* data, uint32_t len, uint32_t* crc) const
{
    uint32_t reg = crc != nullptr ? *crc : RUVOBL_CRC32_INIT_VALUE;
    // Null data is treated like zero bytes: the register stays as it was and its complement is
    // returned.
    if (data != nullptr) {
        for (uint32_t i = 0; i < len; ++i) {
            // The low register byte combined with the data byte selects the entry, which replaces
            // eight single-bit steps; the other three register bytes move down by one.
            reg = m_crc32LUT[(reg ^ data[i]) & 0xFF] ^ (reg >> 8);
        }
    }
    if (crc != nullptr) {
        *crc = reg;
    }
    return reg ^ RUVOBL_CRC32_XOR_VALUE;
}

bool CRuvoBL::cryptExpandKey(const uint8_t* inKey, uint32_t inLen, uint8_t* outKey, uint32_t outLen) const
{
    // The output may not be shorter than the seed. Zero lengths are refused, so there is at least
    // one byte to hash and one to write.
    if (inKey == nullptr || outKey == nullptr || inLen == 0 || outLen == 0 || outLen < inLen) {
        return false;
    }
    uint8_t word[4];
    // The first key word is the CRC of the whole seed. The seed is not read again after this, so
    // writing `outKey` cannot disturb it.
    setDWordValue(calcCRC32(inKey, inLen, nullptr), word, false);
    for (uint32_t pos = 0; pos < outLen; pos += 4) {
        // Cuts the last word when `outLen` is not a multiple of 4. For 10 bytes the loop writes 4,
        // 4 and then 2.
        uint32_t count = outLen - pos < 4 ? outLen - pos : 4;
        std::memcpy(outKey + pos, word, count);
        // Each further word is the CRC of the previous word's four bytes in the stored order, so
        // changing the byte order would change the key from the second word on.
        setDWordValue(calcCRC32(word, 4, nullptr), word, false);
    }
    return true;
}

// Handles one byte at a time at the same index on both sides, so `crypt` and `clear` may be the
// same buffer.
bool CRuvoBL::cryptBlock(uint8_t* crypt, uint8_t* clear, uint32_t len, const uint8_t* key, uint32_t keyLen,
                         bool encrypt) const
{
    if (crypt == nullptr || clear == nullptr || key == nullptr || len == 0 || keyLen == 0) {
        return false;
    }
    for (uint32_t i = 0; i < len; ++i) {
        // The key repeats after `keyLen` bytes and starts at its first byte on each call. Data
        // split over several calls gives the same result as one call only if each piece but the
        // last is a multiple of `keyLen`.
        uint8_t k = key[i % keyLen];
        if (encrypt) {
            // The cast keeps the sum modulo 256: 0xF0 + 0x20 = 0x110 is stored as 0x10.
            crypt[i] = static_cast<uint8_t>(clear[i] + k);
        } else {
            // Undoes the addition with the same wrap: 0x10 - 0x20 is negative and is stored as
            // 0xF0, the original byte.
            clear[i] = static_cast<uint8_t>(crypt[i] - k);
        }
    }
    return true;
}
