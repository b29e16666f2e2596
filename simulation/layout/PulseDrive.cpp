/*
 * Turns the pulse lines a brick got into a delayed change of position. follow() drains the new
 * lines, lets the latest wired pulse set target and arrival time, then ends a move whose time has
 * come. Nothing moves between calls, so position() is as fresh as the last follow().
 */
#include "simulation/layout/PulseDrive.h"

#include <sstream>
#include <string>

#include "hardware/brick/Brick.h"

namespace norvane {
namespace simulation {

namespace {

const uint64_t NS_PER_MS = 1000000;

} // namespace

PulseDrive::PulseDrive(const CChainBrick& brick, const std::map<int, int>& outputs, int state)
    : lines__(brick),
      outputs__(outputs),
      position__(state),
      moving__(false),
      target__(state),
      arrivalNs__(0)
{
}

statemachine::State PulseDrive::state()
{
    return statemachine::State(position__);
}

void PulseDrive::follow(uint64_t nowNs)
{
    for (const std::string& line : lines__.take(hardware::BRICK_SM_CHARLIE_PULSE)) {
        std::istringstream words(line);
        std::string keyword;
        std::string action;
        int output = 0;
        std::string mask;
        int durationMs = 0;
        if (words >> keyword >> action >> output >> mask >> durationMs && keyword == "charliePulse" &&
            action == "set") {
            pulse__(output, durationMs, nowNs);
        }
    }
    if (moving__ && nowNs >= arrivalNs__) {
        position__ = target__;
        moving__ = false;
    }
}

int PulseDrive::position() const
{
    return position__;
}

void PulseDrive::pulse__(int output, int durationMs, uint64_t nowNs)
{
    const auto wired = outputs__.find(output);
    // An unwired output or a pulse without length leaves a move under way untouched.
    if (wired == outputs__.end() || durationMs <= 0) {
        return;
    }
    moving__ = true;
    target__ = wired->second;
    // A 250 ms pulse taken at 1000000000 ns arrives at 1250000000 ns.
    arrivalNs__ = nowNs + static_cast<uint64_t>(durationMs) * NS_PER_MS;
}

} // namespace simulation
} // namespace norvane
