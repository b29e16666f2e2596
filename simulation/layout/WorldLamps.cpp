/*
 * Turns the charlieplexed lines a brick received into the set of its lamps that are lit. follow()
 * splits each line by its action word and passes the outputs to light__, which ignores those not
 * wired to these lamps. Times in a line are not simulated, so a fade counts as finished once its
 * line is taken.
 */
#include "simulation/layout/WorldLamps.h"

#include <sstream>
#include <string>

#include "hardware/brick/Brick.h"

namespace norvane {
namespace simulation {

WorldLamps::WorldLamps(const CChainBrick& brick, const std::set<int>& lamps)
    : lines__(brick), lamps__(lamps), lit__()
{
}

void WorldLamps::follow()
{
    for (const std::string& line : lines__.take(hardware::BRICK_SM_CHARLIE)) {
        std::istringstream words(line);
        std::string keyword;
        std::string action;
        words >> keyword >> action;
        if (keyword != "charlie") {
            continue;
        }
        std::string start;
        std::string first;
        int level = 0;
        if (action == "pwm") {
            int output = 0;
            int current = 0;
            if (words >> output >> level >> current) {
                light__(output, level > 0);
            }
        } else if (action == "blink" && words >> start >> first) {
            light__(first, true);
        } else if (action == "fade" && words >> start >> first >> level) {
            std::string ms;
            std::string once;
            std::string waitMs;
            std::string second;
            int secondLevel = 0;
            // The second list is applied last, so an output in both ends at the second level:
            // first "1,2,3" at 0, then "1,3" at 1000, leaves 1 and 3 lit. A line cut short changes
            // nothing.
            if (words >> ms >> once >> waitMs >> second >> secondLevel) {
                light__(first, level > 0);
                light__(second, secondLevel > 0);
            }
        }
    }
}

const std::set<int>& WorldLamps::lit() const
{
    return lit__;
}

void WorldLamps::light__(int output, bool on)
{
    // Other lamps may share the brick, so their outputs must not enter the lit set.
    if (lamps__.count(output) == 0) {
        return;
    }
    if (on) {
        lit__.insert(output);
    } else {
        lit__.erase(output);
    }
}

void WorldLamps::light__(const std::string& outputs, bool on)
{
    std::istringstream items(outputs);
    std::string item;
    while (std::getline(items, item, ',')) {
        std::istringstream number(item);
        int output = 0;
        if (number >> output) {
            light__(output, on);
        }
    }
}

} // namespace simulation
} // namespace norvane
