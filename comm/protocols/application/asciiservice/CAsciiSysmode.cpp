/*
 * Builds the "sysmode" command line from the given mode text; null counts as an empty text.
 */
#include "comm/protocols/application/asciiservice/CAsciiSysmode.h"

#include <string>

namespace norvane {
namespace protocols {

CAsciiSysmode::CAsciiSysmode(const char* sysmode)
{
    setString(std::string("sysmode ") + (sysmode ? sysmode : ""));
    terminate();
}

CAsciiSysmode::~CAsciiSysmode() {}

} // namespace protocols
} // namespace norvane
