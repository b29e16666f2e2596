#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_BROWSERINPUT_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_BROWSERINPUT_H

#include <string>

#include "tools/CLogger.h"
#include "tools/TextTools.h"

namespace norvane {
namespace railroadcontrol {

// What a view skips of a browser's request is logged the same way for all views.
class BrowserInput {
public:
    // One warning line: what was skipped and the browser's name for it, escaped.
    static void skipped(const char* what, const std::string& name)
    {
        tools::CLogger::getInstance()->warning(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "%s %s",
                                               what, tools::TextTools::escaped(name).c_str());
    }
};

} // namespace railroadcontrol
} // namespace norvane

#endif
