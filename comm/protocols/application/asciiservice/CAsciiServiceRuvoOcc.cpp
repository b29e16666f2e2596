/*
 * Builds the "ruvo occ" command line with a decimal id: 7 gives "ruvo occ 7" plus line feed.
 */
#include "comm/protocols/application/asciiservice/CAsciiServiceRuvoOcc.h"

#include <string>

namespace norvane {
namespace protocols {

CAsciiServiceRuvoOcc::CAsciiServiceRuvoOcc(int id)
{
    setString("ruvo occ " + std::to_string(id));
    terminate();
}

CAsciiServiceRuvoOcc::~CAsciiServiceRuvoOcc() {}

} // namespace protocols
} // namespace norvane
