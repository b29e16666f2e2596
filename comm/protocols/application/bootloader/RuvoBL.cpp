/*
 * Runs a firmware update as a state machine: each processTask call takes at most one incoming
 * message and performs one step, while timerTask lowers the countdown that paces repeated
 * requests. A run loads and checks the boot file, contacts the bootloader, compares the device
 * data with the file, builds the application area and then erases, writes, verifies and resets.
 * Device commands share stepCommand__, which hands over to stepPollStatus__ after a reply and gets
 * control back through m_bootLoaderLastState. That field therefore carries control flow as well as
 * the state named in the final error text.
 */
#include "comm/protocols/application/bootloader/RuvoBL.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The first lock region holds the bootloader; this many bytes after it are
// a special area; the application area is the rest of the flash.
const uint32_t SPECIAL_AREA_SIZE = 1024;
// Size of the first lock region when the descriptor names none.
const uint32_t DEFAULT_LOCK_REGION_SIZE = 16384;
// Bytes at the end of the application area that hold its CRC-32.
const uint32_t APP_CRC_SIZE = 4;
// The largest flash a chip id names: the client holds a copy of the whole
// application area, so a larger size from the device is not believed.
const uint32_t MAX_FLASH_SIZE = 2097152;
// The request limits are compared after the counter was raised: 3 allows three sends, and the
// fourth expiry of the timer takes the failure branch.
const uint32_t MAX_ID_REQUESTS = 3;
const uint32_t MAX_STATUS_REQUESTS = 5;
const uint32_t MAX_RESET_REQUESTS = 3;
const uint32_t MAX_PAGE_RESULT_TRIES = 2;
const uint32_t HIGH_ELAPSED_TIME_MS = 499;
const uint32_t ALL_PAGE_BYTES_EMPTY = 0xFF;

// debugText__ needs just one matching bit, so either of these two debug levels makes the page
// messages appear.
const uint32_t SEND_PAGE_DEBUG_MASK = CRuvoBL::RUVO_BL_TOOL_DBG_STATES | CRuvoBL::RUVO_BL_TOOL_DBG_BL_ID;
// Shares its bit with the two set-mode rows of COMMANDS, so status polling and mode changes are
// switched on together.
const uint32_t POLL_STATUS_DEBUG_MASK = 0x80;

// Flash sizes coded in the chip id word (bits 8 to 11).
int32_t flashSizeFromChipId(uint32_t code)
{
    // Codes without an entry, such as 4 or 6, give -1, which stays distinct from the size 0 of
    // code 0. stepChkIdData__ prints the result beside the descriptor's size and takes its limits
    // from the descriptor.
    switch (code) {
    case 0:
        return 0;
    case 1:
        return 8192;
    case 2:
        return 16384;
    case 3:
        return 32768;
    case 5:
        return 65536;
    case 7:
        return 131072;
    case 9:
        return 262144;
    case 10:
        return 524288;
    case 12:
        return 1048576;
    case 14:
        return 2097152;
    default:
        return -1;
    }
}

// Ties a state to the command code its reply must carry, the prefix and mask of its log lines, and
// the state that follows once the status poll has reported no error.
struct CommandInfo {
    uint32_t state;
    uint8_t code;
    const char* prefix;
    uint32_t mask;
    uint32_t successState;
};

// The rows chain the device part of a run. The blank check leads to PREPARE_PAGE, which alternates
// with SEND_PAGE and moves on to CHECK_APP by itself when no page is left. Both set-mode rows use
// the same command code, so a row can be identified by its state but not by its code.
const CommandInfo COMMANDS[] = {
    {CRuvoBL::RUVO_BL_TOOL_ST_SET_MODE_TO_BL, RUVO_BOOT_CMD_SET_BL_MODE, "BL-SetMode", 0x80,
     CRuvoBL::RUVO_BL_TOOL_ST_ERASE_APP},
    {CRuvoBL::RUVO_BL_TOOL_ST_ERASE_APP, RUVO_BOOT_CMD_ERASE_APP, "BL-Erase APP", 0x100,
     CRuvoBL::RUVO_BL_TOOL_ST_APP_BLANK_CHECK},
    {CRuvoBL::RUVO_BL_TOOL_ST_APP_BLANK_CHECK, RUVO_BOOT_CMD_BLANK_CHECK, "BL-BlankChk", 0x200,
     CRuvoBL::RUVO_BL_TOOL_ST_PREPARE_PAGE},
    {CRuvoBL::RUVO_BL_TOOL_ST_SEND_PAGE, RUVO_BOOT_CMD_WRITE_PAGE, "BL-SendPage", SEND_PAGE_DEBUG_MASK,
     CRuvoBL::RUVO_BL_TOOL_ST_PREPARE_PAGE},
    {CRuvoBL::RUVO_BL_TOOL_ST_CHECK_APP, RUVO_BOOT_CMD_CHECK_APP_CRC, "BL-ChkAppCRC", 0x2000,
     CRuvoBL::RUVO_BL_TOOL_ST_SET_MODE_TO_APP},
    {CRuvoBL::RUVO_BL_TOOL_ST_SET_MODE_TO_APP, RUVO_BOOT_CMD_SET_BL_MODE, "BL-SetMode", 0x80,
     CRuvoBL::RUVO_BL_TOOL_ST_FINISH},
};

// An unknown state yields the first row so that a valid reference is returned. processTask sends
// just the six states of the table to stepCommand__, so a new command state needs both a row here
// and a case there.
const CommandInfo& commandOf(uint32_t state)
{
    for (const CommandInfo& info : COMMANDS) {
        if (info.state == state) {
            return info;
        }
    }
    return COMMANDS[0];
}

} // namespace

CRuvoBL::CRuvoBL(std::string fileName, uint8_t i2cAddr)
    : m_bootFileName(std::move(fileName)),
      m_bootFile(nullptr, 0, 0),
      m_bootLoaderState(RUVO_BL_TOOL_ST_IDLE),
      m_bootLoaderLastState(RUVO_BL_TOOL_ST_IDLE),
      m_bootLoaderStateTimer(0),
      m_bootLoaderStateCount(0),
      m_bAbortBootloading(false),
      m_progressPC(-1),
      m_i2cAddr(i2cAddr),
      m_ruvoBlFileInfoIdx(-1),
      m_ruvoFwFileInfoIdx(-1),
      m_ruvoBlFileInfo(),
      m_ruvoFwFileInfo(),
      m_ruvoBlInfo(),
      m_blControllerInfos(),
      m_blFileInfos(),
      m_bootLoadingData(nullptr, 0, 0),
      m_pageData(nullptr, 0, 0),
      m_appFlashSize(0),
      m_pBootLoadingDataDirBufAcc(nullptr),
      m_pPageDataDirBufAcc(nullptr),
      m_bootLoaderLastError(RUVO_BOOT_ERR_INVALID),
      m_actualPageNum(0),
      m_pageWriteTryCount(0),
      m_debugLevel(RUVO_BL_TOOL_DBG_BL_FILE),
      m_debugQueueMaxSize(RUVOBL_MAX_DEBUG_QUEUE_SIZE)
{
    // Done in the constructor so that it precedes every step that asks calcCRC32 for a checksum.
    initCRC32LUT();
}

// Messages still waiting in either queue belong to this object. One that processTask has already
// taken out is freed there instead.
CRuvoBL::~CRuvoBL()
{
    for (RUVO_BOOTLOADER_MESSAGE* msg : m_blDataIn) {
        freeRuvoBLMsg(msg);
    }
    for (RUVO_BOOTLOADER_MESSAGE* msg : m_blDataOut) {
        freeRuvoBLMsg(msg);
    }
}

// ---------------------------------------------------------------------------
// Control

bool CRuvoBL::startBootloading()
{
    // A finished or failed run may be started again directly; going through idle first lets the
    // single test below decide for all states.
    if (m_bootLoaderState == RUVO_BL_TOOL_ST_DONE || m_bootLoaderState == RUVO_BL_TOOL_ST_ERROR) {
        resetEndedStateToIdle();
    }
    if (m_bootLoaderState != RUVO_BL_TOOL_ST_IDLE) {
        return false;
    }
    // Nothing is loaded or sent yet; the work begins with the next processTask call.
    setBLState(RUVO_BL_TOOL_ST_START, RUVOBL_PURGE_STATE);
    return true;
}

// True means that the request was noted, not that the run has stopped. processTask still performs
// its current step and looks at the flag afterwards.
bool CRuvoBL::abortBootloading()
{
    if (m_bootLoaderState == RUVO_BL_TOOL_ST_IDLE || isInEndedState() != 0) {
        return false;
    }
    m_bAbortBootloading = true;
    return true;
}

bool CRuvoBL::isInIdleState() const
{
    return m_bootLoaderState == RUVO_BL_TOOL_ST_IDLE;
}

// Returns 1 after success, 2 after an error and 0 while idle or running, so a plain nonzero test
// covers both endings.
uint32_t CRuvoBL::isInEndedState() const
{
    if (m_bootLoaderState == RUVO_BL_TOOL_ST_DONE) {
        return 1;
    }
    if (m_bootLoaderState == RUVO_BL_TOOL_ST_ERROR) {
        return 2;
    }
    return 0;
}

bool CRuvoBL::resetEndedStateToIdle()
{
    if (isInEndedState() == 0) {
        return false;
    }
    setBLState(RUVO_BL_TOOL_ST_IDLE, RUVOBL_PURGE_STATE);
    return true;
}

// 100 stands for an ended run, failed ones included; isInEndedState tells the two apart. Idle
// gives -1, and a running update reports the last value stored by a step.
int8_t CRuvoBL::getProgressStatePC() const
{
    if (isInEndedState() != 0) {
        return 100;
    }
    if (m_bootLoaderState == RUVO_BL_TOOL_ST_IDLE) {
        return -1;
    }
    return m_progressPC;
}

// Lowers the countdown without running a step; a step that waits for 0 notices the expiry on its
// next processTask call. The subtraction stops at 0 because the values are unsigned: with 30 ms
// left and 50 ms elapsed, a plain difference would wrap to a huge wait.
void CRuvoBL::timerTask(uint32_t elapsedMS)
{
    if (elapsedMS > HIGH_ELAPSED_TIME_MS) {
        debugText__(RUVO_BL_TOOL_DBG_SYS_INTERNAL, "Sys-Internal: High elapsed time value %u!", elapsedMS);
    }
    m_bootLoaderStateTimer = m_bootLoaderStateTimer > elapsedMS ? m_bootLoaderStateTimer - elapsedMS : 0;
}

uint32_t CRuvoBL::getDebugQueueFillCount() const
{
    return static_cast<uint32_t>(m_debugQueue.size());
}

// Hands out the oldest line and removes it. On an empty queue `out` keeps its old contents.
bool CRuvoBL::getDebugString(std::string& out)
{
    if (m_debugQueue.empty()) {
        return false;
    }
    out = m_debugQueue.front();
    m_debugQueue.pop_front();
    return true;
}

bool CRuvoBL::setFileName(const char* fileName)
{
    if (fileName == nullptr) {
        return false;
    }
    return setFileName(std::string(fileName));
}

// The name is locked outside idle, which includes the two ended states: after a run,
// resetEndedStateToIdle has to come first.
bool CRuvoBL::setFileName(const std::string& fileName)
{
    if (!isInIdleState()) {
        return false;
    }
    m_bootFileName = fileName;
    return true;
}

bool CRuvoBL::getFileName(std::string& fileName) const
{
    fileName = m_bootFileName;
    return true;
}

// `size` must include the terminating zero: a name of 8 characters needs at least 9 bytes. On
// failure the buffer is left untouched.
bool CRuvoBL::getFileName(char* buf, uint32_t size) const
{
    if (buf == nullptr || m_bootFileName.size() >= size) {
        return false;
    }
    std::memcpy(buf, m_bootFileName.c_str(), m_bootFileName.size() + 1);
    return true;
}

// Accepts 1 to 127 and only while idle, so the address cannot change in the middle of a run. 0 is
// the I2C general call address, and larger values do not fit in seven bits.
bool CRuvoBL::setI2cAddress(uint8_t addr)
{
    if (!isInIdleState() || addr < 1 || addr > 127) {
        return false;
    }
    m_i2cAddr = addr;
    return true;
}

uint8_t CRuvoBL::getI2cAddress() const
{
    return m_i2cAddr;
}

// ---------------------------------------------------------------------------
// State machine

void CRuvoBL::setBLState(uint32_t newState, bool save)
{
    // Without `save` the last state becomes the new state, not the one before it. Equal values
    // thus mean that nothing is remembered, which stepEnded__ and stepCommand__ depend on.
    m_bootLoaderLastState = save ? m_bootLoaderState : newState;
    m_bootLoaderState = newState;
}

// Goes back to the remembered state. With `save` the two states swap: POLL_STATUS with SEND_PAGE
// remembered becomes SEND_PAGE with POLL_STATUS remembered, which tells stepCommand__ that a
// result is ready. Without it both fields end up equal.
void CRuvoBL::setLastBLState(bool save)
{
    uint32_t left = m_bootLoaderState;
    m_bootLoaderState = m_bootLoaderLastState;
    if (save) {
        m_bootLoaderLastState = left;
    }
}

// A zero timer lets the next waiting state send at once, and a zero count gives it its full number
// of tries.
void CRuvoBL::clearStateCounters__()
{
    m_bootLoaderStateCount = 0;
    m_bootLoaderStateTimer = 0;
}

// Formats in two passes, first to measure and then to write, so a long file name is not cut off. A
// line whose mask shares no bit with m_debugLevel is dropped before any formatting.
void CRuvoBL::debugText__(uint32_t mask, const char* format, ...)
{
    if ((mask & m_debugLevel) == 0) {
        return;
    }
    va_list args;
    va_start(args, format);
    va_list sizing;
    // vsnprintf uses up the va_list it is given, so the measuring pass works on a copy and leaves
    // `args` for the real one.
    va_copy(sizing, args);
    int length = std::vsnprintf(nullptr, 0, format, sizing);
    va_end(sizing);
    std::string text;
    // An empty result or a negative length from a format failure queues an empty line.
    if (length > 0) {
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        text.assign(buffer.data(), static_cast<size_t>(length));
    }
    va_end(args);
    // The oldest lines go first, so a reader that falls behind loses early text and still sees how
    // the run ended.
    while (m_debugQueue.size() > m_debugQueueMaxSize) {
        m_debugQueue.pop_front();
    }
    m_debugQueue.push_back(text);
}

// Has to be called repeatedly, as a single call never completes a run. The step gets a borrowed
// message that is freed at the end of the call, so no step may keep the pointer.
void CRuvoBL::processTask()
{
    RUVO_BOOTLOADER_MESSAGE* msg = nullptr;
    // The message is taken out whatever the state is. Steps without a message parameter discard
    // it, so a late reply that arrives during PREPARE_PAGE, for example, is gone.
    if (!m_blDataIn.empty()) {
        msg = m_blDataIn.front();
        m_blDataIn.pop_front();
    }
    switch (m_bootLoaderState) {
    case RUVO_BL_TOOL_ST_IDLE:
        stepIdle__(msg);
        break;
    case RUVO_BL_TOOL_ST_START:
        stepStart__();
        break;
    case RUVO_BL_TOOL_ST_LOAD_FILE:
        stepLoadFile__();
        break;
    case RUVO_BL_TOOL_ST_CHECK_FILE:
        stepCheckFile__();
        break;
    case RUVO_BL_TOOL_ST_CHK_BL_MODE:
        stepChkBlMode__();
        break;
    case RUVO_BL_TOOL_ST_START_BL_MODE:
        stepStartBlMode__();
        break;
    case RUVO_BL_TOOL_ST_WAIT_BL_MODE:
        stepWaitBlMode__(msg);
        break;
    case RUVO_BL_TOOL_ST_GET_ID_DATA:
        stepGetIdData__(msg);
        break;
    case RUVO_BL_TOOL_ST_CHK_ID_DATA:
        stepChkIdData__();
        break;
    case RUVO_BL_TOOL_ST_CHK_COMPAT:
        stepChkCompat__();
        break;
    case RUVO_BL_TOOL_ST_PREPARE_DATA:
        stepPrepareData__();
        break;
    case RUVO_BL_TOOL_ST_SET_MODE_TO_BL:
    case RUVO_BL_TOOL_ST_ERASE_APP:
    case RUVO_BL_TOOL_ST_APP_BLANK_CHECK:
    case RUVO_BL_TOOL_ST_SEND_PAGE:
    case RUVO_BL_TOOL_ST_CHECK_APP:
    case RUVO_BL_TOOL_ST_SET_MODE_TO_APP:
        stepCommand__(msg);
        break;
    case RUVO_BL_TOOL_ST_PREPARE_PAGE:
        stepPreparePage__();
        break;
    case RUVO_BL_TOOL_ST_POLL_STATUS:
        stepPollStatus__(msg);
        break;
    case RUVO_BL_TOOL_ST_FINISH:
        stepFinish__(msg);
        break;
    // Takes DONE and ERROR, and any value without a case of its own.
    default:
        stepEnded__();
        break;
    }
    // Evaluated after the step, so a run that has just ended by itself keeps its result and the
    // request is merely cleared. Saving the state lets stepEnded__ name the step at which the
    // abort struck.
    if (m_bAbortBootloading) {
        m_bAbortBootloading = false;
        if (m_bootLoaderState != RUVO_BL_TOOL_ST_IDLE && isInEndedState() == 0) {
            debugText__(RUVO_BL_TOOL_DBG_STATES, "BL-Abort requested!");
            setBLState(RUVO_BL_TOOL_ST_ERROR, RUVOBL_SAVE_STATE);
        }
    }
    freeRuvoBLMsg(msg);
}

// Accepts ID data that the device sends while no update is running and stores it without changing
// state. An update does not rely on this copy, since stepGetIdData__ requests the data again.
void CRuvoBL::stepIdle__(const RUVO_BOOTLOADER_MESSAGE* msg)
{
    if (msg == nullptr) {
        return;
    }
    if ((msg->cmd & RUVO_BOOT_CMD_MASK) == RUVO_BOOT_CMD_ID_INFO) {
        debugText__(RUVO_BL_TOOL_DBG_IDLE_ID, "IDLE-ID: Received ID-Msg!");
        if (getBLInfoFromBLMsg(*msg, m_ruvoBlInfo)) {
            debugText__(RUVO_BL_TOOL_DBG_IDLE_ID, "IDLE-ID: ID-Data extracted!");
            debugText__(RUVO_BL_TOOL_DBG_IDLE_ID, "IDLE-ID: ID-Ver=0x%02X ControllerInfo-Ver=0x%02X",
                        m_ruvoBlInfo.infoVersion, m_ruvoBlInfo.controllerInfoVersion);
        } else {
            debugText__(RUVO_BL_TOOL_DBG_IDLE_ID, "IDLE-ID: Error extracting ID-Data!");
        }
    } else {
        debugText__(RUVO_BL_TOOL_DBG_ALL, "IDLE: Msg received! (cmd=%02X)", msg->cmd);
    }
}

void CRuvoBL::stepStart__()
{
    debugText__(RUVO_BL_TOOL_DBG_STATES, "BL-Start: File <%s>", m_bootFileName.c_str());
    // The name is handed to the file object here, not in setFileName; it can no longer change
    // because the state has left idle.
    m_bootFile.setFileName(m_bootFileName);
    m_bAbortBootloading = false;
    m_bootLoaderStateCount = 0;
    // Keeps the progress at 1 until stepPreparePage__ computes a share of at least 2 percent.
    m_progressPC = 1;
    setBLState(RUVO_BL_TOOL_ST_LOAD_FILE, RUVOBL_PURGE_STATE);
}

// Loads the file and surveys its info blocks in one call. Exactly one boot file block of the known
// version is required, a firmware block may be absent but not doubled, and a wrong CRC in any
// surveyed block rejects the file.
void CRuvoBL::stepLoadFile__()
{
    debugText__(RUVO_BL_TOOL_DBG_BL_FILE, "BL-File: Loading bootFile...");
    m_bootFile.dropData();
    int result = m_bootFile.loadFileData();
    if (result != CBinFile::EC_OK) {
        debugText__(RUVO_BL_TOOL_DBG_BL_FILE, "Error Loading File (%d)", result);
        setBLState(RUVO_BL_TOOL_ST_ERROR, RUVOBL_SAVE_STATE);
        return;
    }
    // Clears what an earlier run found, so checkFlashData__ cannot use an index that belonged to
    // another file.
    m_ruvoBlFileInfoIdx = -1;
    m_ruvoFwFileInfoIdx = -1;
    std::memset(&m_ruvoBlFileInfo, 0, sizeof(m_ruvoBlFileInfo));
    std::memset(&m_ruvoFwFileInfo, 0, sizeof(m_ruvoFwFileInfo));
    int count = m_bootFile.getInfoBlockListElementCount();
    if (count < 1) {
        debugText__(RUVO_BL_TOOL_DBG_BL_FILE, "BL-File: Error loading Info (%d)!", count);
        setBLState(RUVO_BL_TOOL_ST_ERROR, RUVOBL_SAVE_STATE);
        return;
    }
    debugText__(RUVO_BL_TOOL_DBG_BL_FILE, "BL-File: Found %d Info-Blocks.", count);
    // Problems are collected instead of ending the loop, so the log lists each surveyed block
    // before the file is refused.
    bool faulty = false;
    int blInfoCount = 0;
    int fwInfoCount = 0;
    // Block indices are 8 bits wide; blocks beyond them cannot be read.
    for (int i = 0; i < count && i <= 0xFF; ++i) {
        uint8_t idx = static_cast<uint8_t>(i);
        bool crcOk = m_bootFile.checkInfoBlockCRC(idx) == CBinFile::EC_OK;
        int id = m_bootFile.getInfoBlockID(idx);
        int version = m_bootFile.getInfoBlockVersion(idx);
        debugText__(RUVO_BL_TOOL_DBG_BL_FILE, "BL-File: InfoBlock %d - ID %d - VER %d - CRC %s", i, id, version,
                    crcOk ? "OK" : "Error");
        // Applies to blocks with an unknown ID too. Such a block passes with a correct CRC and is
        // then ignored.
        if (!crcOk) {
            faulty = true;
        }
        if (id == RUVO_BL_INFO_BLOCK_ID_BOOTFILE) {
            if (version == RUVO_STATIC_BOOTLOADER_FILE_INFO_VERSION) {
                // Counted even if the CRC is wrong; otherwise a damaged block would also be
                // reported as missing. The index is kept for an intact block only.
                ++blInfoCount;
                if (crcOk) {
                    m_ruvoBlFileInfoIdx = i;
                }
            } else {
                faulty = true;
                debugText__(RUVO_BL_TOOL_DBG_BL_FILE, "BL-File: Unsupported BL-Info version %02Xh", version);
            }
        } else if (id == RUVO_BL_INFO_BLOCK_ID_APPLIKATION) {
            if (version == RUVO_STATIC_FIRMWARE_FILE_INFO_VERSION) {
                ++fwInfoCount;
                if (crcOk) {
                    m_ruvoFwFileInfoIdx = i;
                }
            } else {
                faulty = true;
                debugText__(RUVO_BL_TOOL_DBG_BL_FILE, "BL-File: Unsupported APP-Info version %02Xh", version);
            }
        }
    }
    if (blInfoCount == 0) {
        debugText__(RUVO_BL_TOOL_DBG_BL_FILE, "BL-File: Error! No BL-Info found!");
        faulty = true;
    } else if (blInfoCount > 1) {
        debugText__(RUVO_BL_TOOL_DBG_BL_FILE, "BL-File: Error! Multiple BL-Infos found!");
        faulty = true;
    }
    if (fwInfoCount == 0) {
        debugText__(RUVO_BL_TOOL_DBG_BL_FILE, "BL-File: Warning! No FW-Info found!");
    } else if (fwInfoCount > 1) {
        debugText__(RUVO_BL_TOOL_DBG_BL_FILE, "BL-File: Error! Multiple FW-Infos found!");
        faulty = true;
    }
    if (faulty) {
        debugText__(RUVO_BL_TOOL_DBG_BL_FILE, "BL-File: Error! Inconsitent/Unknown Info Data!");
        setBLState(RUVO_BL_TOOL_ST_ERROR, RUVOBL_SAVE_STATE);
        return;
    }
    debugText__(RUVO_BL_TOOL_DBG_BL_FILE, "BL-File: Loading bootFile done.");
    setBLState(RUVO_BL_TOOL_ST_CHECK_FILE, RUVOBL_PURGE_STATE);
}

// Up to this point no step of the run has sent anything to the device, so a file that fails here
// leaves the installed application alone.
void CRuvoBL::stepCheckFile__()
{
    debugText__(RUVO_BL_TOOL_DBG_BL_FILE, "BL-File: Checking bootFile data...");
    if (checkFlashData__()) {
        debugText__(RUVO_BL_TOOL_DBG_BL_FILE, "BL-File: BootFile data check done.");
        setBLState(RUVO_BL_TOOL_ST_CHK_BL_MODE, RUVOBL_PURGE_STATE);
    } else {
        setBLState(RUVO_BL_TOOL_ST_ERROR, RUVOBL_SAVE_STATE);
    }
}

// Copies the block's fields, verifies the flash data as stored, then decrypts it if needed and
// verifies the plain data. Decryption overwrites the loaded image, so a second call would compare
// the stored CRC with changed bytes; the file has to be loaded afresh before each check.
bool CRuvoBL::checkFlashData__()
{
    uint8_t data[RUVO_INFO_BLOCK_DATA_SIZE];
    if (m_ruvoBlFileInfoIdx < 0 ||
        m_bootFile.getInfoBlockData(static_cast<uint8_t>(m_ruvoBlFileInfoIdx), data, sizeof(data)) !=
            CBinFile::EC_OK) {
        debugText__(RUVO_BL_TOOL_DBG_BL_FILE, "BL-File: Error getting BLFileInfoData!");
        return false;
    }
    // The start mark, ID and version are filled in from constants, as stepLoadFile__ has already
    // matched the ID and version. The numbers read from `data` below are big-endian.
    m_ruvoBlFileInfo.magicStart = DATA_INFO_BLOCK_MAGIC_START;
    m_ruvoBlFileInfo.infoBlockID = RUVO_BL_INFO_BLOCK_ID_BOOTFILE;
    m_ruvoBlFileInfo.infoVersion = RUVO_STATIC_BOOTLOADER_FILE_INFO_VERSION;
    m_ruvoBlFileInfo.fwVersion = getWordValue(data + RUVO_BL_FILE_INFO_DATA_FW_VERSION, false);
    std::memcpy(m_ruvoBlFileInfo.hwIDCompatibilityStart, data + RUVO_BL_FILE_INFO_DATA_HW_ID_START, 4);
    std::memcpy(m_ruvoBlFileInfo.hwIDCompatibilityEnd, data + RUVO_BL_FILE_INFO_DATA_HW_ID_END, 4);
    m_ruvoBlFileInfo.flashDataOffset = getDWordValue(data + RUVO_BL_FILE_INFO_DATA_FLASH_OFFSET, false);
    m_ruvoBlFileInfo.flashDataSizeByte = getDWordValue(data + RUVO_BL_FILE_INFO_DATA_FLASH_SIZE, false);
    m_ruvoBlFileInfo.flashDataCRC32 = getDWordValue(data + RUVO_BL_FILE_INFO_DATA_FLASH_CRC32, false);
    m_ruvoBlFileInfo.flashDataStartAddr = getDWordValue(data + RUVO_BL_FILE_INFO_DATA_FLASH_START_ADDR, false);
    std::memcpy(m_ruvoBlFileInfo.flashDataEncryptionID, data + RUVO_BL_FILE_INFO_DATA_ENCRYPTION_ID, 2);
    m_ruvoBlFileInfo.magicStop = DATA_INFO_BLOCK_MAGIC_STOP;

    // The key seed is the block's data with its own flash-data CRC zeroed.
    std::memset(data + RUVO_BL_FILE_INFO_DATA_FLASH_CRC32, 0, 4);
    // The expected CRC was copied out above, so zeroing it here loses nothing. It covers the data
    // in encrypted form and therefore cannot be an input to the key that produced that form.
    m_blFileInfos.keyCRC = calcCRC32(data, sizeof(data), nullptr);

    m_blFileInfos.flashDataOffset = m_ruvoBlFileInfo.flashDataOffset;
    m_blFileInfos.flashDataSize = m_ruvoBlFileInfo.flashDataSizeByte;
    m_blFileInfos.flashDataCRC = m_ruvoBlFileInfo.flashDataCRC32;
    m_blFileInfos.flashDataStartAddr = m_ruvoBlFileInfo.flashDataStartAddr;

    uint8_t* image = m_bootFile.getDirectBufferAccess();
    if (image == nullptr) {
        debugText__(RUVO_BL_TOOL_DBG_BL_FILE, "BL-File: Error getting direct buffer access to bootFile!");
        return false;
    }
    // Added in 64 bits because both numbers come from the file: offset 0xFFFFFFF0 plus size 0x20
    // would wrap to 0x10 in 32 bits and pass the range test.
    uint64_t flashDataEnd = static_cast<uint64_t>(m_blFileInfos.flashDataOffset) + m_blFileInfos.flashDataSize;
    // The range test must stay first; its short circuit keeps calcCRC32 from reading beyond the
    // buffer.
    if (flashDataEnd > static_cast<uint64_t>(m_bootFile.getBinFileSize()) ||
        calcCRC32(image + m_blFileInfos.flashDataOffset, m_blFileInfos.flashDataSize, nullptr) !=
            m_blFileInfos.flashDataCRC) {
        debugText__(RUVO_BL_TOOL_DBG_BL_FILE, "BL-File: Flash-data CRC-Error!");
        return false;
    }
    // The first of the two ID bytes selects the method; the second is stored but not examined
    // here.
    uint8_t encryption = m_ruvoBlFileInfo.flashDataEncryptionID[0];
    if (encryption != RUVO_BOOT_FDATA_ENC_ID_NONE && encryption != RUVO_BOOT_FDATA_ENC_ID_VIGENERE) {
        debugText__(RUVO_BL_TOOL_DBG_BL_FILE, "BL-File: Error! Invalid/Unknown Crypto-ID!");
        return false;
    }
    debugText__(RUVO_BL_TOOL_DBG_BL_FILE, "BL-File: Crypto ID = %d", encryption);
    if (encryption == RUVO_BOOT_FDATA_ENC_ID_VIGENERE) {
        uint8_t* flashData = image + m_blFileInfos.flashDataOffset;
        uint32_t size = m_blFileInfos.flashDataSize;
        uint8_t seed[4];
        setDWordValue(m_blFileInfos.keyCRC, seed, false);
        // The order matters: the size test protects the subtractions of APP_CRC_SIZE below, and
        // the key must be expanded before cryptBlock uses it. Source and destination are the same
        // memory, so the plain data replaces the encrypted data in m_bootFile.
        bool ok = size >= APP_CRC_SIZE && cryptExpandKey(seed, sizeof(seed), m_blFileInfos.keyBuffer,
                                                         sizeof(m_blFileInfos.keyBuffer)) &&
                  cryptBlock(flashData, flashData, size, m_blFileInfos.keyBuffer, sizeof(m_blFileInfos.keyBuffer),
                             false);
        if (ok) {
            // The last four bytes hold the CRC of the bytes before them. With size 1004 it is
            // computed over bytes 0 to 999 and compared with the big-endian value at 1000 to 1003.
            // A wrong key shows up here, since the first CRC covers encrypted bytes.
            m_blFileInfos.altFlashDataCRC = getDWordValue(flashData + size - APP_CRC_SIZE, false);
            ok = calcCRC32(flashData, size - APP_CRC_SIZE, nullptr) == m_blFileInfos.altFlashDataCRC;
        }
        if (!ok) {
            debugText__(RUVO_BL_TOOL_DBG_BL_FILE, "BL-File: Flash-data CRC-Error (2)!");
            debugText__(RUVO_BL_TOOL_DBG_BL_FILE, "BL-File: BootFile data check failed!");
            return false;
        }
        // The trailing CRC is no flash data; only the flash data is read from here on.
        m_blFileInfos.flashDataSize -= APP_CRC_SIZE;
    }
    return true;
}

// Asks for the ID to find out whether the bootloader is already running. Each request moves to
// WAIT_BL_MODE, and a timeout there returns here with the count intact. After three unanswered
// requests the run tries to switch the device over.
void CRuvoBL::stepChkBlMode__()
{
    if (m_bootLoaderStateTimer != 0) {
        return;
    }
    ++m_bootLoaderStateCount;
    if (m_bootLoaderStateCount <= MAX_ID_REQUESTS) {
        sendBLIDRequest();
        m_bootLoaderStateTimer = RUVOBL_DEFAULT_TIMEOUT_MS;
        debugText__(RUVO_BL_TOOL_DBG_CHK_BL_MODE, "BL-Mode: Sent ID-Req. wait for answer...");
        setBLState(RUVO_BL_TOOL_ST_WAIT_BL_MODE, RUVOBL_SAVE_STATE);
    } else {
        clearStateCounters__();
        debugText__(RUVO_BL_TOOL_DBG_CHK_BL_MODE, "BL-Mode: No answer to ID-Req.! Trying to enter BL-Mode...");
        setBLState(RUVO_BL_TOOL_ST_START_BL_MODE, RUVOBL_PURGE_STATE);
    }
}

// Works like stepChkBlMode__ but sends the request to enter bootloader mode. Here running out of
// tries ends the run, as no other way to reach the bootloader is left.
void CRuvoBL::stepStartBlMode__()
{
    if (m_bootLoaderStateTimer != 0) {
        return;
    }
    ++m_bootLoaderStateCount;
    if (m_bootLoaderStateCount <= RUVOBL_MAX_STATUS_REQ_CNT) {
        sendBLSetBLMode(false);
        m_bootLoaderStateTimer = RUVOBL_DEFAULT_TIMEOUT_MS;
        debugText__(RUVO_BL_TOOL_DBG_CHK_BL_MODE, "BL-Mode: Sent BL-Mode-Req. wait for answer...");
        setBLState(RUVO_BL_TOOL_ST_WAIT_BL_MODE, RUVOBL_SAVE_STATE);
    } else {
        clearStateCounters__();
        debugText__(RUVO_BL_TOOL_DBG_CHK_BL_MODE, "BL-Mode: BL-Mode-Req. failed!");
        setBLState(RUVO_BL_TOOL_ST_ERROR, RUVOBL_SAVE_STATE);
    }
}

// Sorts the answers to both request kinds. An ID message or a mode reply with param[1] equal to 0
// counts as the bootloader, and a mode reply with 1 as the application. Anything else leaves the
// state waiting until the timer runs out.
void CRuvoBL::stepWaitBlMode__(const RUVO_BOOTLOADER_MESSAGE* msg)
{
    // isReplyTo__ is also called with a null message, and the branches below read param after a
    // true result, so it must return false for null.
    bool modeReply = isReplyTo__(msg, RUVO_BOOT_CMD_SET_BL_MODE);
    if (msg != nullptr && ((msg->cmd & RUVO_BOOT_CMD_MASK) == RUVO_BOOT_CMD_ID_INFO ||
                           isReplyTo__(msg, RUVO_BOOT_CMD_ID_REQ) || (modeReply && msg->param[1] == 0))) {
        // The ID data of this answer is not evaluated. With both counters cleared, stepGetIdData__
        // sends its own request straight away.
        clearStateCounters__();
        debugText__(RUVO_BL_TOOL_DBG_CHK_BL_MODE, "BL-Mode: BL answered Request.");
        setBLState(RUVO_BL_TOOL_ST_GET_ID_DATA, RUVOBL_PURGE_STATE);
    } else if (modeReply && msg->param[1] == 1) {
        // The running timer makes stepChkBlMode__ pause before its next ID request, giving the
        // device time to change over. The cleared count grants three new requests.
        m_bootLoaderStateTimer = RUVOBL_DEFAULT_TIMEOUT_MS;
        m_bootLoaderStateCount = 0;
        debugText__(RUVO_BL_TOOL_DBG_CHK_BL_MODE, "BL-Mode: APP answered Request, trying to contact BL now.");
        setBLState(RUVO_BL_TOOL_ST_CHK_BL_MODE, RUVOBL_PURGE_STATE);
    } else if (m_bootLoaderStateTimer == 0) {
        debugText__(RUVO_BL_TOOL_DBG_CHK_BL_MODE, "BL-Mode: Timeout!");
        // Returns to CHK_BL_MODE or START_BL_MODE, whichever sent the request. The timer is 0, so
        // that state repeats it or gives up on its next step.
        setLastBLState(RUVOBL_PURGE_STATE);
    }
}

// Accepts the reply to an ID request and nothing else; an unrequested ID message, enough for
// stepWaitBlMode__, is ignored here. Silence is answered by repeating the request, but a reply
// that cannot be decoded ends the run.
void CRuvoBL::stepGetIdData__(const RUVO_BOOTLOADER_MESSAGE* msg)
{
    if (isReplyTo__(msg, RUVO_BOOT_CMD_ID_REQ)) {
        debugText__(RUVO_BL_TOOL_DBG_BL_ID, "BL-ID: BL answered ID-Request:");
        clearStateCounters__();
        if (getBLInfoFromBLMsg(*msg, m_ruvoBlInfo)) {
            debugText__(RUVO_BL_TOOL_DBG_BL_ID, "BL-ID: ID-Data extracted!");
            setBLState(RUVO_BL_TOOL_ST_CHK_ID_DATA, RUVOBL_SAVE_STATE);
        } else {
            debugText__(RUVO_BL_TOOL_DBG_BL_ID, "BL-ID: Error extracting ID-Data!");
            setBLState(RUVO_BL_TOOL_ST_ERROR, RUVOBL_SAVE_STATE);
        }
        return;
    }
    if (m_bootLoaderStateTimer != 0) {
        return;
    }
    ++m_bootLoaderStateCount;
    if (m_bootLoaderStateCount <= RUVOBL_MAX_STATUS_REQ_CNT) {
        sendBLIDRequest();
        m_bootLoaderStateTimer = RUVOBL_DEFAULT_TIMEOUT_MS;
        debugText__(RUVO_BL_TOOL_DBG_BL_ID, "BL-ID: ID-Data-Request sent to BL, waiting for answer...");
    } else {
        clearStateCounters__();
        debugText__(RUVO_BL_TOOL_DBG_BL_ID, "BL-ID: Requesting ID-Data from BL failed!");
        setBLState(RUVO_BL_TOOL_ST_ERROR, RUVOBL_SAVE_STATE);
    }
}

// Turns the device's answer into the sizes the later steps calculate with. Its limits are what
// allows stepChkCompat__ and stepPreparePage__ to subtract and divide without further tests.
void CRuvoBL::stepChkIdData__()
{
    debugText__(RUVO_BL_TOOL_DBG_BL_ID, "BL-ID: Checking ID-Data from BL.");
    if (m_ruvoBlInfo.infoVersion != RUVO_BOOTLOADER_INFO_VERSION ||
        m_ruvoBlInfo.controllerInfoVersion != RUVO_CONTROLLER_INFO_VERSION) {
        debugText__(RUVO_BL_TOOL_DBG_BL_ID, "BL-ID: Unknown Flash-Info!");
        setBLState(RUVO_BL_TOOL_ST_ERROR, RUVOBL_SAVE_STATE);
        return;
    }
    uint32_t chipId = getDWordValue(m_ruvoBlInfo.cipID, false);
    // Bits 5 to 7 must be 3 before the size code is read. For 0x960 they are 3 and the code in
    // bits 8 to 11 is 9, which gives 262144. Otherwise flashSizeIDReg keeps its earlier value.
    if (((chipId >> 5) & 0x7) == 3) {
        m_blControllerInfos.flashSizeIDReg = flashSizeFromChipId((chipId >> 8) & 0xF);
    }
    const uint32_t* descriptor = m_ruvoBlInfo.flashDescriptor;
    m_blControllerInfos.flashSize = descriptor[RUVO_BL_FLASH_DESCR_WORD_SIZE];
    // Narrowed to 16 bits before the zero test below, so a descriptor value of 65536 turns into 0
    // and is refused.
    m_blControllerInfos.pageSize = static_cast<uint16_t>(descriptor[RUVO_BL_FLASH_DESCR_WORD_PAGE_SIZE]);
    if (descriptor[RUVO_BL_FLASH_DESCR_WORD_PLANES] != 1) {
        debugText__(RUVO_BL_TOOL_DBG_BL_ID, "BL-ID: Unsupported Flash - Only 1 Plane supported!");
        setBLState(RUVO_BL_TOOL_ST_ERROR, RUVOBL_SAVE_STATE);
        return;
    }
    m_blControllerInfos.lockRegionSize = descriptor[RUVO_BL_FLASH_DESCR_WORD_LOCK_REGIONS] == 0
                                             ? DEFAULT_LOCK_REGION_SIZE
                                             : descriptor[RUVO_BL_FLASH_DESCR_WORD_FIRST_LOCK_SIZE];
    // The pages and the application area are derived from these numbers: a
    // page size of 0 or a flash without room for an application area behind
    // the bootloader cannot be flashed.
    if (m_blControllerInfos.pageSize == 0) {
        debugText__(RUVO_BL_TOOL_DBG_BL_ID, "BL-ID: Unsupported Flash - Page size 0!");
        setBLState(RUVO_BL_TOOL_ST_ERROR, RUVOBL_SAVE_STATE);
        return;
    }
    // Compared in 64 bits so that a huge lock region cannot wrap the sum. With a lock region of
    // 16384 the sum is 17412: that size is refused, while 17413 leaves one usable byte. The
    // subtractions in stepChkCompat__ therefore stay above 0.
    if (static_cast<uint64_t>(m_blControllerInfos.flashSize) <=
        static_cast<uint64_t>(m_blControllerInfos.lockRegionSize) + SPECIAL_AREA_SIZE + APP_CRC_SIZE) {
        debugText__(RUVO_BL_TOOL_DBG_BL_ID, "BL-ID: Unsupported Flash - Size %u too small for lock region %u!",
                    m_blControllerInfos.flashSize, m_blControllerInfos.lockRegionSize);
        setBLState(RUVO_BL_TOOL_ST_ERROR, RUVOBL_SAVE_STATE);
        return;
    }
    if (m_blControllerInfos.flashSize > MAX_FLASH_SIZE) {
        debugText__(RUVO_BL_TOOL_DBG_BL_ID, "BL-ID: Unsupported Flash - Size %u larger than %u!",
                    m_blControllerInfos.flashSize, MAX_FLASH_SIZE);
        setBLState(RUVO_BL_TOOL_ST_ERROR, RUVOBL_SAVE_STATE);
        return;
    }
    debugText__(RUVO_BL_TOOL_DBG_BL_ID, "BL-ID: Flash-Info:");
    debugText__(RUVO_BL_TOOL_DBG_BL_ID, "BL-ID:   Size: %d (From ID-Reg:%d) Byte",
                static_cast<int>(m_blControllerInfos.flashSize), m_blControllerInfos.flashSizeIDReg);
    debugText__(RUVO_BL_TOOL_DBG_BL_ID, "BL-ID:   PageSize: %d Byte", m_blControllerInfos.pageSize);
    debugText__(RUVO_BL_TOOL_DBG_BL_ID, "BL-ID:   LockRegionSize: %d Byte",
                static_cast<int>(m_blControllerInfos.lockRegionSize));
    debugText__(RUVO_BL_TOOL_DBG_BL_ID, "BL-ID: Checking ID-Data done!");
    setBLState(RUVO_BL_TOOL_ST_CHK_COMPAT, RUVOBL_PURGE_STATE);
}

// Checks size, start address and hardware ID in turn, before anything on the device is erased. It
// also sets m_appFlashSize, on which the steps for preparing data and pages depend.
void CRuvoBL::stepChkCompat__()
{
    debugText__(RUVO_BL_TOOL_DBG_COMPAT, "BL-Compat: Checking compatibility");
    const uint32_t flashSize = m_blControllerInfos.flashSize;
    // With 262144 bytes of flash and a lock region of 16384, the application area is 244736 bytes,
    // of which 244732 can hold flash data.
    m_appFlashSize = flashSize - m_blControllerInfos.lockRegionSize - SPECIAL_AREA_SIZE;
    const uint32_t usable = m_appFlashSize - APP_CRC_SIZE;
    if (m_blFileInfos.flashDataSize > usable) {
        debugText__(RUVO_BL_TOOL_DBG_COMPAT, "BL-Compat: Error! App size (%d) does not fit into app-flash area (%d)!",
                    static_cast<int>(m_blFileInfos.flashDataSize), static_cast<int>(usable));
        setBLState(RUVO_BL_TOOL_ST_ERROR, RUVOBL_SAVE_STATE);
        return;
    }
    debugText__(RUVO_BL_TOOL_DBG_COMPAT, "BL-Compat: APP fits in flash: %d Byte of %d Byte used.",
                static_cast<int>(m_blFileInfos.flashDataSize), static_cast<int>(usable));
    // The difference is the lock region plus the special area. For 16384 + 1024 = 17408 (0x4400)
    // and a linker start of 0x00400000, the lowest start address allowed is 0x00404400.
    uint32_t lowestStart = m_ruvoBlInfo.appLinkerStartAddr + (flashSize - m_appFlashSize);
    if (m_blFileInfos.flashDataStartAddr < lowestStart) {
        debugText__(RUVO_BL_TOOL_DBG_COMPAT,
                    "BL-Compat: Error! APP start-address (%08Xh) is below allowed address (%08Xh)!",
                    m_blFileInfos.flashDataStartAddr, lowestStart);
        setBLState(RUVO_BL_TOOL_ST_ERROR, RUVOBL_SAVE_STATE);
        return;
    }
    debugText__(RUVO_BL_TOOL_DBG_COMPAT, "BL-Compat: APP start-address (%08Xh) ok! Min. allowed start-address (%08Xh)",
                m_blFileInfos.flashDataStartAddr, lowestStart);
    const uint8_t* hw = m_ruvoBlInfo.hardwareID;
    const uint8_t* low = m_ruvoBlFileInfo.hwIDCompatibilityStart;
    const uint8_t* high = m_ruvoBlFileInfo.hwIDCompatibilityEnd;
    debugText__(RUVO_BL_TOOL_DBG_COMPAT, "BL-Compat: HW-ID from BL: ID:%02Xh Var:%02Xh Rev:%02Xh Res:%02Xh", hw[0],
                hw[1], hw[2], hw[3]);
    debugText__(RUVO_BL_TOOL_DBG_COMPAT, "BL-Compat: HW-ID compatibility info from bootFile:");
    debugText__(RUVO_BL_TOOL_DBG_COMPAT, "BL-Compat:    ID-Range from %02Xh to %02Xh", low[0], high[0]);
    debugText__(RUVO_BL_TOOL_DBG_COMPAT, "BL-Compat:    Variant-Range from %02Xh to %02Xh", low[1], high[1]);
    debugText__(RUVO_BL_TOOL_DBG_COMPAT, "BL-Compat:    Revision-Range from %02Xh to %02Xh", low[2], high[2]);
    debugText__(RUVO_BL_TOOL_DBG_COMPAT, "BL-Compat:    Reserved-Range from %02Xh to %02Xh", low[3], high[3]);
    // Each byte is compared with its own inclusive range, not the four as one number. With ranges
    // 01 to 03 and 02 to 04 the pair 02 05 fails, although 0x0205 lies between 0x0102 and 0x0304.
    // Counting instead of stopping logs each mismatch.
    int mismatches = 0;
    for (int i = 0; i < 4; ++i) {
        if (hw[i] < low[i] || hw[i] > high[i]) {
            ++mismatches;
            debugText__(RUVO_BL_TOOL_DBG_COMPAT,
                        "BL-Compat: At index %d: value %02Xh is not in range from %02Xh to %02Xh.", i, hw[i], low[i],
                        high[i]);
            debugText__(RUVO_BL_TOOL_DBG_COMPAT, "           Index 0: ID, 1: Variant, 2 Revision, 3 Reserved");
        }
    }
    if (mismatches > 0) {
        debugText__(RUVO_BL_TOOL_DBG_COMPAT, "BL-Compat: Compatibility check failed! (%d criterias do not match)",
                    mismatches);
        setBLState(RUVO_BL_TOOL_ST_ERROR, RUVOBL_SAVE_STATE);
        return;
    }
    debugText__(RUVO_BL_TOOL_DBG_COMPAT, "BL-Compat: Compatibility check successful!");
    setBLState(RUVO_BL_TOOL_ST_PREPARE_DATA, RUVOBL_PURGE_STATE);
}

void CRuvoBL::stepPrepareData__()
{
    debugText__(RUVO_BL_TOOL_DBG_PREP_DATA, "BL-Prepare: Preparing data for boot-loading...");
    if (!prepareData__()) {
        debugText__(RUVO_BL_TOOL_DBG_PREP_DATA, "BL-Prepare: Error, preparing data for boot-loading!");
        setBLState(RUVO_BL_TOOL_ST_ERROR, RUVOBL_SAVE_STATE);
        return;
    }
    // Leftover time would delay the first device command, and a leftover count would cost it some
    // of its tries.
    clearStateCounters__();
    setBLState(RUVO_BL_TOOL_ST_SET_MODE_TO_BL, RUVOBL_PURGE_STATE);
}

// Builds the complete application area in memory: the flash data at the front, 0xFF behind it and
// the CRC in the last four bytes. Needs the sizes from stepChkCompat__ and the image already
// decrypted by checkFlashData__.
bool CRuvoBL::prepareData__()
{
    m_bootLoadingData.dropData();
    m_pageData.dropData();
    // The buffers behind these pointers have just been dropped; null keeps a failed attempt from
    // leaving stale addresses behind.
    m_pBootLoadingDataDirBufAcc = nullptr;
    m_pPageDataDirBufAcc = nullptr;
    // The 0xFF fill is what stepPreparePage__ recognises as an empty page, and it also enters the
    // CRC, so it cannot be changed on its own.
    if (m_bootLoadingData.createData(m_appFlashSize, 0xFF) != CBinFile::EC_OK ||
        m_pageData.createData(m_blControllerInfos.pageSize, 0xFF) != CBinFile::EC_OK) {
        return false;
    }
    // sendCommand__ counts page addresses from this value.
    m_bootLoadingData.setBinFileAddressOffset(m_blFileInfos.flashDataStartAddr);
    m_pBootLoadingDataDirBufAcc = m_bootLoadingData.getDirectBufferAccess();
    m_pPageDataDirBufAcc = m_pageData.getDirectBufferAccess();
    if (m_pBootLoadingDataDirBufAcc == nullptr || m_pPageDataDirBufAcc == nullptr) {
        return false;
    }
    // An image without flash data is allowed and skips the copy; the area then consists of fill
    // bytes and the CRC.
    if (m_blFileInfos.flashDataSize > 0 &&
        m_bootFile.getData(m_blFileInfos.flashDataOffset, m_pBootLoadingDataDirBufAcc, m_blFileInfos.flashDataSize) !=
            CBinFile::EC_OK) {
        return false;
    }
    uint32_t crcRegister = RUVOBL_CRC32_INIT_VALUE;
    // Covers the whole area except its last four bytes, fill included, and not just the file's
    // data. The value used is the one calcCRC32 leaves in crcRegister, not its return value.
    calcCRC32(m_pBootLoadingDataDirBufAcc, m_appFlashSize - APP_CRC_SIZE, &crcRegister);
    // Stored little-endian, unlike the numbers in the boot file: 0x12345678 becomes 78 56 34 12.
    setDWordValue(crcRegister, m_pBootLoadingDataDirBufAcc + m_appFlashSize - APP_CRC_SIZE, true);
    debugText__(RUVO_BL_TOOL_DBG_PREP_DATA, "BL-Prepare: Data preparation done! Flash-CRC = %08Xh", crcRegister);
    return true;
}

// Serves the six command states in two phases. At first it sends the command, repeats it on
// timeout and passes to POLL_STATUS when the reply comes. When the poll returns, the saved error
// code decides between the next state and failure.
void CRuvoBL::stepCommand__(const RUVO_BOOTLOADER_MESSAGE* msg)
{
    const CommandInfo& command = commandOf(m_bootLoaderState);
    const bool pageWrite = m_bootLoaderState == RUVO_BL_TOOL_ST_SEND_PAGE;
    // True just after stepPollStatus__ has handed control back. A state entered without saving has
    // itself as last state and so begins by sending.
    if (m_bootLoaderLastState == RUVO_BL_TOOL_ST_POLL_STATUS) {
        if (m_bootLoaderLastError == RUVO_BOOT_ERR_OK) {
            clearStateCounters__();
            if (pageWrite) {
                // The page number moves on after confirmed success, so a repeated send goes to the
                // same address. The blank check, the one other command followed by PREPARE_PAGE,
                // starts the numbering at 0.
                ++m_actualPageNum;
            } else if (command.successState == RUVO_BL_TOOL_ST_PREPARE_PAGE) {
                m_actualPageNum = 0;
            }
            m_pageWriteTryCount = 0;
            setBLState(command.successState, RUVOBL_PURGE_STATE);
        } else if (pageWrite) {
            // A failed page is not written again; the result is read a few times before giving up.
            ++m_pageWriteTryCount;
            if (m_pageWriteTryCount > MAX_PAGE_RESULT_TRIES) {
                debugText__(command.mask, "%s: Error occurred!", command.prefix);
                setBLState(RUVO_BL_TOOL_ST_ERROR, RUVOBL_SAVE_STATE);
            }
        } else {
            debugText__(command.mask, "%s: Error occurred!", command.prefix);
            setBLState(RUVO_BL_TOOL_ST_ERROR, RUVOBL_SAVE_STATE);
        }
        return;
    }
    // Tested before the timer, so a reply that arrives in the same pass as the timeout still
    // counts.
    if (isReplyTo__(msg, command.code)) {
        if (pageWrite) {
            m_bootLoaderStateCount = 0;
            // Delays the first status request after a page by one interval. After the other
            // commands the timer is 0 and polling starts at once.
            m_bootLoaderStateTimer = RUVOBL_STATUS_REQ_INTERVALL_MS;
        } else {
            clearStateCounters__();
        }
        debugText__(command.mask, "%s: Reply received!", command.prefix);
        // The state must be saved here, because stepPollStatus__ uses it to find its way back to
        // the right command.
        setBLState(RUVO_BL_TOOL_ST_POLL_STATUS, RUVOBL_SAVE_STATE);
        return;
    }
    if (m_bootLoaderStateTimer != 0) {
        return;
    }
    ++m_bootLoaderStateCount;
    if (m_bootLoaderStateCount <= RUVOBL_MAX_STATUS_REQ_CNT) {
        sendCommand__();
        // Page writes wait for their reply with a timeout of their own.
        m_bootLoaderStateTimer = pageWrite ? RUVOBL_WAIT_SENDPAGE_REPLY_TO_MS : RUVOBL_DEFAULT_TIMEOUT_MS;
    } else {
        clearStateCounters__();
        debugText__(command.mask, "%s: Error! No reply from BL!", command.prefix);
        setBLState(RUVO_BL_TOOL_ST_ERROR, RUVOBL_SAVE_STATE);
    }
}

// Sends the command of the current state without touching timer, count or state, so stepCommand__
// can call it again for each retry.
void CRuvoBL::sendCommand__()
{
    const CommandInfo& command = commandOf(m_bootLoaderState);
    switch (m_bootLoaderState) {
    case RUVO_BL_TOOL_ST_SET_MODE_TO_BL:
    case RUVO_BL_TOOL_ST_SET_MODE_TO_APP: {
        bool appMode = m_bootLoaderState == RUVO_BL_TOOL_ST_SET_MODE_TO_APP;
        sendBLSetBLMode(appMode);
        debugText__(command.mask, "BL-SetMode: Sent change mode to %s...", appMode ? "APP" : "BL");
        break;
    }
    case RUVO_BL_TOOL_ST_ERASE_APP:
        sendBLEraseAppRequest();
        debugText__(command.mask, "BL-Erase APP: Sent erase app command...");
        break;
    case RUVO_BL_TOOL_ST_APP_BLANK_CHECK:
        sendBLBlankCheckRequest();
        debugText__(command.mask, "BL-BlankChk: Sent blank check request...");
        break;
    case RUVO_BL_TOOL_ST_CHECK_APP:
        sendBLCheckAppRequest();
        debugText__(command.mask, "BL-ChkAppCRC: Sent APP-check request...");
        break;
    default: {
        // For a base of 0x00404400, a page size of 512 and page number 3 the address is
        // 0x00404A00. The log counts from 1 and calls it page 4.
        uint32_t address =
            m_bootLoadingData.getBinFileAddressOffset() + m_blControllerInfos.pageSize * m_actualPageNum;
        sendBLWritePage(address, m_pPageDataDirBufAcc, m_blControllerInfos.pageSize);
        debugText__(command.mask, "BL-SendPage: Sent page (%u) Address = %08Xh ...", m_actualPageNum + 1, address);
        break;
    }
    }
}

// Fills the page buffer with the next page worth sending, passing over any number of empty ones in
// a single call. When none is left it moves on to the application check.
void CRuvoBL::stepPreparePage__()
{
    const uint32_t areaSize = m_appFlashSize;
    const uint32_t pageSize = m_blControllerInfos.pageSize;
    // Rounds up so that a partial last page counts: 1000 bytes in pages of 512 give (1000 + 511) /
    // 512 = 2.
    const uint32_t pages = static_cast<uint32_t>((static_cast<uint64_t>(areaSize) + pageSize - 1) / pageSize);
    while (m_actualPageNum < pages) {
        const uint64_t pageStart = static_cast<uint64_t>(pageSize) * m_actualPageNum;
        // Starts with all bits set; a single byte other than 0xFF clears at least one of them for
        // good.
        uint32_t andOfBytes = ALL_PAGE_BYTES_EMPTY;
        for (uint32_t i = 0; i < pageSize; ++i) {
            // A last page that reaches beyond the area is padded with zeros.
            uint64_t index = pageStart + i;
            // The test also keeps the read inside the application area. One padding zero makes the
            // page count as not empty, so a partial last page is sent.
            m_pPageDataDirBufAcc[i] = index < areaSize ? m_pBootLoadingDataDirBufAcc[index] : 0;
            andOfBytes &= m_pPageDataDirBufAcc[i];
        }
        // Leaving a page out relies on the erase and blank check that ran before the first page.
        if (andOfBytes == ALL_PAGE_BYTES_EMPTY) {
            debugText__(RUVO_BL_TOOL_DBG_PREPARE_PAGE, "BL-PrepPage: Skipping empty page number (%u) of (%u)",
                        m_actualPageNum + 1, pages);
            ++m_actualPageNum;
            continue;
        }
        debugText__(RUVO_BL_TOOL_DBG_PREPARE_PAGE, "BL-PrepPage: Prepared page number (%u) of (%u)",
                    m_actualPageNum + 1, pages);
        // The prepared page stays in the buffer during sending and polling, so a retry transmits
        // the same bytes. stepCommand__ raises the page number afterwards.
        setBLState(RUVO_BL_TOOL_ST_SEND_PAGE, RUVOBL_PURGE_STATE);
        break;
    }
    if (m_actualPageNum >= pages) {
        debugText__(RUVO_BL_TOOL_DBG_PREPARE_PAGE, "BL-PrepPage: All pages done!");
        setBLState(RUVO_BL_TOOL_ST_CHECK_APP, RUVOBL_PURGE_STATE);
    }
    if (pages > 0) {
        // With 478 pages and page number 238 this gives 239 * 100 / 478 = 50. After the last page
        // the result is at least 100 and is not stored, which leaves 100 to the ended states.
        uint64_t percent = (static_cast<uint64_t>(m_actualPageNum) + 1) * 100 / pages;
        if (percent >= 2 && percent <= 99) {
            m_progressPC = static_cast<int8_t>(percent);
        }
    }
}

// Asks for the status until the bootloader reports idle, then returns to the command that started
// the poll. Idle means finished, not successful; the error code is passed on for stepCommand__ to
// judge. The error state ends the run here.
void CRuvoBL::stepPollStatus__(const RUVO_BOOTLOADER_MESSAGE* msg)
{
    if (isReplyTo__(msg, RUVO_BOOT_CMD_STATUS_REQ)) {
        std::string stateText;
        std::string errorText;
        getBootloaderStateToNumber(msg->param[1], stateText);
        getBootloaderErrorToNumber(msg->param[2], errorText);
        debugText__(POLL_STATUS_DEBUG_MASK, "BL-Status: Received reply! Status: RST=%d ST=%s ERR=%s", msg->param[0],
                    stateText.c_str(), errorText.c_str());
        m_bootLoaderLastError = msg->param[2];
        if (msg->param[1] == RUVO_BOOT_ST_IDLE) {
            clearStateCounters__();
            setLastBLState(RUVOBL_SAVE_STATE);
        } else if (msg->param[1] == RUVO_BOOT_ST_ERROR) {
            debugText__(POLL_STATUS_DEBUG_MASK, "BL-Status: Fatal bootloader Error!");
            setBLState(RUVO_BL_TOOL_ST_ERROR, RUVOBL_SAVE_STATE);
        }
        // A reply with some other state just waits for the next request. It does not reset the
        // count, so five requests are the limit for one command, however often the device answers.
        return;
    }
    if (m_bootLoaderStateTimer != 0) {
        return;
    }
    ++m_bootLoaderStateCount;
    if (m_bootLoaderStateCount <= MAX_STATUS_REQUESTS) {
        sendBLStatusRequest();
        // Until the reply arrives no result counts as valid, so the outcome of an earlier command
        // cannot be taken for this one.
        m_bootLoaderLastError = RUVO_BOOT_ERR_INVALID;
        m_bootLoaderStateTimer = RUVOBL_DEFAULT_TIMEOUT_MS;
        debugText__(POLL_STATUS_DEBUG_MASK, "BL-Status: Sent status request...");
    } else {
        clearStateCounters__();
        debugText__(POLL_STATUS_DEBUG_MASK, "BL-Status: Error! Sent status request -> No reply from BL!");
        setBLState(RUVO_BL_TOOL_ST_ERROR, RUVOBL_SAVE_STATE);
    }
}

// Reached after the application check and the switch to application mode have succeeded. If three
// reset requests stay unanswered the run ends as an error, although the pages are already written
// and checked.
void CRuvoBL::stepFinish__(const RUVO_BOOTLOADER_MESSAGE* msg)
{
    if (isReplyTo__(msg, RUVO_BOOT_CMD_RESET_REQUEST)) {
        clearStateCounters__();
        debugText__(RUVO_BL_TOOL_DBG_STATES, "BL-Ended!");
        setBLState(RUVO_BL_TOOL_ST_DONE, RUVOBL_PURGE_STATE);
        return;
    }
    if (m_bootLoaderStateTimer != 0) {
        return;
    }
    ++m_bootLoaderStateCount;
    if (m_bootLoaderStateCount <= MAX_RESET_REQUESTS) {
        sendBLResetRequest();
        m_bootLoaderStateTimer = RUVOBL_DEFAULT_TIMEOUT_MS;
        debugText__(RUVO_BL_TOOL_DBG_CHECK_APP, "BL-Finish: Sent reset request...");
    } else {
        clearStateCounters__();
        debugText__(RUVO_BL_TOOL_DBG_CHECK_APP, "BL-Finish: Error? No reply from BL, but target might be restarting!");
        setBLState(RUVO_BL_TOOL_ST_ERROR, RUVOBL_SAVE_STATE);
    }
}

// Logs a failure once. Entering ERROR saves the failing state, so the two fields differ on the
// first call and are made equal below. DONE is entered without saving and returns at once.
void CRuvoBL::stepEnded__()
{
    if (m_bootLoaderLastState == m_bootLoaderState) {
        return;
    }
    if (m_bootLoaderState == RUVO_BL_TOOL_ST_ERROR) {
        debugText__(RUVO_BL_TOOL_DBG_STATES, "BL-Ended with error - last State was %u", m_bootLoaderLastState);
    }
    m_bootLoaderLastState = m_bootLoaderState;
}
