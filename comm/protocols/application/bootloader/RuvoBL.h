/*
 * Drives a firmware update by exchanging messages made of a fixed header and an optional payload.
 * A request is built by one of the `sendBL` methods, copied into `m_blDataOut` and then handed to
 * the caller as a structure or as bytes; incoming messages take the opposite path and are copied
 * into `m_blDataIn`. Both queues hold raw pointers to heap messages, so ownership moves with each
 * message that is taken out. Page writes and key expansion rely on the CRC table, so
 * `initCRC32LUT` has to run before either of them.
 */
#ifndef NORVANE_COMM_PROTOCOLS_APPLICATION_BOOTLOADER_RUVOBL_H
#define NORVANE_COMM_PROTOCOLS_APPLICATION_BOOTLOADER_RUVOBL_H

#include <cstdint>
#include <deque>
#include <string>

#include "comm/protocols/application/bootloader/BinFile.h"
#include "comm/protocols/application/bootloader/RuvoBootloaderDefs.h"

#define RUVOBL_DEFAULT_TIMEOUT_MS 3000
#define RUVOBL_WAIT_SENDPAGE_REPLY_TO_MS 250
#define RUVOBL_STATUS_REQ_INTERVALL_MS 250
#define RUVOBL_MAX_STATUS_REQ_CNT 24
#define RUVOBL_MAX_DEBUG_QUEUE_SIZE 200
#define RUVOBL_SAVE_STATE true
#define RUVOBL_PURGE_STATE false

// Bit-reversed form of the CRC-32 polynomial 0x04C11DB7. It fits the right-shifting loops in
// `initCRC32LUT` and `calcCRC32`; the unreversed form would need left shifts.
#define RUVOBL_CRC32_POLYNOM 0xEDB88320u
// Register value before the first byte. Callers that keep their own register for `calcCRC32` have
// to start it with this value.
#define RUVOBL_CRC32_INIT_VALUE 0xFFFFFFFFu
// Applied to the returned value only, not to the stored register. Empty input therefore gives
// 0xFFFFFFFF ^ 0xFFFFFFFF = 0.
#define RUVOBL_CRC32_XOR_VALUE 0xFFFFFFFFu

// Runs one firmware update of one device from one image file. It has no bus
// and no clock of its own: the caller hands it the device's replies
// (`dataInput`) and the elapsed time (`timerTask`), steps it (`processTask`)
// and sends what it queues (`getOutputDataBinBuf`) inside binary service
// messages. Progress reaches 100 when the update has ended; `isInEndedState`
// tells success (1) from failure (2).
class CRuvoBL {
public:
    // States of the update on the host side. They are separate from the device's own RUVO_BOOT_ST_
    // values, which are the ones `getBootloaderStateToNumber` turns into text.
    enum RUVO_BOOTLOADER_TOOL_STATES {
        RUVO_BL_TOOL_ST_IDLE = 0,
        RUVO_BL_TOOL_ST_START = 1,
        RUVO_BL_TOOL_ST_LOAD_FILE = 2,
        RUVO_BL_TOOL_ST_CHECK_FILE = 3,
        RUVO_BL_TOOL_ST_CHK_BL_MODE = 4,
        RUVO_BL_TOOL_ST_START_BL_MODE = 5,
        RUVO_BL_TOOL_ST_WAIT_BL_MODE = 6,
        RUVO_BL_TOOL_ST_GET_ID_DATA = 7,
        RUVO_BL_TOOL_ST_CHK_ID_DATA = 8,
        RUVO_BL_TOOL_ST_CHK_COMPAT = 9,
        RUVO_BL_TOOL_ST_PREPARE_DATA = 10,
        RUVO_BL_TOOL_ST_SET_MODE_TO_BL = 11,
        RUVO_BL_TOOL_ST_ERASE_APP = 12,
        RUVO_BL_TOOL_ST_APP_BLANK_CHECK = 13,
        RUVO_BL_TOOL_ST_SET_MODE_TO_APP = 14,
        RUVO_BL_TOOL_ST_CHECK_APP = 15,
        RUVO_BL_TOOL_ST_PREPARE_PAGE = 16,
        RUVO_BL_TOOL_ST_SEND_PAGE = 17,
        RUVO_BL_TOOL_ST_POLL_STATUS = 18,
        RUVO_BL_TOOL_ST_FINISH = 19,
        RUVO_BL_TOOL_ST_DONE = 20,
        RUVO_BL_TOOL_ST_ERROR = 21
    };

    // Bit masks rather than consecutive numbers. The underlying type is fixed to uint32_t because
    // the ALL value uses bit 31, which a signed 32-bit type cannot hold.
    enum RUVO_BOOTLOADER_TOOL_DEBUG_LEVEL : uint32_t {
        RUVO_BL_TOOL_DBG_NONE = 0,
        RUVO_BL_TOOL_DBG_STATES = 0x1,
        RUVO_BL_TOOL_DBG_ID_CHK = 0x2,
        RUVO_BL_TOOL_DBG_BL_FILE = 0x4,
        RUVO_BL_TOOL_DBG_CHK_BL_MODE = 0x8,
        RUVO_BL_TOOL_DBG_BL_ID = 0x10,
        RUVO_BL_TOOL_DBG_COMPAT = 0x20,
        RUVO_BL_TOOL_DBG_PREP_DATA = 0x40,
        RUVO_BL_TOOL_DBG_SET_BL_MODE = 0x80,
        RUVO_BL_TOOL_DBG_ERASE_APP = 0x100,
        RUVO_BL_TOOL_DBG_BLANK_CHECK = 0x200,
        RUVO_BL_TOOL_DBG_PREPARE_PAGE = 0x400,
        RUVO_BL_TOOL_DBG_SEND_PAGES = 0x800,
        RUVO_BL_TOOL_DBG_STATUS = 0x1000,
        RUVO_BL_TOOL_DBG_CHECK_APP = 0x2000,
        RUVO_BL_TOOL_DBG_IDLE_ID = 0x1000,
        RUVO_BL_TOOL_DBG_SYS_INTERNAL = 0x8000,
        RUVO_BL_TOOL_DBG_ALL = 0xFFFFFFFF
    };

    // What the device's identity data says about its flash.
    typedef struct BL_CONTROLLER_INFOS {
        uint32_t flashSize;
        uint32_t lockRegionSize;
        uint16_t pageSize;
        int32_t flashSizeIDReg;
    } blControllerInfos_t;

    // Numbers taken from the image's BOOTFILE block.
    typedef struct BL_BLFILE_INFOS {
        uint32_t flashDataOffset;
        uint32_t flashDataSize;
        uint32_t flashDataCRC;
        uint32_t altFlashDataCRC;
        uint32_t flashDataStartAddr;
        uint32_t keyCRC;
        uint8_t keyBuffer[RUVO_BOOT_CRYPTO_KEY_LEN_BYTE];
    } blFileInfos_t;

    CRuvoBL(std::string fileName, uint8_t i2cAddr);
    // Copying is ruled out because the message queues own their entries by raw pointer; two
    // objects sharing them would free the same messages twice.
    CRuvoBL(const CRuvoBL&) = delete;
    CRuvoBL& operator=(const CRuvoBL&) = delete;
    ~CRuvoBL();

    bool startBootloading();
    bool abortBootloading();
    bool isInIdleState() const;
    uint32_t isInEndedState() const;
    bool resetEndedStateToIdle();
    int8_t getProgressStatePC() const;

    void timerTask(uint32_t elapsedMS);
    // Stores a deep copy, so the caller keeps ownership of `msg` and its payload and may release
    // them right after the call.
    bool dataInput(const RUVO_BOOTLOADER_MESSAGE& msg);
    // `buf` has to hold exactly one whole message, because everything after the header is taken as
    // payload. Returns false if it is shorter than a header.
    bool dataInput(const uint8_t* buf, uint32_t size);
    void processTask();
    // Returns null when nothing is queued. Otherwise the caller owns the message and releases it
    // with `freeRuvoBLMsg`.
    RUVO_BOOTLOADER_MESSAGE* getOutputDataMsg();
    // On true the caller owns `*ppBuf` and releases it with `freeRuvoBinBuffer`. Call it until it
    // returns false to empty the queue.
    bool getOutputDataBinBuf(uint8_t** ppBuf, uint32_t& size);
    uint32_t getDebugQueueFillCount() const;
    bool getDebugString(std::string& out);

    bool setFileName(const char* fileName);
    bool setFileName(const std::string& fileName);
    bool getFileName(std::string& fileName) const;
    bool getFileName(char* buf, uint32_t size) const;
    bool setI2cAddress(uint8_t addr);
    uint8_t getI2cAddress() const;

    // Bootloader messages and their byte form.
    static bool getBinBufferFromBLMsg(const RUVO_BOOTLOADER_MESSAGE& msg, uint8_t** ppBuf, uint32_t& size);
    static RUVO_BOOTLOADER_MESSAGE* getBLMsgFromBinBuffer(const uint8_t* buf, uint32_t size);
    // Accepts null. The payload is freed along with the message, so do not pass a message whose
    // payload is borrowed, such as the one `sendBLWritePage` builds on its stack.
    static void freeRuvoBLMsg(RUVO_BOOTLOADER_MESSAGE* msg);
    static void freeRuvoBinBuffer(uint8_t* buf);
    // Appends a deep copy to the output queue; `msg` and its payload stay with the caller.
    bool queueBLMsg(const RUVO_BOOTLOADER_MESSAGE& msg);
    bool getBLInfoFromBLMsg(const RUVO_BOOTLOADER_MESSAGE& msg, ruvoBLInfo_t& info);

    // Requests; each queues one message and returns whether it was queued.
    bool sendBLIDRequest();
    bool sendBLStatusRequest();
    // Accepts 1 to 127 and returns false for other values without queueing anything.
    bool sendBLSetI2CAddr(uint8_t addr);
    bool sendBLSetBLMode(bool appMode);
    bool sendBLEraseAppRequest();
    bool sendBLBlankCheckRequest();
    // `data` is only read during the call. Returns false without queueing when it is null or `len`
    // is 0.
    bool sendBLWritePage(uint32_t addr, const uint8_t* data, uint32_t len);
    bool sendBLCheckAppRequest();
    bool sendBLResetRequest();

    static void getBootloaderStateToNumber(uint8_t state, std::string& text);
    static void getBootloaderErrorToNumber(uint8_t error, std::string& text);

    // The helpers down to `setDWordValue` do not check `p`: it must point to 2 bytes for a word
    // and 4 for a double word.
    static uint16_t getWordValue(const uint8_t* p, bool littleEndian);
    static uint32_t getDWordValue(const uint8_t* p, bool littleEndian);
    static void setWordValue(uint16_t value, uint8_t* p, bool littleEndian);
    static void setDWordValue(uint32_t value, uint8_t* p, bool littleEndian);

    // CRC-32 (ISO-HDLC, as zlib): starts from `*crc` when given, leaves the
    // register there, and returns the register's complement.
    void initCRC32LUT();
    // For data in pieces, pass the same register variable with each piece; the value returned for
    // the last one covers them all. Do not feed the returned value back in, since it is
    // complemented and the register is not.
    uint32_t calcCRC32(const uint8_t* data, uint32_t len, uint32_t* crc) const;

    // Flash-data cipher: a key expanded from a seed by chained CRC-32s, added
    // to (enciphering) or subtracted from (deciphering) the data byte by byte.
    bool cryptExpandKey(const uint8_t* inKey, uint32_t inLen, uint8_t* outKey, uint32_t outLen) const;
    // `crypt` is the enciphered side and `clear` the plain side in both directions; `encrypt`
    // decides which of the two is written.
    bool cryptBlock(uint8_t* crypt, uint8_t* clear, uint32_t len, const uint8_t* key, uint32_t keyLen,
                    bool encrypt) const;

private:
    void setBLState(uint32_t newState, bool save);
    void setLastBLState(bool save);

    void clearStateCounters__();
    // The format attribute counts the hidden `this` as argument 1, so `format` is 3 and the
    // variable arguments start at 4. Changing the parameters means changing these numbers.
    void debugText__(uint32_t mask, const char* format, ...) __attribute__((format(printf, 3, 4)));
    bool queueRequest__(uint8_t code, const uint8_t* param, uint32_t paramLen);
    // `code` is the plain command without the reply flag. A null `msg` counts as no reply, so
    // callers need no null test of their own.
    static bool isReplyTo__(const RUVO_BOOTLOADER_MESSAGE* msg, uint8_t code);

    void stepIdle__(const RUVO_BOOTLOADER_MESSAGE* msg);
    void stepStart__();
    void stepLoadFile__();
    void stepCheckFile__();
    void stepChkBlMode__();
    void stepStartBlMode__();
    void stepWaitBlMode__(const RUVO_BOOTLOADER_MESSAGE* msg);
    void stepGetIdData__(const RUVO_BOOTLOADER_MESSAGE* msg);
    void stepChkIdData__();
    void stepChkCompat__();
    void stepPrepareData__();
    void stepCommand__(const RUVO_BOOTLOADER_MESSAGE* msg);
    void sendCommand__();
    void stepPreparePage__();
    void stepPollStatus__(const RUVO_BOOTLOADER_MESSAGE* msg);
    void stepFinish__(const RUVO_BOOTLOADER_MESSAGE* msg);
    void stepEnded__();

    bool checkFlashData__();
    bool prepareData__();

    // Filled by `initCRC32LUT`. Until then `calcCRC32` has no valid table, which also affects page
    // requests and expanded keys.
    uint32_t m_crc32LUT[256];
    std::string m_bootFileName;
    CBinFile m_bootFile;
    uint32_t m_bootLoaderState;
    uint32_t m_bootLoaderLastState;
    uint32_t m_bootLoaderStateTimer;
    uint32_t m_bootLoaderStateCount;
    bool m_bAbortBootloading;
    int8_t m_progressPC;
    uint8_t m_i2cAddr;
    int32_t m_ruvoBlFileInfoIdx;
    int32_t m_ruvoFwFileInfoIdx;
    ruvoBLFileInfo_t m_ruvoBlFileInfo;
    ruvoStaticFirmwareFileInfo_t m_ruvoFwFileInfo;
    ruvoBLInfo_t m_ruvoBlInfo;
    blControllerInfos_t m_blControllerInfos;
    // Heap copies made by `dataInput`, oldest first. The deque frees only its pointers, so whoever
    // removes an entry must pass it to `freeRuvoBLMsg`. The class has no lock, so calls that touch
    // the queues must not overlap.
    std::deque<RUVO_BOOTLOADER_MESSAGE*> m_blDataIn;
    // Heap copies made by `queueBLMsg`, sent in the order they were queued. `getOutputDataMsg`
    // passes ownership of the front entry to its caller.
    std::deque<RUVO_BOOTLOADER_MESSAGE*> m_blDataOut;
    blFileInfos_t m_blFileInfos;
    CBinFile m_bootLoadingData;
    CBinFile m_pageData;
    uint32_t m_appFlashSize;
    uint8_t* m_pBootLoadingDataDirBufAcc;
    uint8_t* m_pPageDataDirBufAcc;
    uint8_t m_bootLoaderLastError;
    uint32_t m_actualPageNum;
    uint32_t m_pageWriteTryCount;
    uint32_t m_debugLevel;
    uint32_t m_debugQueueMaxSize;
    std::deque<std::string> m_debugQueue;
};

#endif
