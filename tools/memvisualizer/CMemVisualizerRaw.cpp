/*
 * Hands the shared dump_ the plain hexadecimal renderer, so printable bytes get no special
 * treatment and appear as numbers too.
 */
#include "tools/memvisualizer/CMemVisualizerRaw.h"

namespace norvane {
namespace tools {

CMemVisualizerRaw::CMemVisualizerRaw() = default;

CMemVisualizerRaw::~CMemVisualizerRaw() = default;

void CMemVisualizerRaw::view(const char* buf, int len, const char* log, log_level_t logLevel)
{
    dump_(buf, len, log, logLevel, &IMemVisualizer::rawByteText_);
}

} // namespace tools
} // namespace norvane
