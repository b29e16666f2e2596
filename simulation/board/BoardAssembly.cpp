/*
 * Chooses the board object from the configured board kind: any kind other than BOARD_KIND_REAL
 * gets a simulated board, built from the chain and layout paths read here.
 */
#include "simulation/board/BoardAssembly.h"

#include "board/BoardKind.h"
#include "simulation/board/CSimulatedBrain.h"
#include "tools/Configuration.h"

namespace norvane {
namespace simulation {

hardware::Brain* BoardAssembly::buildBrain()
{
    if (hardware::BoardKind::current() == hardware::BOARD_KIND_REAL) {
        return new hardware::Brain();
    }
    return new CSimulatedBrain(chainFile(), layoutFile());
}

std::string BoardAssembly::chainFile()
{
    std::string configured = tools::Configuration::getInstance()->get(tools::Configuration::KEY_BOARD_CHAIN_FILE);
    return configured.empty() ? std::string(NORVANE_EXAMPLE_CHAIN) : configured;
}

std::string BoardAssembly::layoutFile()
{
    // Has no fallback: an empty path reaches CBoardChain, which then builds no layout.
    return tools::Configuration::getInstance()->get(tools::Configuration::KEY_BOARD_LAYOUT_FILE);
}

} // namespace simulation
} // namespace norvane
