/*
 * Builds the fixed command line "ping", five bytes on the wire with its line feed.
 */
#include "comm/protocols/application/asciiservice/CAsciiServicePing.h"

#include <string>

namespace norvane {
namespace protocols {

CAsciiServicePing::CAsciiServicePing()
{
    setString("ping");
    terminate();
}

CAsciiServicePing::~CAsciiServicePing() {}

} // namespace protocols
} // namespace norvane
