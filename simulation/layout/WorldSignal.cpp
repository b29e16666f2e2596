#include "simulation/layout/WorldSignal.h"

#include <sstream>
#include <string>

#include "hardware/brick/Brick.h"

namespace norvane {
namespace simulation {

namespace {

// The outputs of a list such as "1,2,3".
std::set<int> outputsOf(const std::string& list)
{
    std::set<int> outputs;
    std::istringstream items(list);
    std::string item;
    while (std::getline(items, item, ',')) {
        std::istringstream number(item);
        int output = 0;
        if (number >> output) {
            outputs.insert(output);
        }
    }
    return outputs;
}

} // namespace

WorldSignal::WorldSignal(const CChainBrick& brick, const std::map<int, std::set<int>>& aspects)
    : lines__(brick), aspects__(aspects), lamps__(), lit__()
{
    for (const auto& aspect : aspects__) {
        lamps__.insert(aspect.second.begin(), aspect.second.end());
    }
}

void WorldSignal::follow()
{
    for (const std::string& line : lines__.take(hardware::BRICK_SM_CHARLIE)) {
        std::istringstream words(line);
        std::string keyword;
        std::string action;
        words >> keyword >> action;
        if (keyword != "charlie") {
            continue;
        }
        if (action == "pwm") {
            int output = 0;
            int brightness = 0;
            int current = 0;
            if (words >> output >> brightness >> current) {
                light__(output, brightness > 0);
            }
        } else if (action == "fade") {
            // "charlie fade 0 <fading out> 0 <ms> false <ms> <fading in> <brightness> <ms> <current>"
            std::string start;
            std::string out;
            std::string level;
            std::string outMs;
            std::string once;
            std::string waitMs;
            std::string in;
            int brightness = 0;
            if (words >> start >> out >> level >> outMs >> once >> waitMs >> in >> brightness) {
                for (int output : outputsOf(out)) {
                    light__(output, false);
                }
                for (int output : outputsOf(in)) {
                    light__(output, brightness > 0);
                }
            }
        }
    }
}

int WorldSignal::aspect() const
{
    for (const auto& aspect : aspects__) {
        if (aspect.second == lit__) {
            return aspect.first;
        }
    }
    return -1;
}

const std::set<int>& WorldSignal::lit() const
{
    return lit__;
}

void WorldSignal::light__(int output, bool on)
{
    if (lamps__.count(output) == 0) {
        return;
    }
    if (on) {
        lit__.insert(output);
    } else {
        lit__.erase(output);
    }
}

} // namespace simulation
} // namespace norvane
