#ifndef NORVANE_COMM_MESSAGE_CJSONTEXT_H
#define NORVANE_COMM_MESSAGE_CJSONTEXT_H

#include <json/json.h>

#include <cstddef>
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

    // Appends the text as a JSON string exactly as `compact` writes it, without
    // building a JSON value: messages carry texts of several kilobytes.
    static void appendQuoted(std::string& out, const std::string& text);

    // Reads the JSON string that starts at `cursor` (at its opening quote,
    // before `end`) into `text` and moves `cursor` past its closing quote.
    // Only ASCII text and the escapes `compact` writes for it are taken; false
    // for anything else (the caller then reads the whole text with `parse`).
    static bool readQuoted(const char*& cursor, const char* end, std::string& text);

    // Moves `cursor` past `expected` when the text continues with it.
    static bool skip(const char*& cursor, const char* expected);
};

} // namespace railroadcontrol
} // namespace norvane

#endif
