/*
 * Strips blanks from the ends of a text and rewrites a text as one printable line, with Utf8Tools
 * deciding where each accepted character ends.
 */
#include "tools/TextTools.h"

#include <cstdio>

#include "tools/Utf8Tools.h"

namespace norvane {
namespace tools {

std::string TextTools::trimmed(const std::string& text, const char* blanks)
{
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) {
        return std::string();
    }
    size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

std::string TextTools::escaped(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    const char* bytes = text.c_str();
    for (size_t i = 0; i < text.size();) {
        char c = bytes[i];
        // acceptedLength also accepts tab, LF and CR, so their branches must stand before the one
        // that copies. A character cut off at the end meets the closing zero and yields 0.
        size_t length = Utf8Tools::acceptedLength(bytes + i);
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (length == 0) {
            // One byte is escaped and the walk resumes at the next; four characters and the
            // closing zero fill the array.
            char hex[5];
            snprintf(hex, sizeof(hex), "\\x%02x", static_cast<unsigned char>(c));
            out += hex;
        } else {
            out.append(bytes + i, length);
            i += length;
            continue;
        }
        ++i;
    }
    return out;
}

} // namespace tools
} // namespace norvane
