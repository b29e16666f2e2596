/*
 * Loads the simulated devices, ties each suitable brick to a firmware file, builds the layout
 * around the chain and then hands the chain's bus to the process-wide BoardBus. A chain or layout
 * file that fails to load is logged and construction goes on, so callers must be ready for a chain
 * without devices and a null layout.
 */
#include "simulation/board/CBoardChain.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "board/BoardKind.h"
#include "hardware/brain/BoardBus.h"
#include "simulation/CMonotonicClock.h"
#include "tools/CLogger.h"

namespace norvane {
namespace simulation {

CBoardChain::CBoardChain(const std::string& chainFile, const std::string& layoutFile)
    : chain__(std::make_shared<CMonotonicClock>()), layout__()
{
    if (chain__.load(chainFile) == 0) {
        LOGGER(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "simulated board: %zu bases from %s",
               chain__.baseCount(), chainFile.c_str());
        // A flashed brick keeps its firmware when the board restarts.
        const std::string folder = hardware::BoardKind::simulationFolder();
        if (!folder.empty()) {
            for (const std::shared_ptr<CChainBrick>& brick : chain__.bricks()) {
                const std::string& serial = brick->description().serial;
                // The serial names a file: letters and digits only.
                if (!serial.empty() && std::all_of(serial.begin(), serial.end(), [](char c) {
                        // isalnum is undefined for negative values, which a plain char can hold,
                        // hence the cast.
                        return std::isalnum(static_cast<unsigned char>(c)) != 0;
                    })) {
                    brick->keepFirmwareIn(folder + "/brick-" + serial + ".firmware");
                }
            }
        }
    } else {
        tools::CLogger::getInstance()->error(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                             "simulated board: no devices, chain file %s not usable",
                                             chainFile.c_str());
    }
    if (!layoutFile.empty()) {
        LayoutFile file;
        if (file.load(layoutFile) == 0) {
            // A file that loads can still give an unusable layout, so a non-null layout() does not
            // imply usable().
            layout__.reset(new SimulatedLayout(chain__, file));
        }
        LOGGER(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "simulated board: layout %s %s",
               layoutFile.c_str(), layout__ != nullptr && layout__->usable() ? "in use" : "not usable");
    }
    if (chain__.boardBusPresent()) {
        hardware::BoardBus::getInstance()->replace(&chain__.bus());
    } else {
        // The board's own bus is tried, as on a board whose bus is missing.
        LOGGER("simulated board: no bus", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    }
}

CBoardChain::~CBoardChain()
{
    // The layout was built on the chain, so it goes first, while chain and bus still exist.
    layout__.reset();
    // The bus lives inside chain__, which is destroyed after this body; BoardBus must not keep a
    // pointer to it.
    hardware::BoardBus::getInstance()->replace(nullptr);
}

CSimulatedChain& CBoardChain::chain()
{
    return chain__;
}

SimulatedLayout* CBoardChain::layout()
{
    return layout__.get();
}

} // namespace simulation
} // namespace norvane
