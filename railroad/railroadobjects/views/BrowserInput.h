#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_BROWSERINPUT_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_BROWSERINPUT_H

#include <cstddef>
#include <string>

namespace norvane {
namespace railroadcontrol {

// What a view skips of a browser's request is logged the same way for all views.
class BrowserInput {
public:
    // One warning line: what was skipped and the browser's name for it, escaped.
    static void skipped(const char* what, const std::string& name);

    // Whether a browser's text for the parameter `name` fits the database
    // column that stores it; a longer one is skipped with a log line, so
    // that the object's row can still be written.
    static bool fitsColumn(const std::string& name, const std::string& text);

    // Characters of a UTF-8 text, as a text column counts them.
    static size_t characters(const std::string& text);
};

} // namespace railroadcontrol
} // namespace norvane

#endif
