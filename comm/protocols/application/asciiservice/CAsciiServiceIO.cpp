/*
 * Builds the "io" command line from decimal numbers: pin 3 with true gives "io 3 1" plus line
 * feed.
 */
#include "comm/protocols/application/asciiservice/CAsciiServiceIO.h"

#include <string>

namespace norvane {
namespace protocols {

CAsciiServiceIO::CAsciiServiceIO(int pin, bool value)
{
    setString("io " + std::to_string(pin) + " " + std::to_string(value ? 1 : 0));
    terminate();
}

CAsciiServiceIO::~CAsciiServiceIO() {}

} // namespace protocols
} // namespace norvane
