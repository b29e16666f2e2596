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

    // The text as a log line may carry it when it comes from outside: control
    // characters (line ends among them) and bytes that are no UTF-8 become
    // visible escapes (\n, \x1b), and a backslash is doubled, so the
    // text stays on one line and cannot imitate an escape or another line.
    static std::string escaped(const std::string& text);
};

} // namespace tools
} // namespace norvane

#endif
