/*
 * Sends service commands to one base through the communicator and collects the answers. A command
 * passes through sendCommand__(), and drainReplies__() then empties what has arrived for this
 * address, so that a later command does not count an old reply as its own.
 */
#include "hardware/base/Base.h"

#include "comm/protocols/CCom.h"
#include "comm/protocols/application/asciiservice/CAsciiServiceIO.h"
#include "comm/protocols/application/asciiservice/CAsciiServiceRel.h"
#include "comm/protocols/application/asciiservice/CAsciiServiceRst.h"
#include "tools/CLogger.h"

namespace norvane {
namespace hardware {

namespace {
const char* const BRICK_COUNTER_ERROR = "BRICK counter muss zwischen 1 und 16 sein!";
}

Base::Base(protocols::CCom* communicator) : I2cHost(communicator, BASE_I2CHOST_STD_ADDRESS) {}

Base::~Base() {}

int Base::readSerial()
{
    serial_ = Serial("basebasebasebase");
    return 0;
}

uint8_t Base::calculateBaseAddress(uint8_t base)
{
    // Base 6 gives 17 * 6 + 1 = 103; from base 15 on the cast wraps, as 256 becomes 0.
    return static_cast<uint8_t>(17 * base + 1);
}

// Takes over `msg` and deletes it whether or not the send succeeded, so callers pass a new object
// and keep no pointer.
bool Base::sendCommand__(protocols::IApplicationMsg* msg)
{
    communicator_->deliver(msg, address());
    bool sent = communicator_->send(1) == protocols::COM_STATE_OK;
    delete msg;
    return sent;
}

int Base::drainReplies__(bool log)
{
    int count = 0;
    for (protocols::IApplicationMsg* reply = communicator_->receive(address()); reply != nullptr;
         reply = communicator_->receive(address())) {
        if (log) {
            LOGGER(reply->print().c_str(), tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        }
        delete reply;
        ++count;
    }
    return count;
}

int Base::resetBrick(int cnt, bool value)
{
    if (cnt < 1 || cnt > 16) {
        tools::CLogger::getInstance()->error(BRICK_COUNTER_ERROR, tools::LOG_LEVEL_BASIC, __FILE__, __LINE__,
                                             __FUNCTION__);
        LOGGER(cnt, tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        throw BRICK_COUNTER_ERROR;
    }
    // Ports count from 1 but the command counts from 0: port 16 goes out as 15.
    sendCommand__(new protocols::CAsciiServiceRst(cnt - 1, value));
    drainReplies__(false);
    return 0;
}

int Base::setRelais(int relais, bool value)
{
    if (!sendCommand__(new protocols::CAsciiServiceRel(relais, value))) {
        return -1;
    }
    // Replies are only logged here; silence from the base is no failure.
    drainReplies__(true);
    return 0;
}

int Base::setServiceIO(int pin, bool value)
{
    if (!sendCommand__(new protocols::CAsciiServiceIO(pin, value))) {
        return -1;
    }
    // The number of replies decides, not their content: one reply of any kind gives 0.
    return drainReplies__(true) > 0 ? 0 : -1;
}

} // namespace hardware
} // namespace norvane
