#ifndef NORVANE_TOOLS_UTF8TOOLS_H
#define NORVANE_TOOLS_UTF8TOOLS_H

#include <cstddef>

namespace norvane {
namespace tools {

// Check of texts that go to the browser: well-formed UTF-8 without control
// characters other than tab, LF and CR.
class Utf8Tools {
public:
    // Walks the zero-terminated text; at the first byte that starts no
    // accepted sequence it logs the offset with the text around it and
    // returns false.
    static bool is_utf8(const char* utf8String);

    // Length of the accepted sequence (a printable ASCII character, tab, LF,
    // CR or a well-formed multi-byte character) at the start of a text that
    // ends in a zero byte; 0 when none starts there. Bytes after the first
    // one that does not match are never read.
    static size_t acceptedLength(const char* text);
};

} // namespace tools
} // namespace norvane

#endif
