#ifndef NORVANE_RAILROAD_MANAGER_WEB_COMPACTJSON_H
#define NORVANE_RAILROAD_MANAGER_WEB_COMPACTJSON_H

#include <json/json.h>

#include <string>

namespace norvane {
namespace railroadcontrol {

// The one-line JSON text of a browser message. Text values are written as
// they are, not as \u escapes: the browsers read UTF-8, and a text that is
// no valid UTF-8 stays visible to the check before it is sent.
class CompactJson {
public:
    static std::string write(const Json::Value& root);
};

} // namespace railroadcontrol
} // namespace norvane

#endif
