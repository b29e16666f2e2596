/*
 * Assembles a firmware image in memory and can store it as a binary file. The chained setters only
 * record values; `build` works out sizes, CRCs and encryption from them each time, and `write`
 * stores what `build` returns. The image is the BOOTFILE blocks, then the APPLIKATION blocks, then
 * the flash data. The order of steps in `build` matters, because the key depends on BOOTFILE
 * fields that must be final by then.
 */
#include "simulation/bootloader/CFirmwareImageBuilder.h"

#include <cstring>

#include "comm/protocols/application/bootloader/BinFile.h"
#include "comm/protocols/application/bootloader/RuvoBL.h"
#include "tools/WordDwordHandler.h"

using norvane::tools::WordDwordHandler;

namespace norvane {
namespace simulation {

namespace {

// Flash base of the simulated bootloader plus its lock region and special area.
const uint32_t DEFAULT_START_ADDRESS = 0x00080000 + 16384 + 1024;
// Position of appLinkerStartAddr in the APPLIKATION block's data.
const uint32_t FW_INFO_DATA_APP_LINKER_START = 10;

} // namespace

// An `encryptionId__` of -1 means that no id was set, so `build` derives it from `enciphered__`.
// The member is an int so that -1 stays distinct from all uint8_t ids.
CFirmwareImageBuilder::CFirmwareImageBuilder()
    : startAddress__(DEFAULT_START_ADDRESS),
      hardwareLow__{0x20, 0x00, 0x00, 0x00},
      hardwareHigh__{0x2F, 0xFF, 0xFF, 0xFF},
      firmwareVersion__(0x1019),
      enciphered__(false),
      encryptionId__(-1),
      bootFileVersion__(RUVO_STATIC_BOOTLOADER_FILE_INFO_VERSION),
      bootFileBlocks__(1),
      applicationBlocks__(1)
{
}

CFirmwareImageBuilder& CFirmwareImageBuilder::flashData(const std::vector<uint8_t>& data)
{
    flashData__ = data;
    return *this;
}

CFirmwareImageBuilder& CFirmwareImageBuilder::startAddress(uint32_t address)
{
    startAddress__ = address;
    return *this;
}

// Copies four bytes from each pointer. The array sizes in the signature are not enforced by the
// language, so the caller must supply at least four.
CFirmwareImageBuilder& CFirmwareImageBuilder::hardwareRange(const uint8_t low[4], const uint8_t high[4])
{
    std::memcpy(hardwareLow__, low, 4);
    std::memcpy(hardwareHigh__, high, 4);
    return *this;
}

CFirmwareImageBuilder& CFirmwareImageBuilder::firmwareVersion(uint16_t version)
{
    firmwareVersion__ = version;
    return *this;
}

CFirmwareImageBuilder& CFirmwareImageBuilder::enciphered(bool on)
{
    enciphered__ = on;
    return *this;
}

CFirmwareImageBuilder& CFirmwareImageBuilder::encryptionId(uint8_t id)
{
    encryptionId__ = id;
    return *this;
}

CFirmwareImageBuilder& CFirmwareImageBuilder::bootFileVersion(uint8_t version)
{
    bootFileVersion__ = version;
    return *this;
}

CFirmwareImageBuilder& CFirmwareImageBuilder::bootFileBlocks(int count)
{
    bootFileBlocks__ = count;
    return *this;
}

CFirmwareImageBuilder& CFirmwareImageBuilder::applicationBlocks(int count)
{
    applicationBlocks__ = count;
    return *this;
}

// Fills the data from a linear congruential sequence, so the same size and seed give the same
// bytes.
std::vector<uint8_t> CFirmwareImageBuilder::sampleApplication(uint32_t size, uint8_t seed)
{
    std::vector<uint8_t> data(size);
    uint32_t value = seed;
    for (uint32_t i = 0; i < size; ++i) {
        value = value * 1103515245u + 12345u;
        // The remainder by 0xFF lies in 0 to 254, which keeps 0xFF out. With seed 1 the first
        // value is 1103527590, shifted 16838, and 16838 % 255 gives byte 8.
        data[i] = static_cast<uint8_t>((value >> 16) % 0xFF);
    }
    return data;
}

std::vector<uint8_t> CFirmwareImageBuilder::infoBlock__(uint8_t id, uint8_t version,
                                                        const std::vector<uint8_t>& data) const
{
    std::vector<uint8_t> block(RUVO_BOOTLOADER_INFO_BLOCK_SIZE, 0);
    CBinFile maker(nullptr, 0, 0);
    maker.createInfoBlockInBuffer(block.data(), static_cast<uint32_t>(block.size()), data.data(),
                                  static_cast<uint32_t>(data.size()), id, version);
    return block;
}

std::vector<uint8_t> CFirmwareImageBuilder::build() const
{
    CRuvoBL crypto("", 0);
    const int blocks = bootFileBlocks__ + applicationBlocks__;
    // The flash data starts right behind all info blocks, so this must count the same blocks that
    // the loops below append.
    const uint32_t offset = static_cast<uint32_t>(blocks) * RUVO_BOOTLOADER_INFO_BLOCK_SIZE;

    std::vector<uint8_t> stored = flashData__;
    if (enciphered__) {
        uint8_t crc[4];
        WordDwordHandler::setDWordValue(crypto.calcCRC32(flashData__.data(), static_cast<uint32_t>(flashData__.size()),
                                                         nullptr),
                                        crc, false);
        // The CRC of the plain data goes in before enciphering, so it is enciphered too and counts
        // in the stored size: 1000 bytes of flash data give 1004 stored bytes.
        stored.insert(stored.end(), crc, crc + 4);
    }

    std::vector<uint8_t> bootFile(RUVO_INFO_BLOCK_DATA_SIZE, 0);
    WordDwordHandler::setWordValue(firmwareVersion__, bootFile.data() + RUVO_BL_FILE_INFO_DATA_FW_VERSION, false);
    std::memcpy(bootFile.data() + RUVO_BL_FILE_INFO_DATA_HW_ID_START, hardwareLow__, 4);
    std::memcpy(bootFile.data() + RUVO_BL_FILE_INFO_DATA_HW_ID_END, hardwareHigh__, 4);
    WordDwordHandler::setDWordValue(offset, bootFile.data() + RUVO_BL_FILE_INFO_DATA_FLASH_OFFSET, false);
    WordDwordHandler::setDWordValue(static_cast<uint32_t>(stored.size()),
                                    bootFile.data() + RUVO_BL_FILE_INFO_DATA_FLASH_SIZE, false);
    WordDwordHandler::setDWordValue(startAddress__, bootFile.data() + RUVO_BL_FILE_INFO_DATA_FLASH_START_ADDR, false);
    uint8_t encryption = enciphered__ ? RUVO_BOOT_FDATA_ENC_ID_VIGENERE : RUVO_BOOT_FDATA_ENC_ID_NONE;
    // An explicit id replaces only the byte in the block; whether the data is enciphered still
    // depends on `enciphered__`. A test can thus make the two disagree.
    if (encryptionId__ >= 0) {
        encryption = static_cast<uint8_t>(encryptionId__);
    }
    bootFile[RUVO_BL_FILE_INFO_DATA_ENCRYPTION_ID] = encryption;

    if (enciphered__ && !stored.empty()) {
        // The key seed is the block's data while its flash-data CRC is still zero.
        uint8_t seed[4];
        // The seed covers the whole data area, including sizes, address, version and encryption
        // id. A field changed after this point would no longer match the key used for the data.
        WordDwordHandler::setDWordValue(crypto.calcCRC32(bootFile.data(), RUVO_INFO_BLOCK_DATA_SIZE, nullptr), seed,
                                        false);
        uint8_t key[RUVO_BOOT_CRYPTO_KEY_LEN_BYTE];
        crypto.cryptExpandKey(seed, sizeof(seed), key, sizeof(key));
        // Enciphers in place; the length stays the same, so the flash size already written remains
        // right.
        crypto.cryptBlock(stored.data(), stored.data(), static_cast<uint32_t>(stored.size()), key, sizeof(key), true);
    }
    // This CRC covers the bytes as stored, enciphered or not, unlike the one appended above, which
    // covers the plain data. It is filled in last because the key seed needs the field at zero.
    WordDwordHandler::setDWordValue(crypto.calcCRC32(stored.data(), static_cast<uint32_t>(stored.size()), nullptr),
                                    bootFile.data() + RUVO_BL_FILE_INFO_DATA_FLASH_CRC32, false);

    std::vector<uint8_t> application(RUVO_INFO_BLOCK_DATA_SIZE, 0);
    WordDwordHandler::setWordValue(firmwareVersion__, application.data(), false);
    std::memcpy(application.data() + RUVO_BL_FILE_INFO_DATA_HW_ID_START, hardwareLow__, 4);
    std::memcpy(application.data() + RUVO_BL_FILE_INFO_DATA_HW_ID_END, hardwareHigh__, 4);
    WordDwordHandler::setDWordValue(startAddress__, application.data() + FW_INFO_DATA_APP_LINKER_START, false);

    std::vector<uint8_t> image;
    // A count of 0 leaves the block out, and a higher count repeats it with identical content.
    for (int i = 0; i < bootFileBlocks__; ++i) {
        std::vector<uint8_t> block = infoBlock__(RUVO_BL_INFO_BLOCK_ID_BOOTFILE, bootFileVersion__, bootFile);
        image.insert(image.end(), block.begin(), block.end());
    }
    for (int i = 0; i < applicationBlocks__; ++i) {
        std::vector<uint8_t> block = infoBlock__(RUVO_BL_INFO_BLOCK_ID_APPLIKATION,
                                                 RUVO_STATIC_FIRMWARE_FILE_INFO_VERSION, application);
        image.insert(image.end(), block.begin(), block.end());
    }
    image.insert(image.end(), stored.begin(), stored.end());
    return image;
}

int CFirmwareImageBuilder::write(const std::string& path) const
{
    std::vector<uint8_t> image = build();
    CBinFile file(path.c_str(), 0, 0);
    int result = file.createData(static_cast<uint32_t>(image.size()), 0);
    if (result == CBinFile::EC_OK && !image.empty()) {
        result = file.putData(0, image.data(), static_cast<uint32_t>(image.size()));
    }
    if (result == CBinFile::EC_OK) {
        // The image is empty only when both block counts are 0 and there is no stored data.
        // Nothing is put into the file object then, and the caller gets EC_NO_DATA instead of a
        // stored file.
        result = image.empty() ? CBinFile::EC_NO_DATA : file.storeFileData(CBinFile::FILE_FMT_BIN);
    }
    return result;
}

} // namespace simulation
} // namespace norvane
