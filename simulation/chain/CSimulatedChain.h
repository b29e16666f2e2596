#ifndef NORVANE_SIMULATION_CHAIN_CSIMULATEDCHAIN_H
#define NORVANE_SIMULATION_CHAIN_CSIMULATEDCHAIN_H

#include <memory>
#include <string>
#include <vector>

#include "simulation/chain/CChainBase.h"
#include "simulation/chain/CChainBrick.h"
#include "simulation/chain/CChainBus.h"

namespace norvane {
namespace simulation {

// A chain of bases and bricks on one simulated bus, described by a JSON
// text:
//   {"bases": [{"firmware": 4, "subtype": 0,
//               "bricks": [{"port": 1, "serial": "RB01000000000001", "subtype": 1,
//                           "firmware": 4121, "updatedFirmware": 4121,
//                           "bootloader": false, "plug": "PL01000000000001", "plugPlace": 1}]}]}
// Every member but "bases", "port" and "serial" may be left out (firmware
// defaults to what the controller expects). The first base is powered; the
// others get power from the base before them; all bricks are held in reset.
// A plug with an EEPROM gets "plugEeprom" beside "plug" (in a slot
// "eeprom" beside "plug"): {"master": {"itemType": 8, "model": "DAV",
// "description": "..."}, "tables": [{"id": 2, "header": [...], "content":
// [...]}], "pieceSize": 64, "shortBy": 0, "corruptAt": -1, "silentAfter": -1}.
// A train brick ("train": true) may carry the decoder of a locomotive on
// its track: "decoder": {"protocol": "dcc", "address": 3, "cvs": {"29": 6}}.
// A multiplexer brick ("mux": true) holds the track plugs of its channels in
// its "slots".
// "boardBus": false beside "bases" describes a board whose bus is not there.
class CSimulatedChain {
public:
    explicit CSimulatedChain(std::shared_ptr<tools::IMonotonicClock> clock);
    virtual ~CSimulatedChain();

    // 0, or -1 after a log line naming what is wrong (the chain stays empty).
    int load(const std::string& path);
    int parse(const std::string& json);

    CChainBus& bus();
    size_t baseCount() const;
    CChainBase& base(size_t index);
    // Every brick, base by base and port by port.
    std::vector<std::shared_ptr<CChainBrick>> bricks() const;
    // False when the description says the board has no bus.
    bool boardBusPresent() const;

    CSimulatedChain(const CSimulatedChain&) = delete;
    CSimulatedChain& operator=(const CSimulatedChain&) = delete;

private:
    void clear__();

    std::shared_ptr<tools::IMonotonicClock> clock__;
    std::unique_ptr<CChainBus> bus__;
    std::vector<std::shared_ptr<CChainBase>> bases__;
    bool boardBusPresent__;
};

} // namespace simulation
} // namespace norvane

#endif
