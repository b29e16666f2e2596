/*
 * Moves a turnout's blades by the pulse lines its brick received. follow() hands each complete
 * line to pulse__, which sets a target and an arrival time, and then completes a movement that is
 * due. Until then lying() and state() give the old state.
 */
#include "simulation/layout/WorldTurnout.h"

#include <sstream>
#include <string>

#include "hardware/brick/Brick.h"

namespace norvane {
namespace simulation {

namespace {

const uint64_t NS_PER_MS = 1000000;

} // namespace

WorldTurnout::WorldTurnout(const CChainBrick& brick, const std::map<int, int>& outputs, int state)
    : lines__(brick),
      outputs__(outputs),
      lying__(state),
      moving__(false),
      target__(state),
      arrivalNs__(0)
{
}

statemachine::State WorldTurnout::state()
{
    return statemachine::State(lying__);
}

void WorldTurnout::follow(uint64_t nowNs)
{
    for (const std::string& line : lines__.take(hardware::BRICK_SM_CHARLIE_PULSE)) {
        std::istringstream words(line);
        std::string keyword;
        std::string action;
        int output = 0;
        // Read as text, because extracting "0xFFFF" as a decimal int would stop at the x and make
        // the duration fail.
        std::string mask;
        int durationMs = 0;
        if (words >> keyword >> action >> output >> mask >> durationMs && keyword == "charliePulse" &&
            action == "set") {
            pulse__(output, durationMs, nowNs);
        }
    }
    // Checked after the new lines, so a pulse taken in this call replaces an older movement even
    // if that one is already due.
    if (moving__ && nowNs >= arrivalNs__) {
        lying__ = target__;
        moving__ = false;
    }
}

int WorldTurnout::lying() const
{
    return lying__;
}

void WorldTurnout::pulse__(int output, int durationMs, uint64_t nowNs)
{
    const auto wired = outputs__.find(output);
    // Such a pulse leaves a movement under way untouched, and the check keeps a negative length
    // out of the unsigned cast below.
    if (wired == outputs__.end() || durationMs <= 0) {
        return;
    }
    moving__ = true;
    target__ = wired->second;
    arrivalNs__ = nowNs + static_cast<uint64_t>(durationMs) * NS_PER_MS;
}

} // namespace simulation
} // namespace norvane
