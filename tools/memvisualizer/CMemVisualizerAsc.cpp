/*
 * Supplies the byte renderer for the mixed dump; rows, head and level check come from dump_.
 */
#include "tools/memvisualizer/CMemVisualizerAsc.h"

namespace norvane {
namespace tools {

CMemVisualizerAsc::CMemVisualizerAsc() = default;

CMemVisualizerAsc::~CMemVisualizerAsc() = default;

void CMemVisualizerAsc::view(const char* buf, int len, const char* log, log_level_t logLevel)
{
    dump_(buf, len, log, logLevel, &CMemVisualizerAsc::byteText__);
}

std::string CMemVisualizerAsc::byteText__(unsigned char byte)
{
    // A space counts as printable and shows as a blank cell; 0x41 gives A, 0x0A gives 0xa.
    if (byte >= 0x20 && byte <= 0x7E) {
        return std::string(1, static_cast<char>(byte)) + "\t";
    }
    return rawByteText_(byte);
}

} // namespace tools
} // namespace norvane
