/*
 * Carries command lines and bootloader requests to one brick and sorts what comes back. Both kinds
 * of sending end in processMessageToBrick_, which repeats a failed send; readRuvoMsgFromBrick_
 * hands device messages to the caller and parks the others in the brick. The rest is a
 * reply-driven sequence that brings a brick out of its bootloader: processBootloaderMessage waits
 * for the third id, then each idle reply triggers the next command in stepAfterIdle__. Meanwhile
 * task has to be called regularly, since it asks for the status that brings those replies and ends
 * the wait when they stay away.
 */
#include "railroad/hardware/brick/BrickWM.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>

#include "comm/protocols/application/asciiservice/CAsciiServiceMsg.h"
#include "comm/protocols/application/binaryservice/CBinaryServiceMsg.h"
#include "comm/protocols/application/bootloader/RuvoBL.h"
#include "comm/protocols/application/ruvo/RuvoAppMsg.h"
#include "tools/CLogger.h"
#include "tools/ClockSource.h"
#include "tools/TextTools.h"

namespace norvane {
namespace hardware {

using protocols::IApplicationMsg;
using protocols::RuvoAppMsg;
using tools::CLogger;
using tools::LOG_LEVEL_BASIC;

namespace {

// Byte positions of a received bootloader message.
const int BYTE_COMMAND = RUVO_BOOTLOADER_MSG_OFFSET_CMD;
// The highest of the three parameter positions, so one size check against it in
// processBootloaderMessage covers the state and error bytes too.
const int BYTE_ID_COUNT = RUVO_BOOTLOADER_MSG_OFFSET_PARAM + 3;
const int BYTE_STATE = RUVO_BOOTLOADER_MSG_OFFSET_PARAM + 1;
const int BYTE_ERROR = RUVO_BOOTLOADER_MSG_OFFSET_PARAM + 2;
const int THIRD_ID = 3;
const int SHOWN_START = 20;

} // namespace

// Both state fields start at BOOTLOADER_STATE_INIT, so nothing is sent to the bootloader until its
// third id has been received.
BrickWM::BrickWM(Brick* brick, brick_working_mode_type_t type)
    : brick_(brick),
      bootloaderState__(BOOTLOADER_STATE_INIT),
      bootloaderLastState__(BOOTLOADER_STATE_INIT),
      taskCounter__(0),
      type__(type),
      lastProgressUs__(0)
{
    restartPatience__();
}

BrickWM::~BrickWM() {}

std::list<railroadcontrol::IBaseObject*> BrickWM::getObjects() const
{
    return {};
}

int BrickWM::addObject(railroadcontrol::IBaseObject* object, int channel)
{
    (void)object;
    (void)channel;
    return 0;
}

void BrickWM::removeObject(railroadcontrol::IBaseObject* object)
{
    (void)object;
}

void BrickWM::updateWorker() {}

int BrickWM::processMessageFromBrick(IApplicationMsg* msg)
{
    (void)msg;
    return 0;
}

brick_working_mode_type_t BrickWM::getType() const
{
    return type__;
}

void BrickWM::setType_(brick_working_mode_type_t type)
{
    type__ = type;
}

int BrickWM::processAsciiMessageToBrick(const char* format, ...) const
{
    // Two bytes more than the limit, so 98 characters and the closing zero fit. vsnprintf returns
    // the length the full text would have had: a line of 120 characters is cut in the buffer but
    // still gives 120, which the check below refuses.
    char text[MAX_LINE_LENGTH + 2] = {};
    va_list args;
    va_start(args, format);
    int length = vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    const std::string serial = brick_->getPnpSerial().getAsStr();
    // A cut line could set the device wrong: it is not sent at all.
    if (length < 0 || length > MAX_LINE_LENGTH) {
        CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                      "%s: command line of %d characters not sent: %s...", serial.c_str(), length,
                                      tools::TextTools::escaped(std::string(text).substr(0, SHOWN_START)).c_str());
        return -1;
    }
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "%s: %s", serial.c_str(),
           tools::TextTools::escaped(text).c_str());
    protocols::CAsciiServiceMsg msg;
    msg.setString(text);
    msg.terminate();
    return processMessageToBrick_(&msg);
}

int BrickWM::processMessageToBrick_(IApplicationMsg* msg) const
{
    // The countdown is also the result: 100 when the first send succeeds, 98 after two failures.
    // The loop repeats at once, without a pause, as long as sendMsgToBrick gives anything but 0.
    int counter = 100;
    int result = brick_->sendMsgToBrick(msg);
    while (result != 0 && counter >= 0) {
        LOGGER("Communication error", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        --counter;
        result = brick_->sendMsgToBrick(msg);
    }
    return counter;
}

RuvoAppMsg* BrickWM::readRuvoMsgFromBrick_() const
{
    for (int poll = 0; poll < MAX_POLLS_PER_READ; ++poll) {
        IApplicationMsg* msg = brick_->poll();
        // An empty poll ends the read early; the bound on the loop matters when messages of other
        // protocols keep coming.
        if (msg == nullptr) {
            return nullptr;
        }
        // The protocol type has to be tested first, because the static_cast itself checks nothing.
        if (msg->getAppProtType() == protocols::APP_PROT_TYPE_RUVO) {
            return static_cast<RuvoAppMsg*>(msg);
        }
        CLogger::getInstance()->warning("rxMsg stored for later use", LOG_LEVEL_BASIC, __FILE__, __LINE__,
                                        __FUNCTION__);
        CLogger::getInstance()->warning(tools::TextTools::escaped(msg->print()), LOG_LEVEL_BASIC, __FILE__, __LINE__,
                                        __FUNCTION__);
        // The pointer itself is queued, so the message must stay alive until whoever empties the
        // list has finished with it.
        brick_->receivedMsgsForLaterUse.push_back(msg);
    }
    return nullptr;
}

void BrickWM::sendLines_(const std::list<std::string>& lines) const
{
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "%d lines", static_cast<int>(lines.size()));
    for (const std::string& line : lines) {
        LOGGER(tools::TextTools::escaped(line), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        if (!line.empty()) {
            // The line is an argument and not the format, because a percent sign in it would be
            // read as a conversion. A line that is refused or fails does not stop those after it.
            processAsciiMessageToBrick("%s", line.c_str());
        }
    }
}

bool BrickWM::hasDataBytes_(const RuvoAppMsg& msg, int count) const
{
    if (msg.getDataSize() >= count) {
        return true;
    }
    CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                  "brick %s at %d: message of information type %d with %d data bytes, %d needed: "
                                  "dropped",
                                  brick_->getPnpSerial().getAsStr().c_str(), static_cast<int>(brick_->address()->i2c()),
                                  static_cast<int>(msg.informationType()), msg.getDataSize(), count);
    return false;
}

std::string BrickWM::keyBitsText_(int bits)
{
    std::string text;
    // Bits above 11 are ignored: 0x1005 gives "000000000101".
    for (int bit = 11; bit >= 0; --bit) {
        text += ((bits >> bit) & 1) ? '1' : '0';
    }
    return text;
}

// Keeps one step of history. Called first with a step and then with BOOTLOADER_STATE_POLL_STATUS,
// it leaves that step in bootloaderLastState__, where stepAfterIdle__ looks up what has just been
// completed.
void BrickWM::setBootloaderState__(brick_wm_bootloader_state_t state)
{
    bootloaderLastState__ = bootloaderState__;
    bootloaderState__ = state;
}

void BrickWM::restartPatience__()
{
    lastProgressUs__ = tools::ClockSource::getInstance()->microseconds();
}

void BrickWM::sendBootloaderCommand__(int command, int mode)
{
    // Status requests recur throughout the wait, so they are kept out of the log.
    if (command != RUVO_BOOT_CMD_STATUS_REQ) {
        LOGGER("", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    }
    RUVO_BOOTLOADER_MESSAGE request = {};
    request.cmd = static_cast<uint8_t>(command);
    if (command == RUVO_BOOT_CMD_SET_BL_MODE) {
        request.param[0] = static_cast<uint8_t>(mode);
    }
    // getBinBufferFromBLMsg supplies the buffer, and it goes back through freeRuvoBinBuffer only
    // after the send has ended.
    uint8_t* bytes = nullptr;
    uint32_t size = 0;
    if (!CRuvoBL::getBinBufferFromBLMsg(request, &bytes, size)) {
        return;
    }
    protocols::CBinaryServiceMsg msg;
    msg.deserialize(reinterpret_cast<char*>(bytes), static_cast<int>(size));
    processMessageToBrick_(&msg);
    CRuvoBL::freeRuvoBinBuffer(bytes);
}

int BrickWM::processBootloaderMessage(IApplicationMsg* msg)
{
    protocols::CBinaryServiceMsg* reply = dynamic_cast<protocols::CBinaryServiceMsg*>(msg);
    if (reply == nullptr || reply->size() <= BYTE_ID_COUNT) {
        return 0;
    }
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(reply->data());
    // Before the third id nothing else counts, not even an idle reply. The change from INIT to
    // POLL_STATUS leaves INIT as the last state, which makes the CRC check the first command.
    if (bootloaderState__ == BOOTLOADER_STATE_INIT) {
        if ((bytes[BYTE_COMMAND] & RUVO_BOOT_CMD_MASK) == RUVO_BOOT_CMD_ID_INFO && bytes[BYTE_ID_COUNT] == THIRD_ID) {
            LOGGER("3rd bootloader id received", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            setBootloaderState__(BOOTLOADER_STATE_POLL_STATUS);
            restartPatience__();
        }
        return 0;
    }
    if (bootloaderState__ != BOOTLOADER_STATE_POLL_STATUS || bytes[BYTE_STATE] != RUVO_BOOT_ST_IDLE) {
        return 0;
    }
    // An error leaves the step and the patience clock untouched: task goes on asking for the
    // status, and if no error-free idle reply follows, the wait ends by timeout.
    if (bytes[BYTE_ERROR] > RUVO_BOOT_ERR_OK) {
        LOGGER("error", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return 0;
    }
    restartPatience__();
    return stepAfterIdle__();
}

int BrickWM::stepAfterIdle__()
{
    // A zero counter makes the next task call ask for the status at once. The last state then
    // selects the command: CRC check, mode 0, mode 1, reset, with one idle reply needed before
    // each of them.
    taskCounter__ = 0;
    switch (bootloaderLastState__) {
    case BOOTLOADER_STATE_INIT:
        LOGGER("BOOTLOADER_STATE_INIT", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        sendBootloaderCommand__(RUVO_BOOT_CMD_CHECK_APP_CRC);
        setBootloaderState__(BOOTLOADER_STATE_CHECK_CRC);
        setBootloaderState__(BOOTLOADER_STATE_POLL_STATUS);
        return 0;
    case BOOTLOADER_STATE_CHECK_CRC:
        LOGGER("BOOTLOADER_STATE_CHECK_CRC", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        sendBootloaderCommand__(RUVO_BOOT_CMD_SET_BL_MODE, 0);
        setBootloaderState__(BOOTLOADER_STATE_SEND_BL_MODE);
        setBootloaderState__(BOOTLOADER_STATE_POLL_STATUS);
        return 0;
    case BOOTLOADER_STATE_SEND_BL_MODE:
        LOGGER("BOOTLOADER_STATE_SEND_BL_MODE", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        sendBootloaderCommand__(RUVO_BOOT_CMD_SET_BL_MODE, 1);
        setBootloaderState__(BOOTLOADER_STATE_SEND_APP_MODE);
        setBootloaderState__(BOOTLOADER_STATE_POLL_STATUS);
        return 0;
    case BOOTLOADER_STATE_SEND_APP_MODE:
        sendBootloaderCommand__(RUVO_BOOT_CMD_RESET_REQUEST);
        // Both fields are set directly, because setBootloaderState__ would leave POLL_STATUS as
        // the last state and the next release would then start in the default branch.
        bootloaderState__ = BOOTLOADER_STATE_INIT;
        bootloaderLastState__ = BOOTLOADER_STATE_INIT;
        return 1;
    default:
        LOGGER("default", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        bootloaderState__ = BOOTLOADER_STATE_INIT;
        bootloaderLastState__ = BOOTLOADER_STATE_INIT;
        return 0;
    }
}

int BrickWM::task()
{
    if (bootloaderState__ != BOOTLOADER_STATE_POLL_STATUS) {
        return 0;
    }
    // Counted from the last accepted reply, not from the start of the release, so each step has
    // the full 30 seconds. Giving up changes no state; further calls return 1 as well until such a
    // reply arrives.
    uint64_t waitedUs = tools::ClockSource::getInstance()->microseconds() - lastProgressUs__;
    if (waitedUs >= static_cast<uint64_t>(RELEASE_PATIENCE_S) * 1000000u) {
        CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                      "bootloader of brick at %d gave no idle reply for %d s: release given up",
                                      static_cast<int>(brick_->address()->i2c()), RELEASE_PATIENCE_S);
        return 1;
    }
    // Sending sets the counter to 10 and the next ten turns count it down, so without an idle
    // reply a request goes out on every eleventh turn.
    if (taskCounter__ == 0) {
        taskCounter__ = STATUS_REQUEST_TURNS;
        sendBootloaderCommand__(RUVO_BOOT_CMD_STATUS_REQ);
    } else {
        --taskCounter__;
    }
    return 0;
}

} // namespace hardware
} // namespace norvane
