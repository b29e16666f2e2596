/*
 * Connects the bootloader model to the simulated bus. An incoming binary service message is
 * unwrapped and handed to the model, and each reply block is wrapped again and queued for the
 * controller to fetch. The model decides what to answer; this class deals with the message form
 * and the device's bus address.
 */
#include "simulation/bootloader/CSimulatedBootloader.h"

#include "comm/protocols/application/binaryservice/CBinaryServiceMsg.h"
#include "tools/CLogger.h"

namespace norvane {
namespace simulation {

CSimulatedBootloader::CSimulatedBootloader(int address, std::shared_ptr<tools::IMonotonicClock> clock)
    : CSimulatedDevice(address, clock)
{
}

CSimulatedBootloader::CSimulatedBootloader(int address, std::shared_ptr<tools::IMonotonicClock> clock,
                                           const CBootloaderModel::identity_t& identity)
    : CSimulatedDevice(address, clock), model__(identity)
{
}

CBootloaderModel& CSimulatedBootloader::model()
{
    return model__;
}

void CSimulatedBootloader::announce()
{
    queueBlock__(model__.announcement());
}

bool CSimulatedBootloader::moveToRequestedAddress()
{
    // Taking the address also clears the request, so a second call without a new address change
    // returns false. Address 0 stands for no request and can't be moved to.
    uint8_t newAddress = model__.takeRequestedAddress();
    if (newAddress == 0) {
        return false;
    }
    setAddress(newAddress);
    return true;
}

void CSimulatedBootloader::queueBlock__(const std::vector<uint8_t>& block)
{
    protocols::CBinaryServiceMsg reply;
    std::vector<char> bytes(block.begin(), block.end());
    reply.deserialize(bytes.data(), static_cast<int>(bytes.size()));
    queueReply(reply);
}

void CSimulatedBootloader::onApplicationMessage(protocols::IApplicationMsg& msg)
{
    auto* binary = dynamic_cast<protocols::CBinaryServiceMsg*>(&msg);
    if (binary == nullptr || msg.getAppProtType() != protocols::APP_PROT_TYPE_BINARY) {
        LOGGER(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
               "simulated bootloader %d: ignoring a message of protocol %d", address(), msg.getAppProtType());
        return;
    }
    const uint8_t* block = reinterpret_cast<const uint8_t*>(binary->data());
    // Replies are queued in the model's order. A requested address is not applied here, so they
    // still belong to the old one.
    for (const std::vector<uint8_t>& reply : model__.handle(block, static_cast<uint32_t>(binary->size()))) {
        queueBlock__(reply);
    }
}

} // namespace simulation
} // namespace norvane
