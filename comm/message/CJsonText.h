#ifndef NORVANE_COMM_MESSAGE_CJSONTEXT_H
#define NORVANE_COMM_MESSAGE_CJSONTEXT_H

#include <json/json.h>

#include <string>

namespace norvane {
namespace railroadcontrol {

// The JSON text form of the messaging layer: compact (members in alphabetical
// order, no blanks, one final line feed) when written, and read with checks,
// because the text comes from other processes.
class CJsonText {
public:
    static std::string compact(const Json::Value& root);

    // Reads the first JSON value of a zero-terminated text; bytes after it are
    // ignored. False for a null text or text that is no JSON (nothing throws).
    static bool parse(const char* text, Json::Value& root);

    // The integer in `value` when it is a whole number that fits 64 bits.
    static bool integer(const Json::Value& value, long long& result);
};

} // namespace railroadcontrol
} // namespace norvane

#endif
