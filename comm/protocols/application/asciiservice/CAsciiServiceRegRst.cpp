/*
 * Builds the fixed command line "reg rst", eight bytes on the wire with its line feed.
 */
#include "comm/protocols/application/asciiservice/CAsciiServiceRegRst.h"

#include <string>

namespace norvane {
namespace protocols {

CAsciiServiceRegRst::CAsciiServiceRegRst()
{
    setString("reg rst");
    terminate();
}

CAsciiServiceRegRst::~CAsciiServiceRegRst() {}

} // namespace protocols
} // namespace norvane
