/*
 * Builds the fixed command line "digi mode start", which takes 16 bytes on the wire with its line
 * feed.
 */
#include "comm/protocols/application/asciiservice/CAsciiServiceDigiModeStart.h"

#include <string>

namespace norvane {
namespace protocols {

CAsciiServiceDigiModeStart::CAsciiServiceDigiModeStart()
{
    setString("digi mode start");
    terminate();
}

CAsciiServiceDigiModeStart::~CAsciiServiceDigiModeStart() {}

} // namespace protocols
} // namespace norvane
