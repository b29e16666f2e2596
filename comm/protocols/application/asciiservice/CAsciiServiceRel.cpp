/*
 * Builds the "rel" command line from decimal numbers: relay 2 with true gives "rel 2 1" plus line
 * feed.
 */
#include "comm/protocols/application/asciiservice/CAsciiServiceRel.h"

#include <string>

namespace norvane {
namespace protocols {

CAsciiServiceRel::CAsciiServiceRel(int rel, bool val)
{
    setString("rel " + std::to_string(rel) + " " + std::to_string(val ? 1 : 0));
    terminate();
}

CAsciiServiceRel::~CAsciiServiceRel() {}

} // namespace protocols
} // namespace norvane
