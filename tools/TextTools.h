#ifndef NORVANE_TOOLS_TEXTTOOLS_H
#define NORVANE_TOOLS_TEXTTOOLS_H

#include <string>

namespace norvane {
namespace tools {

// Small operations on texts read from files.
class TextTools {
public:
    // The text without the blanks (by default space, tab, CR, LF) at its
    // start and end.
    static std::string trimmed(const std::string& text, const char* blanks = " \t\r\n");
};

} // namespace tools
} // namespace norvane

#endif
