/*
 * Answers bootloader messages from a flash image held in memory. handle() takes one message and
 * returns the blocks to send back, none when the device stays quiet. Commands run at once and
 * leave their outcome in lastResult__, which the controller fetches with a status request, after
 * as many busy answers as the faults ask for. An update runs as erase, page writes, application
 * check, mode request and reset; the mode request must precede the reset, which starts the
 * application only if its CRC holds.
 */
#include "simulation/bootloader/CBootloaderModel.h"

#include <algorithm>
#include <cstring>

#include "tools/WordDwordHandler.h"

using norvane::tools::WordDwordHandler;

namespace norvane {
namespace simulation {

namespace {

// After the first lock region (the bootloader) comes a special area.
const uint32_t SPECIAL_AREA_SIZE = 1024;
// Used when the identity has no lock regions; the application then starts at offset 16384 + 1024 =
// 17408.
const uint32_t DEFAULT_LOCK_REGION_SIZE = 16384;
const uint32_t CRC32_POLYNOMIAL = 0xEDB88320u;
const uint32_t APP_CRC_SIZE = 4;

// Flash size code of the chip id word (bits 8 to 11); 0 when none fits.
uint32_t flashSizeCode(uint32_t size)
{
    const uint32_t sizes[][2] = {{8192, 1},    {16384, 2},   {32768, 3},   {65536, 5},    {131072, 7},
                                 {262144, 9}, {524288, 10}, {1048576, 12}, {2097152, 14}};
    for (const auto& entry : sizes) {
        if (entry[0] == size) {
            return entry[1];
        }
    }
    return 0;
}

} // namespace

CBootloaderModel::CBootloaderModel() : CBootloaderModel(identity_t()) {}

// A new device waits in its bootloader, and a status request before the first command reports
// RUVO_BOOT_ERR_INVALID. The flash image is built last because its size and layout come from the
// identity.
CBootloaderModel::CBootloaderModel(const identity_t& identity)
    : applicationRunning__(false),
      startApplicationOnReset__(false),
      lastResult__(RUVO_BOOT_ERR_INVALID),
      busyLeft__(0),
      resetIndicator__(0),
      requestedAddress__(0)
{
    setIdentity(identity);
}

// Rebuilds the flash for the new geometry, so anything written before is lost. The running state,
// last result and counters stay as they are.
void CBootloaderModel::setIdentity(const identity_t& identity)
{
    identity__ = identity;
    resetFlash__();
}

const CBootloaderModel::identity_t& CBootloaderModel::identity() const
{
    return identity__;
}

CBootloaderModel::faults_t& CBootloaderModel::faults()
{
    return faults__;
}

const CBootloaderModel::statistics_t& CBootloaderModel::statistics() const
{
    return statistics__;
}

bool CBootloaderModel::applicationRunning() const
{
    return applicationRunning__;
}

void CBootloaderModel::setApplicationRunning(bool running)
{
    applicationRunning__ = running;
}

// Hands out an accepted address once; later calls give 0 until the next one is set. 0 can mean
// "none" because handle() accepts only 1 to 127.
uint8_t CBootloaderModel::takeRequestedAddress()
{
    uint8_t address = requestedAddress__;
    requestedAddress__ = 0;
    return address;
}

// Indexed from 0, so subtract flashBase from a device address first.
const std::vector<uint8_t>& CBootloaderModel::flash() const
{
    return flash__;
}

uint32_t CBootloaderModel::effectiveLockRegionSize__() const
{
    return identity__.lockRegions == 0 ? DEFAULT_LOCK_REGION_SIZE : identity__.lockRegionSize;
}

uint32_t CBootloaderModel::applicationStart() const
{
    // The sum is made in 64 bits so that a large lock region cannot wrap around. A flash smaller
    // than the reserved part gives a start equal to the end, an empty application area.
    uint64_t start = static_cast<uint64_t>(effectiveLockRegionSize__()) + SPECIAL_AREA_SIZE;
    return identity__.flashBase + static_cast<uint32_t>(std::min<uint64_t>(start, flash__.size()));
}

uint32_t CBootloaderModel::applicationEnd() const
{
    return identity__.flashBase + static_cast<uint32_t>(flash__.size());
}

// An address below flashBase wraps to a large offset, so callers must check the range before they
// index with the result.
uint32_t CBootloaderModel::offsetOf__(uint32_t address) const
{
    return address - identity__.flashBase;
}

// Bitwise CRC-32, lowest bit first, that neither presets nor inverts the register; callers do
// both, and can continue over several pieces. For the text "123456789" with preset 0xFFFFFFFF the
// register ends at 0x340BC6D9, which inverted is the usual check value 0xCBF43926.
uint32_t CBootloaderModel::crc32Register(const uint8_t* data, uint32_t len, uint32_t reg)
{
    for (uint32_t i = 0; i < len; ++i) {
        reg ^= data[i];
        for (int bit = 0; bit < 8; ++bit) {
            reg = (reg & 1) != 0 ? (reg >> 1) ^ CRC32_POLYNOMIAL : reg >> 1;
        }
    }
    return reg;
}

bool CBootloaderModel::applicationValid() const
{
    uint32_t start = offsetOf__(applicationStart());
    uint32_t size = static_cast<uint32_t>(flash__.size()) - start;
    if (size < APP_CRC_SIZE) {
        return false;
    }
    // The last four bytes hold the CRC of everything before them, stored as the bare register
    // without the final inversion that page CRCs have.
    uint32_t reg = crc32Register(flash__.data() + start, size - APP_CRC_SIZE, 0xFFFFFFFFu);
    return reg == WordDwordHandler::getDWordValue(flash__.data() + flash__.size() - APP_CRC_SIZE, true);
}

void CBootloaderModel::resetFlash__()
{
    flash__.assign(identity__.flashSize, 0xFF);
    uint32_t start = offsetOf__(applicationStart());
    std::fill(flash__.begin(), flash__.begin() + start, BOOTLOADER_FILL);
    // With room for a CRC the device starts out with a valid old application; a smaller area stays
    // at 0xFF and counts as invalid.
    if (flash__.size() - start >= APP_CRC_SIZE) {
        std::fill(flash__.begin() + start, flash__.end(), OLD_APPLICATION_FILL);
        uint32_t size = static_cast<uint32_t>(flash__.size()) - start;
        uint32_t reg = crc32Register(flash__.data() + start, size - APP_CRC_SIZE, 0xFFFFFFFFu);
        // Must use the same byte order flag as applicationValid(), or the fresh image would fail
        // its own check.
        WordDwordHandler::setDWordValue(reg, flash__.data() + flash__.size() - APP_CRC_SIZE, true);
    }
}

std::vector<uint8_t> CBootloaderModel::reply__(uint8_t code, const uint8_t* param, uint32_t paramLen,
                                               const std::vector<uint8_t>& payload) const
{
    // Zero-filled, so parameter bytes stay 0 when `param` is null. `paramLen` must not exceed the
    // parameter field, since it is not checked here.
    std::vector<uint8_t> block(RUVO_BOOTLOADER_MSG_HEADER_SIZE_BYTE + payload.size(), 0);
    block[RUVO_BOOTLOADER_MSG_OFFSET_CMD] = static_cast<uint8_t>(code | RUVO_BOOT_CMD_REPLY_FLAG);
    if (param != nullptr) {
        std::memcpy(block.data() + RUVO_BOOTLOADER_MSG_OFFSET_PARAM, param, paramLen);
    }
    std::copy(payload.begin(), payload.end(), block.begin() + RUVO_BOOTLOADER_MSG_HEADER_SIZE_BYTE);
    return block;
}

std::vector<uint8_t> CBootloaderModel::identityPayload__() const
{
    // Built at no less than the minimum size so that the fixed offsets below fit, then cut to
    // payloadSize at the end; a small payloadSize thus yields a truncated identity.
    std::vector<uint8_t> payload(std::max<uint32_t>(identity__.payloadSize, RUVO_BL_INFO_MIN_PAYLOAD_SIZE), 0);
    uint8_t* p = payload.data();
    p[RUVO_BL_INFO_OFFSET_INFO_VERSION] = identity__.infoVersion;
    WordDwordHandler::setWordValue(identity__.bootFwVersion, p + RUVO_BL_INFO_OFFSET_BOOT_FW_VERSION, false);
    std::memcpy(p + RUVO_BL_INFO_OFFSET_HARDWARE_ID, identity__.hardwareId, 4);
    std::memcpy(p + RUVO_BL_INFO_OFFSET_USER_SERIAL, identity__.userSerial, 16);
    p[RUVO_BL_INFO_OFFSET_CONTROLLER_INFO_VERSION] = identity__.controllerInfoVersion;
    // Chip id word: a Cortex-M3 (processor field 3) with its flash size code.
    uint32_t chipId = (3u << 5) | (flashSizeCode(identity__.flashSize) << 8);
    WordDwordHandler::setDWordValue(chipId, p + RUVO_BL_INFO_OFFSET_CIP_ID, false);
    for (int i = 0; i < 16; ++i) {
        p[RUVO_BL_INFO_OFFSET_UID + i] = static_cast<uint8_t>(0xA0 + i);
    }
    const uint32_t descriptor[7] = {0x00000001,
                                    identity__.flashSize,
                                    identity__.pageSize,
                                    identity__.planes,
                                    identity__.flashSize,
                                    identity__.lockRegions,
                                    identity__.lockRegionSize};
    for (int word = 0; word < 7; ++word) {
        WordDwordHandler::setDWordValue(descriptor[word], p + RUVO_BL_INFO_OFFSET_FLASH_DESCRIPTOR + 4 * word, false);
    }
    WordDwordHandler::setDWordValue(100, p + RUVO_BL_INFO_OFFSET_USER_RESET_TIME, false);
    WordDwordHandler::setDWordValue(2000, p + RUVO_BL_INFO_OFFSET_WDT_TIMEOUT, false);
    WordDwordHandler::setDWordValue(2800, p + RUVO_BL_INFO_OFFSET_BOD_THRESHOLD, false);
    WordDwordHandler::setDWordValue(64000000, p + RUVO_BL_INFO_OFFSET_SYSTEM_CLOCK_VALUE, false);
    p[RUVO_BL_INFO_OFFSET_SYSTEM_CLOCK_SELECT] = 1;
    WordDwordHandler::setDWordValue(identity__.flashBase, p + RUVO_BL_INFO_OFFSET_APP_LINKER_START, false);
    payload.resize(identity__.payloadSize);
    return payload;
}

std::vector<uint8_t> CBootloaderModel::announcement() const
{
    // Sent on its own, not as an answer: command byte 0 without the reply flag.
    std::vector<uint8_t> block = reply__(RUVO_BOOT_CMD_ID_INFO, nullptr, 0, identityPayload__());
    block[RUVO_BOOTLOADER_MSG_OFFSET_CMD] = RUVO_BOOT_CMD_ID_INFO;
    return block;
}

uint8_t CBootloaderModel::writePage__(uint32_t address, const uint8_t* param, const uint8_t* data, uint32_t len)
{
    const uint32_t pageSize = identity__.pageSize;
    // The zero test comes first because the modulo would divide by zero. Only one whole, aligned
    // page inside the application area passes, and the end is computed in 64 bits so that it
    // cannot wrap.
    if (pageSize == 0 || len != pageSize || offsetOf__(address) % pageSize != 0 || address < applicationStart() ||
        static_cast<uint64_t>(address) + len > applicationEnd()) {
        return RUVO_BOOT_ERR_CMD_PARAM;
    }
    uint32_t crc = crc32Register(data, len, 0xFFFFFFFFu) ^ 0xFFFFFFFFu;
    // The parameter field holds the page address in its first four bytes and the page's CRC in the
    // next four.
    if (crc != WordDwordHandler::getDWordValue(param + 4, false)) {
        return RUVO_BOOT_ERR_PAYLOAD_CRC;
    }
    // Asked only after the checks, so a rejected page uses up no fault; when it strikes, the flash
    // stays unchanged.
    if (faults__.pageFails.fire()) {
        return faults__.pageResult;
    }
    // Programming only clears bits: a page that was not erased shows on verify.
    uint8_t* target = flash__.data() + offsetOf__(address);
    for (uint32_t i = 0; i < len; ++i) {
        // An erased 0xFF takes any value: 0xFF & 0x5A is 0x5A. Over an old 0x0F, writing 0xF0
        // leaves 0x00 and the compare below fails.
        target[i] &= data[i];
    }
    // Counts pages programmed, even if the compare then fails, whereas pageWrites counts every
    // request.
    ++statistics__.pagesWritten;
    return std::memcmp(target, data, len) == 0 ? RUVO_BOOT_ERR_OK : RUVO_BOOT_ERR_WRITE_PAGE_CMP;
}

std::vector<std::vector<uint8_t>> CBootloaderModel::handle(const uint8_t* block, uint32_t len)
{
    ++statistics__.messages;
    if (block == nullptr || len < RUVO_BOOTLOADER_MSG_HEADER_SIZE_BYTE) {
        return {};
    }
    const uint8_t cmd = block[RUVO_BOOTLOADER_MSG_OFFSET_CMD];
    const uint8_t code = cmd & RUVO_BOOT_CMD_MASK;
    const uint8_t* param = block + RUVO_BOOTLOADER_MSG_OFFSET_PARAM;
    const uint8_t* payload = block + RUVO_BOOTLOADER_MSG_HEADER_SIZE_BYTE;
    const uint32_t payloadLen = len - RUVO_BOOTLOADER_MSG_HEADER_SIZE_BYTE;
    // The reply flag is tested first, so a block carrying it does not use up an occasion of the
    // silence fault.
    if ((cmd & RUVO_BOOT_CMD_REPLY_FLAG) != 0 || faults__.silence.fire()) {
        return {};
    }
    uint8_t replyParam[RUVO_BOOTLOADER_MSG_PARAM_SIZE] = {};
    if (applicationRunning__) {
        // The application knows one bootloader message: the mode request.
        if (code != RUVO_BOOT_CMD_SET_BL_MODE) {
            return {};
        }
        ++statistics__.modeRequests;
        ++statistics__.replies;
        replyParam[1] = 1;
        // The switch to the bootloader happens at once, without a reset. With applicationStays set
        // the request is still answered, but the application keeps running.
        if (param[0] == 0 && !faults__.applicationStays) {
            applicationRunning__ = false;
        }
        return {reply__(code, replyParam, sizeof(replyParam), {})};
    }
    std::vector<uint8_t> replyPayload;
    // Stays true for whatever changes or sets a result, rejected messages included; the two
    // queries clear it so that they do not start a new busy period.
    bool command = true;
    if ((cmd & RUVO_BOOT_CMD_CRYPT_FLAG) != 0) {
        lastResult__ = RUVO_BOOT_ERR_INV_CMD;
    } else {
        switch (code) {
        case RUVO_BOOT_CMD_ID_REQ:
            ++statistics__.idRequests;
            replyPayload = identityPayload__();
            command = false;
            break;
        case RUVO_BOOT_CMD_STATUS_REQ:
            ++statistics__.statusRequests;
            replyParam[0] = resetIndicator__;
            // With busyReplies at 2, the first two status answers after a command say busy with an
            // invalid result, and the third says idle with the real one.
            replyParam[1] = busyLeft__ > 0 ? RUVO_BOOT_ST_BUSY : RUVO_BOOT_ST_IDLE;
            replyParam[2] = busyLeft__ > 0 ? static_cast<uint8_t>(RUVO_BOOT_ERR_INVALID) : lastResult__;
            if (busyLeft__ > 0) {
                --busyLeft__;
            }
            command = false;
            break;
        case RUVO_BOOT_CMD_SET_I2C_ADDR:
            if (param[0] >= 1 && param[0] <= 127) {
                requestedAddress__ = param[0];
                lastResult__ = RUVO_BOOT_ERR_OK;
            } else {
                lastResult__ = RUVO_BOOT_ERR_CMD_PARAM;
            }
            break;
        case RUVO_BOOT_CMD_SET_BL_MODE:
            ++statistics__.modeRequests;
            // Only noted here; the reset acts on it. Any value other than 1 withdraws an earlier
            // request.
            startApplicationOnReset__ = param[0] == 1;
            lastResult__ = RUVO_BOOT_ERR_OK;
            break;
        case RUVO_BOOT_CMD_ERASE_APP:
            ++statistics__.erases;
            // Clears the stored CRC as well, since the area runs to the end of the flash.
            std::fill(flash__.begin() + offsetOf__(applicationStart()), flash__.end(), 0xFF);
            lastResult__ = RUVO_BOOT_ERR_OK;
            break;
        case RUVO_BOOT_CMD_BLANK_CHECK:
            ++statistics__.blankChecks;
            lastResult__ = std::all_of(flash__.begin() + offsetOf__(applicationStart()), flash__.end(),
                                       [](uint8_t b) { return b == 0xFF; })
                               ? RUVO_BOOT_ERR_OK
                               : RUVO_BOOT_ERR_APP_FLASH_NOT_EMPTY;
            break;
        case RUVO_BOOT_CMD_WRITE_PAGE:
            ++statistics__.pageWrites;
            lastResult__ = writePage__(WordDwordHandler::getDWordValue(param, false), param, payload, payloadLen);
            break;
        case RUVO_BOOT_CMD_CHECK_APP_CRC:
            ++statistics__.appChecks;
            lastResult__ = applicationValid() ? RUVO_BOOT_ERR_OK : RUVO_BOOT_ERR_APP_CRC_INVALID;
            break;
        case RUVO_BOOT_CMD_RESET_REQUEST:
            ++statistics__.resets;
            resetIndicator__ = 1;
            lastResult__ = RUVO_BOOT_ERR_OK;
            // Without a valid application the device stays in the bootloader. The request is used
            // up either way, so another start needs a new mode request.
            if (startApplicationOnReset__ && applicationValid()) {
                applicationRunning__ = true;
            }
            startApplicationOnReset__ = false;
            break;
        default:
            lastResult__ = RUVO_BOOT_ERR_INV_CMD;
            break;
        }
    }
    if (command) {
        // Set after the command has run: only the reported result is delayed, not the effect on
        // the flash.
        busyLeft__ = faults__.busyReplies;
    }
    ++statistics__.replies;
    // A command's own reply has all parameter bytes zero, so it confirms receipt and not success.
    return {reply__(code, replyParam, sizeof(replyParam), replyPayload)};
}

} // namespace simulation
} // namespace norvane
