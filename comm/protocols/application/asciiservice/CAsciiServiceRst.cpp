#include "comm/protocols/application/asciiservice/CAsciiServiceRst.h"

#include <string>

namespace norvane {
namespace protocols {

CAsciiServiceRst::CAsciiServiceRst(int brick, bool val)
{
    // The reset line is active low: holding the brick in reset sends 0.
    setString("rst " + std::to_string(brick) + " " + std::to_string(val ? 0 : 1));
    terminate();
}

CAsciiServiceRst::~CAsciiServiceRst() {}

} // namespace protocols
} // namespace norvane
