/*
 * Keeps an image as one block of memory and gives access to it by offset, by raw pointer or
 * through a numbered list of info blocks. Failures come back as negative ints, so a result must be
 * tested before it is used as a size or count. The raw pointers it hands out and keeps in its
 * block list depend on the buffer staying where it is. CRuvoBL uses three such objects: the loaded
 * boot file, the application area to be flashed and a single page.
 */
#ifndef NORVANE_COMM_PROTOCOLS_APPLICATION_BOOTLOADER_BINFILE_H
#define NORVANE_COMM_PROTOCOLS_APPLICATION_BOOTLOADER_BINFILE_H

#include <cstdint>
#include <fstream>
#include <list>
#include <string>

#include "comm/protocols/application/bootloader/RuvoBootloaderDefs.h"

#define BINFILE_INFO_BLOCK_SIZE_BYTE RUVO_BOOTLOADER_INFO_BLOCK_SIZE

// One image file (or any byte buffer) held wholly in memory: finds and checks
// its info blocks, reads and changes their contents, and writes the buffer as
// a raw binary or an Intel HEX file. Results are ERROR_CODES; nothing is logged.
class CBinFile {
public:
    enum ERROR_CODES {
        EC_OK = 0,
        EC_ERROR = -1,
        EC_BUSY = -2,
        EC_EPARAM = -3,
        EC_NO_DATA = -4,
        EC_NO_SPACE = -5,
        EC_NO_FILENAME = -6,
        EC_FILE_ERROR = -9,
        EC_END = -10
    };

    enum FILE_FORMAT { FILE_FMT_BIN = 0, FILE_FMT_HEX = 1 };

    // A HEX record has room for 16 offset bits, so higher addresses need a type 2 or type 4 record
    // first. With type 4, address 0x00412000 is split into an upper half 0x0041 and the data
    // offset 0x2000.
    enum HEX_FILE_PARAMS {
        HEX_FILE_MAX_DATA_LINE_LEN = 20,
        HEX_FILE_REC_TYPE_DATA = 0,
        HEX_FILE_REC_TYPE_EOF = 1,
        HEX_FILE_REC_TYPE_EXT_SEG = 2,
        HEX_FILE_REC_TYPE_EXT_LINEAR = 4
    };

    enum BINFILE_CRC16_VALUES { BINFILE_CRC16_INIT_VALUE = 0xFFFF, BINFILE_CRC16_XOR_VALUE = 0xFFFF };

    // One info block found in the buffer; the pointers point into the buffer.
    typedef struct INFO_DATA_BLOCK {
        uint32_t infoOffset;
        uint8_t infoID;
        uint8_t version;
        // Refers to memory the block does not own: once the buffer is freed or replaced, this
        // pointer and pInfoCRC16 dangle.
        uint8_t* pData;
        uint32_t dataSize;
        uint8_t* pInfoCRC16;
    } infoData_t;

    CBinFile(const char* fileName, uint32_t binFileAddrOffset, uint32_t hexFileBaseAddress);
    CBinFile(const CBinFile& other);
    // A memberwise assignment would leave two objects holding the same m_pBinBuffer, and
    // std::fstream cannot be copied.
    CBinFile& operator=(const CBinFile&) = delete;
    ~CBinFile();

    int setFileName(const char* fileName);
    int setFileName(const std::string& fileName);
    int getFileName(char* buf, uint32_t size) const;
    int getFileName(std::string& fileName) const;

    int createData(uint32_t size, uint8_t fill);
    int dropData();
    int getBinFileSize() const;
    // Fetch the pointer again after the buffer is created anew; CRuvoBL::prepareData__ clears its
    // saved copies before it does so.
    uint8_t* getDirectBufferAccess();
    uint8_t& operator[](uint32_t index);
    int putData(uint32_t offset, const uint8_t* data, uint32_t len);
    int getData(uint32_t offset, uint8_t* buf, uint32_t len) const;

    void setBinFileAddressOffset(uint32_t offset);
    uint32_t getBinFileAddressOffset() const;
    void setHexFileBaseAddress(uint32_t address);
    uint32_t getHexFileBaseAddress() const;

    static uint16_t getWordValue(const uint8_t* p, bool littleEndian);
    static uint32_t getDWordValue(const uint8_t* p, bool littleEndian);
    static void setWordValue(uint16_t value, uint8_t* p, bool littleEndian);
    static void setDWordValue(uint32_t value, uint8_t* p, bool littleEndian);

    int loadFileData();
    int storeFileData(uint32_t format);
    int storeBinFile();
    int storeHexFile(uint32_t baseAddress);

    int getInfoBlockListElementCount() const;
    // An 8-bit index reaches blocks 0 to 255, while the element count is an int. Callers must
    // bound their loop before narrowing, since 256 would wrap to block 0.
    int getInfoBlockDataSize(uint8_t idx) const;
    int getInfoBlockOffset(uint8_t idx) const;
    int getInfoBlockID(uint8_t idx) const;
    int getInfoBlockVersion(uint8_t idx) const;
    int getInfoBlockData(uint8_t idx, uint8_t* buf, uint32_t size) const;
    int setInfoBlockData(uint8_t idx, const uint8_t* buf, uint32_t len);
    int getInfoBlockDataByte(uint8_t idx, uint32_t pos, uint8_t* out) const;
    int setInfoBlockDataByte(uint8_t idx, uint32_t pos, uint8_t value);
    int calcAndSetInfoBlockCRC(uint8_t idx);
    int checkInfoBlockCRC(uint8_t idx) const;
    int createInfoBlockInBuffer(uint8_t* buf, uint32_t bufLen, const uint8_t* data, uint32_t dataLen, uint8_t id,
                                uint8_t version);
    uint16_t calcCRC16(const uint8_t* data, uint32_t len, uint16_t* crc) const;

    int setInfoBlockMagicStart(uint32_t magic);
    int setInfoBlockMagicStop(uint32_t magic);
    uint32_t getInfoBlockMagicStart() const;
    uint32_t getInfoBlockMagicStop() const;

    static uint8_t ASCIItoHEX(uint8_t c);

    // One Intel HEX record: ':', count, 16-bit offset, type, data, checksum, LF.
    static std::string generateHexLine(uint8_t recordType, uint16_t offset, const uint8_t* data, uint32_t len);

private:
    void parseForInfoData();
    // The block at `idx`, or null; `result` tells why there is none.
    const infoData_t* findInfoBlock__(uint8_t idx, int& result) const;
    uint16_t infoBlockCRC__(const infoData_t& block) const;
    bool hasData__() const;

    std::string m_fileName;
    std::fstream m_binFile;
    uint32_t m_binFileAddrOffset;
    uint32_t m_hexFileBaseAddress;
    uint8_t* m_pBinBuffer;
    uint32_t m_BinBufferSize;
    uint8_t m_DummyByte;
    std::list<infoData_t> m_infoList;
    uint8_t m_infoMagicStartBytes[4];
    uint8_t m_infoMagicEndBytes[4];
};

#endif
