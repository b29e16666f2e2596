#ifndef NORVANE_SIMULATION_LAYOUT_WORLDSIGNAL_H
#define NORVANE_SIMULATION_LAYOUT_WORLDSIGNAL_H

#include <cstdint>
#include <map>
#include <memory>
#include <set>

#include "simulation/layout/PulseDrive.h"
#include "simulation/layout/WorldLamps.h"

namespace norvane {
namespace simulation {

class CChainBrick;

// A signal head of the simulated world on outputs of the brick it is wired
// to: a light signal's lamps (WorldLamps), showing the aspect whose lamps
// are the ones lit, or a form signal's arm (PulseDrive), showing the aspect
// it stands in.
class WorldSignal {
public:
    // A light signal: aspect to the lamps (output numbers, as the brick's
    // lines count them) it lights; the head's lamps are all of them. The
    // brick must outlive the head.
    WorldSignal(const CChainBrick& brick, const std::map<int, std::set<int>>& aspects);
    // A form signal standing in `aspect`, whose coils on `outputs` move it
    // to the aspect of each.
    WorldSignal(const CChainBrick& brick, const std::map<int, int>& outputs, int aspect);

    // Takes the lines the brick got since the last call; `nowNs` is the
    // world's time.
    void follow(uint64_t nowNs);
    // The aspect shown; -1 while the lamps lit are no aspect's.
    int aspect() const;
    // The lamps lit; none on a form signal.
    const std::set<int>& lit() const;

private:
    static std::set<int> lampsOf__(const std::map<int, std::set<int>>& aspects);

    std::map<int, std::set<int>> aspects__;
    std::unique_ptr<WorldLamps> lamps__;
    std::unique_ptr<PulseDrive> arm__;
};

} // namespace simulation
} // namespace norvane

#endif
