/*
 * Builds the "ruvo sg" command line with a decimal id: 7 gives "ruvo sg 7" plus line feed.
 */
#include "comm/protocols/application/asciiservice/CAsciiServiceRuvoSg.h"

#include <string>

namespace norvane {
namespace protocols {

CAsciiServiceRuvoSg::CAsciiServiceRuvoSg(int id)
{
    setString("ruvo sg " + std::to_string(id));
    terminate();
}

CAsciiServiceRuvoSg::~CAsciiServiceRuvoSg() {}

} // namespace protocols
} // namespace norvane
