/*
 * Builds the "i2cHost" command line, with an address for "set" and without one for "rst".
 */
#include "comm/protocols/application/asciiservice/CAsciiServiceI2cHost.h"

#include <string>

namespace norvane {
namespace protocols {

const char* const CAsciiServiceI2cHost::optionstring__[2] = {"set", "rst"};

CAsciiServiceI2cHost::CAsciiServiceI2cHost(option_t option, uint8_t address)
{
    // Any option other than SET counts as RST, which keeps the index inside the two-entry table.
    std::string text = std::string("i2cHost ") + optionstring__[option == SET ? SET : RST];
    if (option == SET) {
        // The address is written as a decimal number, so 32 gives "i2cHost set 32".
        text += " " + std::to_string(address);
    }
    setString(text);
    terminate();
}

CAsciiServiceI2cHost::~CAsciiServiceI2cHost() {}

} // namespace protocols
} // namespace norvane
