#include "simulation/board/CBoardChain.h"

#include <memory>

#include "hardware/brain/BoardBus.h"
#include "simulation/CMonotonicClock.h"
#include "tools/CLogger.h"

namespace norvane {
namespace simulation {

CBoardChain::CBoardChain(const std::string& chainFile) : chain__(std::make_shared<CMonotonicClock>())
{
    if (chain__.load(chainFile) == 0) {
        LOGGER(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "simulated board: %zu bases from %s",
               chain__.baseCount(), chainFile.c_str());
    } else {
        tools::CLogger::getInstance()->error(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                             "simulated board: no devices, chain file %s not usable",
                                             chainFile.c_str());
    }
    hardware::BoardBus::getInstance()->replace(&chain__.bus());
}

CBoardChain::~CBoardChain()
{
    hardware::BoardBus::getInstance()->replace(nullptr);
}

CSimulatedChain& CBoardChain::chain()
{
    return chain__;
}

} // namespace simulation
} // namespace norvane
