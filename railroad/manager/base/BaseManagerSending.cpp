/*
 * Brings command lines and messages to the bricks over I2C, to one plug by its serial or to all by
 * the general call. A line is formatted and checked for length, wrapped in an ASCII message and
 * handed to the base I2C, for a single plug by way of its entry in pnps__. It can be dropped on
 * the way, and the caller gets no result back. For driving, sendCommandToBrick__ first asks for
 * the state that fits the decoder type and then sends the drive line, which the brick's train mode
 * may hold back until its AC sync.
 */
#include <cstdio>

#include "comm/protocols/CCom.h"
#include "comm/protocols/application/asciiservice/CAsciiServiceMsg.h"
#include "hardware/brain/Brain.h"
#include "railroad/hardware/brick/BrickCommands.h"
#include "railroad/hardware/brick/BrickWMMux.h"
#include "railroad/hardware/brick/BrickWMTrain.h"
#include "railroad/manager/base/BaseManager.h"
#include "railroad/railroadobjects/BrickTables.h"
#include "system/interfaces/i2c/CI2cAddress.h"
#include "template/Settings.h"
#include "tools/CLogger.h"
#include "tools/TextTools.h"

namespace norvane {
namespace railroadcontrol {

using hardware::Brick;
using protocols::IApplicationMsg;
using tools::CLogger;
using tools::LOG_LEVEL_BASIC;
using tools::TextTools;

namespace {

// Characters of a refused line shown in its error line.
const size_t SHOWN_START = 20;

} // namespace

// Returns false when the text is longer than limit. vsnprintf returns the full length even when it
// had to cut the text, so an overlong line is refused whole and not sent in part; a negative
// result is a formatting error. On false, line stays untouched. The call uses up args, so the
// caller must not read them again.
bool BaseManager::formatLine__(int limit, std::string& line, const char* format, va_list args)
{
    char text[MAX_GENERAL_CALL_LINE_LENGTH + 2] = {};
    int length = vsnprintf(text, sizeof(text), format, args);
    if (length < 0 || length > limit) {
        CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                      "command line of %d characters not sent: %s...", length,
                                      TextTools::escaped(std::string(text).substr(0, SHOWN_START)).c_str());
        return false;
    }
    line = text;
    return true;
}

void BaseManager::sendMessageToBrick__(Brick* brick, IApplicationMsg* msg)
{
    if (brick == nullptr || brain_ == nullptr) {
        return;
    }
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "%s <- %s",
           TextTools::escaped(brick->getPnpSerial().getAsStr()).c_str(),
           TextTools::escaped(msg->print()).c_str());
    brain_->baseI2c()->deliver(msg, brick->address());
    brain_->baseI2c()->send(1);
}

// The message goes to the brick that pnps__ lists for the id, and for a plug in a multiplexer only
// if that channel can be activated. The ASCII senders pass a message from their own stack, so
// nothing may keep the pointer after the return.
void BaseManager::sendMessageToId__(const hardware::Serial& id, IApplicationMsg* msg)
{
    hardware::PnpContainer::iterator holder = pnps__.find(id);
    if (holder == pnps__.end() || holder->second == nullptr) {
        return;
    }
    // A multiplexer drives one channel at a time: the others stay quiet.
    hardware::BrickWMMux* mux = boxes__.find(id) == boxes__.end() ? nullptr : plugIsInMux__(id);
    if (mux != nullptr && !mux->activateable(id)) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
               "%s: message will not be sent because the plug is deactivated",
               TextTools::escaped(id.getAsStr()).c_str());
        return;
    }
    sendMessageToBrick__(holder->second, msg);
}

void BaseManager::sendAsciiMessageToId__(const hardware::Serial& id, const char* format, ...)
{
    if (pnps__.find(id) == pnps__.end()) {
        return;
    }
    std::string line;
    va_list args;
    va_start(args, format);
    bool formatted = formatLine__(MAX_PLUG_LINE_LENGTH, line, format, args);
    // Ended before the result is looked at, so that the early return does not leave the list open.
    va_end(args);
    if (!formatted) {
        return;
    }
    protocols::CAsciiServiceMsg msg(line);
    msg.terminate();
    sendMessageToId__(id, &msg);
}

void BaseManager::sendMessageAsGeneralCall__(protocols::CAsciiServiceMsg* brickMsg)
{
    if (brickMsg == nullptr || brain_ == nullptr) {
        return;
    }
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "G_C <- %s",
           TextTools::escaped(brickMsg->print()).c_str());
    brain_->baseI2c()->deliver(brickMsg, i2cGeneralCallAddr__);
    brain_->baseI2c()->send(1);
}

void BaseManager::sendAsciiMessageAsGeneralCall__(const char* format, ...)
{
    std::string line;
    va_list args;
    va_start(args, format);
    bool formatted = formatLine__(MAX_GENERAL_CALL_LINE_LENGTH, line, format, args);
    va_end(args);
    if (!formatted) {
        return;
    }
    protocols::CAsciiServiceMsg msg(line);
    msg.terminate();
    sendMessageAsGeneralCall__(&msg);
}

// Asks the brick for the state that belongs to the decoder type, and sends nothing when it is
// already there or in pure digital operation. An unknown serial or decoder type is logged and
// leaves the brick as it is.
void BaseManager::sendDecoderTypeToBrick__(const hardware::Serial& pnpID, int decoderType)
{
    if (Settings::getInstance()->isPureDigital()) {
        return;
    }
    hardware::PnpContainer::iterator holder = pnps__.find(pnpID);
    if (holder == pnps__.end() || holder->second == nullptr) {
        CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                      "pnpID %s ist nicht in pnps__ enthalten",
                                      TextTools::escaped(pnpID.getAsStr()).c_str());
        return;
    }
    Brick* brick = holder->second;
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "brick state: %d", brick->getStateAsInt());
    std::map<int, hardware::brick_state_t>::const_iterator wanted = decoderTypeStateMap.find(decoderType);
    if (wanted == decoderTypeStateMap.end()) {
        CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                      "decoderType %d ist nicht in decoderTypeStateMap enthalten", decoderType);
        return;
    }
    if (brick->getState() == wanted->second) {
        return;
    }
    switch (wanted->second) {
    case hardware::BRICK_SM_DC_PWM_HL:
        sendAsciiMessageToId__(pnpID, "%s", hardware::BrickCommands::RUVO_SUBMODE_DC);
        break;
    case hardware::BRICK_SM_AC_PWM_SYNC: {
        // Asked without waiting: the brick's drive lines wait for its answer
        // instead of every other brick.
        hardware::BrickWMTrain* train =
            dynamic_cast<hardware::BrickWMTrain*>(getBrickWorkingMode__(brick->getPnpSerial()));
        if (train == nullptr) {
            CLogger::getInstance()->error("BrickWorkingMode is not Train", LOG_LEVEL_BASIC, __FILE__, __LINE__,
                                          __FUNCTION__);
        } else if (isInABox__(pnpID)) {
            LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Gleisanschluss %s ist in MUX-AC",
                   TextTools::escaped(pnpID.getAsStr()).c_str());
        } else {
            train->setAcSync();
        }
        break;
    }
    default:
        // The digital mode is set by the digital-train task.
        break;
    }
}

// Sends a drive line, or leaves it with the brick's train mode if that holds it until the AC sync.
// Plugs in a box skip this and send at once, as sendDecoderTypeToBrick__ asks for no sync there
// either.
void BaseManager::sendDriveLineToId__(const hardware::Serial& id, const std::string& line)
{
    hardware::PnpContainer::iterator holder = pnps__.find(id);
    hardware::BrickWMTrain* train =
        holder == pnps__.end() || holder->second == nullptr || isInABox__(id)
            ? nullptr
            : dynamic_cast<hardware::BrickWMTrain*>(workingModeOf__(holder->second->getPnpSerial()));
    if (train != nullptr && train->holdUntilAcSync(line)) {
        return;
    }
    // Passed as an argument and not as the format, so a percent sign in the line goes out as it
    // is.
    sendAsciiMessageToId__(id, "%s", line.c_str());
}

// State first, line second: the other way round the line would go out before the sync it has to
// wait for was asked for. Channels count from 0 here and from 1 in the command: channel 2 adds "
// 3".
void BaseManager::sendCommandToBrick__(const hardware::Serial& bridgeSerial, const std::string& command,
                                       int decoderType, bool useChannel, int channel)
{
    sendDecoderTypeToBrick__(bridgeSerial, decoderType);
    sendDriveLineToId__(bridgeSerial, useChannel ? command + " " + std::to_string(channel + 1) : command);
}

} // namespace railroadcontrol
} // namespace norvane
