/*
 * Keeps a firmware image in memory, loads it from a binary file and stores it as binary or as
 * Intel HEX text. The buffer comes from createData(), directly or through loadFileData(), and has
 * to be dropped before another can be made. After a load or a copy, parseForInfoData() searches
 * the image for blocks framed by two magic numbers and lists them with pointers into the buffer.
 * The info block methods work through that list, so it is valid only as long as the buffer.
 * Results and errors share the EC_ codes.
 */
#include "comm/protocols/application/bootloader/BinFile.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>

#include "tools/WordDwordHandler.h"
#include "tools/crc/CCrc16Calculator.h"

using norvane::tools::WordDwordHandler;

namespace {

// The calculator is built on the first call and then shared by all CBinFile objects; C++ makes
// that first construction thread-safe.
const norvane::common::crc::CCrc16Calculator& crc16()
{
    static const norvane::common::crc::CCrc16Calculator calculator;
    return calculator;
}

} // namespace

CBinFile::CBinFile(const char* fileName, uint32_t binFileAddrOffset, uint32_t hexFileBaseAddress)
    : m_fileName(fileName != nullptr ? fileName : ""),
      m_binFileAddrOffset(binFileAddrOffset),
      m_hexFileBaseAddress(hexFileBaseAddress),
      m_pBinBuffer(nullptr),
      m_BinBufferSize(0),
      m_DummyByte(0)
{
    // The magic numbers are kept as bytes, most significant first, so that the search can compare
    // them directly with the image whatever the byte order of the host.
    setDWordValue(DATA_INFO_BLOCK_MAGIC_START, m_infoMagicStartBytes, false);
    setDWordValue(DATA_INFO_BLOCK_MAGIC_STOP, m_infoMagicEndBytes, false);
}

CBinFile::CBinFile(const CBinFile& other)
    : m_fileName(other.m_fileName),
      m_binFileAddrOffset(other.m_binFileAddrOffset),
      m_hexFileBaseAddress(other.m_hexFileBaseAddress),
      m_pBinBuffer(nullptr),
      m_BinBufferSize(0),
      m_DummyByte(0)
{
    // The magic numbers come first: the copy looks for its blocks with them.
    std::memcpy(m_infoMagicStartBytes, other.m_infoMagicStartBytes, sizeof(m_infoMagicStartBytes));
    std::memcpy(m_infoMagicEndBytes, other.m_infoMagicEndBytes, sizeof(m_infoMagicEndBytes));
    // If the allocation fails, the copy simply holds no data; a constructor has no code to return.
    if (other.m_pBinBuffer != nullptr && createData(other.m_BinBufferSize, 0xFF) == EC_OK) {
        for (uint32_t i = 0; i < m_BinBufferSize; ++i) {
            m_pBinBuffer[i] = other.m_pBinBuffer[i];
        }
        // The list is rebuilt instead of copied, because the entries of the other object point
        // into its own buffer.
        parseForInfoData();
    }
}

CBinFile::~CBinFile()
{
    delete[] m_pBinBuffer;
}

int CBinFile::setFileName(const char* fileName)
{
    if (fileName == nullptr) {
        return EC_EPARAM;
    }
    m_fileName = fileName;
    return EC_OK;
}

int CBinFile::setFileName(const std::string& fileName)
{
    m_fileName = fileName;
    return EC_OK;
}

int CBinFile::getFileName(char* buf, uint32_t size) const
{
    if (buf == nullptr || size == 0) {
        return EC_EPARAM;
    }
    // Zeroing the whole buffer supplies the terminator for the memcpy below and leaves an empty
    // string when an error is returned.
    std::memset(buf, 0, size);
    if (m_fileName.empty()) {
        return EC_NO_DATA;
    }
    if (m_fileName.size() >= size - 1) {
        return EC_NO_SPACE;
    }
    std::memcpy(buf, m_fileName.c_str(), m_fileName.size());
    return EC_OK;
}

int CBinFile::getFileName(std::string& fileName) const
{
    fileName = m_fileName;
    return EC_OK;
}

int CBinFile::createData(uint32_t size, uint8_t fill)
{
    // Sizes above INT_MAX are refused, so getBinFileSize() can return the size as an int.
    if (static_cast<int32_t>(size) < 0) {
        return EC_EPARAM;
    }
    // An existing buffer is not replaced silently, since the info list may point into it;
    // dropData() has to come first.
    if (m_pBinBuffer != nullptr) {
        return EC_BUSY;
    }
    // The nothrow form turns a failed allocation into a return code instead of an exception.
    m_pBinBuffer = new (std::nothrow) uint8_t[size];
    if (m_pBinBuffer == nullptr) {
        return EC_NO_SPACE;
    }
    std::memset(m_pBinBuffer, fill, size);
    m_BinBufferSize = size;
    return EC_OK;
}

int CBinFile::dropData()
{
    if (m_pBinBuffer == nullptr) {
        return EC_NO_DATA;
    }
    delete[] m_pBinBuffer;
    m_pBinBuffer = nullptr;
    m_BinBufferSize = 0;
    // The entries point into the buffer just freed, so the list has to go with it.
    m_infoList.clear();
    return EC_OK;
}

int CBinFile::getBinFileSize() const
{
    if (!hasData__()) {
        return EC_NO_DATA;
    }
    return static_cast<int>(m_BinBufferSize);
}

uint8_t* CBinFile::getDirectBufferAccess()
{
    return hasData__() ? m_pBinBuffer : nullptr;
}

uint8_t& CBinFile::operator[](uint32_t index)
{
    if (m_pBinBuffer == nullptr || index >= m_BinBufferSize) {
        // A bad index yields a spare member instead of an error, so a write there leaves the image
        // untouched. Use putData() where the caller must learn of the mistake.
        return m_DummyByte;
    }
    return m_pBinBuffer[index];
}

// Overwrites bytes inside the existing buffer and never enlarges it. The info list is not rebuilt,
// so a block written this way is not listed until parseForInfoData() runs again.
int CBinFile::putData(uint32_t offset, const uint8_t* data, uint32_t len)
{
    if (data == nullptr || len == 0 || static_cast<int32_t>(offset) < 0 || static_cast<int32_t>(len) < 0) {
        return EC_EPARAM;
    }
    if (m_pBinBuffer == nullptr) {
        return EC_NO_SPACE;
    }
    // The end may coincide with the end of the buffer: in 16 bytes, offset 12 takes 4 bytes but
    // not 5.
    if (static_cast<uint64_t>(offset) + len > m_BinBufferSize) {
        return EC_EPARAM;
    }
    std::memcpy(m_pBinBuffer + offset, data, len);
    return EC_OK;
}

int CBinFile::getData(uint32_t offset, uint8_t* buf, uint32_t len) const
{
    if (buf == nullptr || len == 0 || static_cast<int32_t>(offset) < 0 || static_cast<int32_t>(len) < 0) {
        return EC_EPARAM;
    }
    if (m_pBinBuffer == nullptr) {
        return EC_NO_DATA;
    }
    if (static_cast<uint64_t>(offset) + len > m_BinBufferSize) {
        return EC_EPARAM;
    }
    std::memcpy(buf, m_pBinBuffer + offset, len);
    return EC_OK;
}

void CBinFile::setBinFileAddressOffset(uint32_t offset)
{
    m_binFileAddrOffset = offset;
}

uint32_t CBinFile::getBinFileAddressOffset() const
{
    return m_binFileAddrOffset;
}

void CBinFile::setHexFileBaseAddress(uint32_t address)
{
    m_hexFileBaseAddress = address;
}

uint32_t CBinFile::getHexFileBaseAddress() const
{
    return m_hexFileBaseAddress;
}

uint16_t CBinFile::getWordValue(const uint8_t* p, bool littleEndian)
{
    return WordDwordHandler::getWordValue(p, littleEndian);
}

uint32_t CBinFile::getDWordValue(const uint8_t* p, bool littleEndian)
{
    return WordDwordHandler::getDWordValue(p, littleEndian);
}

void CBinFile::setWordValue(uint16_t value, uint8_t* p, bool littleEndian)
{
    WordDwordHandler::setWordValue(value, p, littleEndian);
}

void CBinFile::setDWordValue(uint32_t value, uint8_t* p, bool littleEndian)
{
    WordDwordHandler::setDWordValue(value, p, littleEndian);
}

int CBinFile::loadFileData()
{
    if (m_pBinBuffer != nullptr) {
        return EC_BUSY;
    }
    if (m_fileName.empty()) {
        return EC_NO_FILENAME;
    }
    // The image is only read; it may well lie on a read-only medium.
    m_binFile.open(m_fileName, std::ios::in | std::ios::binary);
    if (!m_binFile.is_open()) {
        return EC_FILE_ERROR;
    }
    // The length is found by seeking to the end; the position must return to the start before the
    // read.
    m_binFile.seekg(0, std::ios::end);
    std::streamoff length = m_binFile.tellg();
    m_binFile.seekg(0, std::ios::beg);
    if (length < 0 || !m_binFile.good()) {
        m_binFile.close();
        return EC_FILE_ERROR;
    }
    // The range is tested before the cast, which would turn a length of 4294967296 into 0.
    if (length > INT_MAX || createData(static_cast<uint32_t>(length), 0) != EC_OK) {
        m_binFile.close();
        return EC_NO_SPACE;
    }
    if (length > 0) {
        m_binFile.read(reinterpret_cast<char*>(m_pBinBuffer), length);
    }
    bool readFailed = !m_binFile.good();
    m_binFile.close();
    if (readFailed) {
        // A short read also sets the fail state, so a partly filled image is dropped and the
        // object can load again.
        dropData();
        return EC_FILE_ERROR;
    }
    parseForInfoData();
    return EC_OK;
}

int CBinFile::storeFileData(uint32_t format)
{
    if (!hasData__()) {
        return EC_NO_DATA;
    }
    if (m_fileName.empty()) {
        return EC_NO_FILENAME;
    }
    switch (format) {
    case FILE_FMT_BIN:
        return storeBinFile();
    case FILE_FMT_HEX:
        return storeHexFile(m_hexFileBaseAddress);
    default:
        return EC_EPARAM;
    }
}

int CBinFile::storeBinFile()
{
    // The trunc flag empties an existing file, so no tail of a longer earlier image remains.
    m_binFile.open(m_fileName, std::ios::in | std::ios::out | std::ios::binary | std::ios::trunc);
    if (!m_binFile.is_open()) {
        return EC_FILE_ERROR;
    }
    if (m_BinBufferSize > 0) {
        m_binFile.write(reinterpret_cast<const char*>(m_pBinBuffer), m_BinBufferSize);
    }
    bool failed = !m_binFile.good();
    m_binFile.close();
    return failed ? EC_FILE_ERROR : EC_OK;
}

// Writes the image as Intel HEX. A data record holds only the low 16 address bits, so an extended
// address record goes ahead whenever the upper 16 bits change. With base address 0x08000000 the
// first record announces 0x0800.
int CBinFile::storeHexFile(uint32_t baseAddress)
{
    m_binFile.open(m_fileName, std::ios::out | std::ios::trunc);
    if (!m_binFile.is_open()) {
        return EC_ERROR;
    }
    int result = EC_OK;
    uint32_t index = 0;
    // Readers of the format assume upper address bits of 0 until told otherwise, so an image
    // starting below 0x10000 needs no extended record at first.
    uint32_t lastExtendedAddress = 0;
    while (index < m_BinBufferSize && result == EC_OK) {
        uint32_t address = index + baseAddress;
        uint32_t upper = address >> 16;
        if (upper != lastExtendedAddress) {
            uint8_t upperBytes[2];
            setWordValue(static_cast<uint16_t>(upper), upperBytes, false);
            m_binFile << generateHexLine(HEX_FILE_REC_TYPE_EXT_LINEAR, 0, upperBytes, sizeof(upperBytes));
            lastExtendedAddress = upper;
            if (!m_binFile.good()) {
                result = EC_FILE_ERROR;
                break;
            }
        }
        uint32_t start = index;
        uint32_t count = 0;
        // A line also ends at a 64 KiB border: starting at 0x1FFFE it takes two bytes, and the
        // next round announces the upper half 2 before going on.
        do {
            ++count;
            ++index;
        } while (index < m_BinBufferSize && count <= HEX_FILE_MAX_DATA_LINE_LEN &&
                 ((index + baseAddress) >> 16) == upper);
        m_binFile << generateHexLine(HEX_FILE_REC_TYPE_DATA, static_cast<uint16_t>(address & 0xFFFF),
                                     m_pBinBuffer + start, count);
        if (!m_binFile.good()) {
            result = EC_FILE_ERROR;
        }
    }
    // The stream refuses output while its error state is set. Clearing it lets the end record be
    // tried even after a failed write; result still keeps the earlier error.
    m_binFile.clear();
    m_binFile << generateHexLine(HEX_FILE_REC_TYPE_EOF, 0, nullptr, 0);
    if (!m_binFile.good()) {
        result = EC_FILE_ERROR;
    }
    m_binFile.close();
    return result;
}

// Builds one record: colon, byte count, offset, type, data and checksum, all as capital
// hexadecimal digits. The count field is a single byte, so len must not exceed 255.
std::string CBinFile::generateHexLine(uint8_t recordType, uint16_t offset, const uint8_t* data, uint32_t len)
{
    uint8_t count = static_cast<uint8_t>(len);
    char field[16];
    std::snprintf(field, sizeof(field), ":%02X%04X%02X", count, offset, recordType);
    std::string line = field;
    unsigned int sum = count + (offset >> 8) + (offset & 0xFF) + recordType;
    for (uint32_t i = 0; i < count && data != nullptr; ++i) {
        std::snprintf(field, sizeof(field), "%02X", data[i]);
        line += field;
        sum += data[i];
    }
    // The checksum brings the sum of all record bytes to 0 modulo 256. A sum of 1 gives FF; for a
    // sum of 0x100 the outer mask turns 0x100 into 00, keeping the field at two digits.
    std::snprintf(field, sizeof(field), "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
    line += field;
    return line;
}

void CBinFile::parseForInfoData()
{
    m_infoList.clear();
    if (m_pBinBuffer == nullptr) {
        return;
    }
    uint32_t position = 0;
    // The loop stops where a whole block no longer fits, so the reads below stay inside the
    // buffer. The 64-bit sum cannot wrap.
    while (static_cast<uint64_t>(position) + BINFILE_INFO_BLOCK_SIZE_BYTE <= m_BinBufferSize) {
        uint8_t* block = m_pBinBuffer + position;
        // Both magic numbers must match, so a chance occurrence of the start bytes alone is not
        // listed. The CRC plays no part here; checkInfoBlockCRC() tests it on request.
        if (std::memcmp(block, m_infoMagicStartBytes, sizeof(m_infoMagicStartBytes)) == 0 &&
            std::memcmp(block + RUVO_INFO_BLOCK_OFFSET_MAGIC_STOP, m_infoMagicEndBytes, sizeof(m_infoMagicEndBytes)) ==
                0) {
            infoData_t info;
            info.infoOffset = position;
            info.infoID = block[RUVO_INFO_BLOCK_OFFSET_ID];
            info.version = block[RUVO_INFO_BLOCK_OFFSET_VERSION];
            info.pData = block + RUVO_INFO_BLOCK_OFFSET_DATA;
            info.dataSize = RUVO_INFO_BLOCK_DATA_SIZE;
            info.pInfoCRC16 = block + RUVO_INFO_BLOCK_OFFSET_CRC;
            m_infoList.push_back(info);
            // The search resumes right after the start magic, not after the block, so a block
            // beginning inside another one is found too.
            position += sizeof(m_infoMagicStartBytes);
        } else {
            ++position;
        }
    }
}

// An empty image has a buffer but no bytes. It counts as no data here, while createData() still
// answers EC_BUSY until dropData() is called.
bool CBinFile::hasData__() const
{
    return m_pBinBuffer != nullptr && m_BinBufferSize > 0;
}

// Common entry check of the info block methods. On null, result holds the code to hand on. Indexes
// start at 0 and follow the order of the blocks in the image.
const CBinFile::infoData_t* CBinFile::findInfoBlock__(uint8_t idx, int& result) const
{
    if (!hasData__()) {
        result = EC_NO_DATA;
        return nullptr;
    }
    if (idx >= m_infoList.size()) {
        result = EC_EPARAM;
        return nullptr;
    }
    auto it = m_infoList.begin();
    std::advance(it, idx);
    result = EC_OK;
    return &*it;
}

uint16_t CBinFile::infoBlockCRC__(const infoData_t& block) const
{
    // The entry stores no block start, so the address of the ID field is worked out backwards from
    // the data pointer. The sum runs from there up to the CRC field, which is left out.
    const uint8_t* start = block.pData - (RUVO_INFO_BLOCK_OFFSET_DATA - RUVO_INFO_BLOCK_OFFSET_ID);
    return calcCRC16(start, RUVO_INFO_BLOCK_OFFSET_CRC - RUVO_INFO_BLOCK_OFFSET_ID, nullptr);
}

int CBinFile::getInfoBlockListElementCount() const
{
    if (!hasData__()) {
        return EC_NO_DATA;
    }
    return static_cast<int>(m_infoList.size());
}

int CBinFile::getInfoBlockDataSize(uint8_t idx) const
{
    int result;
    const infoData_t* block = findInfoBlock__(idx, result);
    return block != nullptr ? static_cast<int>(block->dataSize) : result;
}

int CBinFile::getInfoBlockOffset(uint8_t idx) const
{
    int result;
    const infoData_t* block = findInfoBlock__(idx, result);
    return block != nullptr ? static_cast<int>(block->infoOffset) : result;
}

int CBinFile::getInfoBlockID(uint8_t idx) const
{
    int result;
    const infoData_t* block = findInfoBlock__(idx, result);
    return block != nullptr ? block->infoID : result;
}

int CBinFile::getInfoBlockVersion(uint8_t idx) const
{
    int result;
    const infoData_t* block = findInfoBlock__(idx, result);
    return block != nullptr ? block->version : result;
}

int CBinFile::getInfoBlockData(uint8_t idx, uint8_t* buf, uint32_t size) const
{
    int result;
    const infoData_t* block = findInfoBlock__(idx, result);
    if (block == nullptr) {
        return result;
    }
    if (buf == nullptr || size == 0) {
        return EC_EPARAM;
    }
    // The buffer must hold the full data area, since the entry does not record how many of its
    // bytes are in use.
    if (size < block->dataSize) {
        return EC_NO_SPACE;
    }
    std::memcpy(buf, block->pData, block->dataSize);
    return EC_OK;
}

int CBinFile::setInfoBlockData(uint8_t idx, const uint8_t* buf, uint32_t len)
{
    int result;
    const infoData_t* block = findInfoBlock__(idx, result);
    if (block == nullptr) {
        return result;
    }
    if (buf == nullptr || len == 0) {
        return EC_EPARAM;
    }
    if (len > block->dataSize) {
        return EC_NO_SPACE;
    }
    // This writes straight into the image. A shorter buf leaves the remaining data bytes as they
    // were, and the stored CRC stays old until calcAndSetInfoBlockCRC() is called.
    std::memcpy(block->pData, buf, len);
    return EC_OK;
}

int CBinFile::getInfoBlockDataByte(uint8_t idx, uint32_t pos, uint8_t* out) const
{
    int result;
    const infoData_t* block = findInfoBlock__(idx, result);
    if (block == nullptr) {
        return result;
    }
    if (out == nullptr || pos >= block->dataSize) {
        return EC_EPARAM;
    }
    *out = block->pData[pos];
    return EC_OK;
}

int CBinFile::setInfoBlockDataByte(uint8_t idx, uint32_t pos, uint8_t value)
{
    int result;
    const infoData_t* block = findInfoBlock__(idx, result);
    if (block == nullptr) {
        return result;
    }
    if (pos >= block->dataSize) {
        return EC_EPARAM;
    }
    // The CRC is not renewed here, so several bytes can be changed before a single
    // calcAndSetInfoBlockCRC().
    block->pData[pos] = value;
    return EC_OK;
}

int CBinFile::calcAndSetInfoBlockCRC(uint8_t idx)
{
    int result;
    const infoData_t* block = findInfoBlock__(idx, result);
    if (block == nullptr) {
        return result;
    }
    setWordValue(infoBlockCRC__(*block), block->pInfoCRC16, false);
    return EC_OK;
}

int CBinFile::checkInfoBlockCRC(uint8_t idx) const
{
    int result;
    const infoData_t* block = findInfoBlock__(idx, result);
    if (block == nullptr) {
        return result;
    }
    // The stored CRC is read most significant byte first, as calcAndSetInfoBlockCRC() and
    // createInfoBlockInBuffer() write it.
    return getWordValue(block->pInfoCRC16, false) == infoBlockCRC__(*block) ? EC_OK : EC_ERROR;
}

// Builds a block in the caller's buffer, not in the image, using the current magic numbers;
// putData() can then place it. dataLen may be smaller than the data area but not larger.
int CBinFile::createInfoBlockInBuffer(uint8_t* buf, uint32_t bufLen, const uint8_t* data, uint32_t dataLen,
                                      uint8_t id, uint8_t version)
{
    if (buf == nullptr || data == nullptr || bufLen == 0 || dataLen == 0 || dataLen > RUVO_INFO_BLOCK_DATA_SIZE) {
        return EC_EPARAM;
    }
    if (bufLen < BINFILE_INFO_BLOCK_SIZE_BYTE) {
        return EC_NO_SPACE;
    }
    std::memcpy(buf, m_infoMagicStartBytes, sizeof(m_infoMagicStartBytes));
    buf[RUVO_INFO_BLOCK_OFFSET_ID] = id;
    buf[RUVO_INFO_BLOCK_OFFSET_VERSION] = version;
    std::memcpy(buf + RUVO_INFO_BLOCK_OFFSET_DATA, data, dataLen);
    // The CRC covers the ID, the version and the data area, so it is computed after these have
    // been written.
    uint16_t crc = calcCRC16(buf + RUVO_INFO_BLOCK_OFFSET_ID, RUVO_INFO_BLOCK_OFFSET_CRC - RUVO_INFO_BLOCK_OFFSET_ID,
                             nullptr);
    setWordValue(crc, buf + RUVO_INFO_BLOCK_OFFSET_CRC, false);
    std::memcpy(buf + RUVO_INFO_BLOCK_OFFSET_MAGIC_STOP, m_infoMagicEndBytes, sizeof(m_infoMagicEndBytes));
    return EC_OK;
}

uint16_t CBinFile::calcCRC16(const uint8_t* data, uint32_t len, uint16_t* crc) const
{
    return crc16().calculate(data, len, crc);
}

int CBinFile::setInfoBlockMagicStart(uint32_t magic)
{
    // The info list was found with the present magic number, so it may change only while no image
    // is held. Set it before loadFileData().
    if (m_pBinBuffer != nullptr) {
        return EC_BUSY;
    }
    setDWordValue(magic, m_infoMagicStartBytes, false);
    return EC_OK;
}

int CBinFile::setInfoBlockMagicStop(uint32_t magic)
{
    if (m_pBinBuffer != nullptr) {
        return EC_BUSY;
    }
    setDWordValue(magic, m_infoMagicEndBytes, false);
    return EC_OK;
}

uint32_t CBinFile::getInfoBlockMagicStart() const
{
    return getDWordValue(m_infoMagicStartBytes, false);
}

uint32_t CBinFile::getInfoBlockMagicStop() const
{
    return getDWordValue(m_infoMagicEndBytes, false);
}

// Converts one hexadecimal digit of either case: B gives 11. Other characters give 0, the same as
// the digit 0, so callers have to check the input themselves.
uint8_t CBinFile::ASCIItoHEX(uint8_t c)
{
    if (c >= '0' && c <= '9') {
        return static_cast<uint8_t>(c - '0');
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<uint8_t>(c - 'A' + 10);
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<uint8_t>(c - 'a' + 10);
    }
    return 0;
}
