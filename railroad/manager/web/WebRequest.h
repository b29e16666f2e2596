#ifndef NORVANE_RAILROAD_MANAGER_WEB_WEBREQUEST_H
#define NORVANE_RAILROAD_MANAGER_WEB_WEBREQUEST_H

#include <json/json.h>

#include <cstddef>
#include <set>
#include <string>

namespace norvane {
namespace railroadcontrol {

// How the web manager reads one browser frame: {"action", "id", "target",
// "type", "parameter"}, each member read with a default. A member that does
// not read in the wanted type counts as absent, so no frame can end the
// process.
class WebRequest {
public:
    // What a request asks for, decided in this order.
    enum kind_t {
        // "action" "remove" with an id other than the integer 0.
        KIND_REMOVAL,
        // "id" absent or the integer 0, whatever "action" says.
        KIND_NEW_OBJECT,
        // "action" "1": the user closed the notification named by "id".
        KIND_CLOSE_NOTIFICATION,
        // Everything else: settings, system, the CV editor, object changes.
        KIND_CHANGE
    };

    // The text of `length` bytes parsed; false when it is no JSON object.
    static bool parse(const char* text, size_t length, Json::Value& request);
    static kind_t kind(const Json::Value& request);
    // "action": a text as it is, a number as the decimal text of its integer
    // value, "update" when absent, the empty text for any other value.
    static std::string action(const Json::Value& request);
    // The id as an integer of the store: integers and whole reals in range.
    // A text id has none.
    static bool integerId(const Json::Value& request, int& id);
    // The notification key that a close names: a text id as it is, an
    // integer id in decimal, "0" otherwise.
    static std::string notificationKey(const Json::Value& request);
    // value[name], null when value is no object.
    static const Json::Value& member(const Json::Value& value, const char* name);
    // request["parameter"][name], null when either is missing or no object.
    static const Json::Value& parameter(const Json::Value& request, const char* name);
    // A text member, or `fallback` when absent or no text.
    static std::string text(const Json::Value& value, const char* name, const std::string& fallback);
    // A number, or a decimal text of one, as a finite real; false for
    // anything else.
    static bool asReal(const Json::Value& value, double& out);
    // A set/unset choice: a decimal text or a number, non-zero when set.
    static bool flag(const Json::Value& value);
    // A text or a number as int; false for anything else, a text that is no
    // decimal number, or a value out of range.
    static bool asInt(const Json::Value& value, int& out);
    // The request as one log line: the values of the `secrets` among the
    // "parameter" members replaced by a mark, control characters escaped.
    static std::string logged(const Json::Value& request, const std::set<std::string>& secrets);
    // Keeps the first `most` members of the request's "parameter" object, in
    // the order of their names; the number of members left out.
    static size_t limitMembers(Json::Value& request, size_t most);
    // The first `most` bytes of a log line (never part of a character),
    // followed by the length of the whole when it was longer.
    static std::string head(const std::string& line, size_t most);

    static const char* const SECRET_MARK;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
