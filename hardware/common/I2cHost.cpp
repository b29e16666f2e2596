/*
 * Moves a bus device to a new I2C address in two commands, SET and then RST, both sent to the old
 * address. After the reset it listens at the new address and either frees what arrives or hands it
 * to checkAndDeleteOrStoreMsg__(). The stored address changes only at the very end, so each early
 * return leaves the object pointing at the old one. The calls block, since the waits between the
 * steps are part of the sequence.
 */
#include "hardware/common/I2cHost.h"

#include "comm/protocols/CCom.h"
#include "comm/protocols/application/asciiservice/CAsciiServiceI2cHost.h"
#include "comm/protocols/application/ruvo/RuvoAppMsg.h"
#include "tools/CLogger.h"
#include "tools/Delay.h"

namespace norvane {
namespace hardware {

using protocols::CAsciiServiceI2cHost;
using protocols::IApplicationMsg;
using protocols::RuvoAppMsg;
using tools::Delay;

namespace {
const long HIGHEST_DEVICE_ADDRESS = 127;
}

I2cHost::I2cHost(protocols::CCom* communicator) : communicator_(communicator), address__(I2CHOST_STD_ADDRESS) {}

I2cHost::I2cHost(protocols::CCom* communicator, int address) : communicator_(communicator), address__(address) {}

I2cHost::~I2cHost() {}

interfaces::CI2cAddress* I2cHost::address()
{
    return &address__;
}

int I2cHost::changeHostAddress(interfaces::CI2cAddress addr, std::deque<IApplicationMsg*>* storageForMsg)
{
    // A device told to move beyond the 7-bit range could not be reached again.
    if (addr.i2c() < 0 || addr.i2c() > HIGHEST_DEVICE_ADDRESS) {
        tools::CLogger::getInstance()->error(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                             "Error during SET: no device address %ld", addr.i2c());
        return -1;
    }
    // The range check above makes this narrowing lossless. The message stays owned here and is
    // deleted once send() has returned.
    CAsciiServiceI2cHost* set = new CAsciiServiceI2cHost(CAsciiServiceI2cHost::SET, static_cast<uint8_t>(addr.i2c()));
    communicator_->deliver(set, &address__);
    bool sent = communicator_->send(1) == protocols::COM_STATE_OK;
    delete set;
    if (!sent) {
        tools::CLogger::getInstance()->error("Error during SET", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__,
                                             __FUNCTION__);
        LOGGER("", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return -1;
    }
    Delay::getInstance()->ms(20);
    // Takes one message waiting at the old address off the endpoint and frees it; with none there,
    // deleting null does nothing.
    delete communicator_->receive(&address__);

    CAsciiServiceI2cHost* rst = new CAsciiServiceI2cHost(CAsciiServiceI2cHost::RST, 0);
    // address__ still holds the old address here, which is where the reset has to go.
    communicator_->deliver(rst, &address__);
    sent = communicator_->send(1) == protocols::COM_STATE_OK;
    delete rst;
    if (!sent) {
        tools::CLogger::getInstance()->error("Error during RST", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__,
                                             __FUNCTION__);
        LOGGER("", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return -1;
    }
    Delay::getInstance()->ms(10);
    // Three reads with 20 ms between them and none after the last: together with the 10 ms above,
    // listening ends about 50 ms after the reset was sent. An empty read does not end the loop,
    // because a message may still come later.
    for (int i = 0; i < 3; ++i) {
        IApplicationMsg* reply = communicator_->receive(&addr);
        if (reply != nullptr) {
            if (storageForMsg != nullptr) {
                checkAndDeleteOrStoreMsg__(reply, storageForMsg);
            } else {
                delete reply;
            }
        }
        if (i < 2) {
            Delay::getInstance()->ms(20);
        }
    }
    address__.set(addr.i2c());
    return 0;
}

void I2cHost::checkAndDeleteOrStoreMsg__(IApplicationMsg* reply, std::deque<IApplicationMsg*>* storageForMsg)
{
    // A reply of another message class gives null here and is deleted like any other unwanted one.
    // A stored reply belongs to whoever owns the deque, so it must not be freed here as well.
    RuvoAppMsg* appMsg = dynamic_cast<RuvoAppMsg*>(reply);
    if (appMsg != nullptr && appMsg->informationType() == RuvoAppMsg::IT_PNP_ID) {
        tools::CLogger::getInstance()->warning("aAppMsg stored for later usage", tools::LOG_LEVEL_BASIC, __FILE__,
                                               __LINE__, __FUNCTION__);
        tools::CLogger::getInstance()->warning(appMsg->print(), tools::LOG_LEVEL_BASIC, __FILE__, __LINE__,
                                               __FUNCTION__);
        storageForMsg->push_back(reply);
        return;
    }
    delete reply;
}

} // namespace hardware
} // namespace norvane
