#include "comm/protocols/application/asciiservice/CAsciiServiceDigiModeDrive.h"

#include <string>

namespace norvane {
namespace protocols {

CAsciiServiceDigiModeDrive::CAsciiServiceDigiModeDrive()
{
    // The firmware knows no separate drive command: the start text serves.
    setString("digi mode start");
    terminate();
}

CAsciiServiceDigiModeDrive::~CAsciiServiceDigiModeDrive() {}

} // namespace protocols
} // namespace norvane
