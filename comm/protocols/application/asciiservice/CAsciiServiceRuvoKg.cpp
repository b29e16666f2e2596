/*
 * Builds the "ruvo kg" command line with a decimal id: 7 gives "ruvo kg 7" plus line feed.
 */
#include "comm/protocols/application/asciiservice/CAsciiServiceRuvoKg.h"

#include <string>

namespace norvane {
namespace protocols {

CAsciiServiceRuvoKg::CAsciiServiceRuvoKg(int id)
{
    setString("ruvo kg " + std::to_string(id));
    terminate();
}

CAsciiServiceRuvoKg::~CAsciiServiceRuvoKg() {}

} // namespace protocols
} // namespace norvane
