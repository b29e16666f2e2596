#ifndef NORVANE_TOOLS_MEMVISUALIZER_IMEMVISUALIZER_H
#define NORVANE_TOOLS_MEMVISUALIZER_IMEMVISUALIZER_H

#include <string>

#include "tools/CLogger.h"

namespace norvane {
namespace tools {

// Hex dump of a byte buffer to the log, sixteen bytes to a row.
class IMemVisualizer {
public:
    virtual ~IMemVisualizer();

    // Dumps `len` bytes under the title `log` (may be null), one log entry
    // per byte, when the logger's level reaches `logLevel`.
    virtual void view(const char* buf, int len, const char* log, log_level_t logLevel) = 0;

    // Title and column head of a dump.
    void header(const char* log);

protected:
    // The dump common to every visualizer; `byteText` renders one byte.
    void dump_(const char* buf, int len, const char* log, log_level_t logLevel,
               std::string (*byteText)(unsigned char byte));

    // "0x" and the byte in small hexadecimal, then a tab.
    static std::string rawByteText_(unsigned char byte);
};

} // namespace tools
} // namespace norvane

#endif
