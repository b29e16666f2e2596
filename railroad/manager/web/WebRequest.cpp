/*
 * Checks and reads JSON frames from the browser and prepares them for the log. Once parse has
 * accepted a frame, the readers fetch members through member, which answers a shared null value
 * for whatever is missing, so that calls can be chained without checks. kind builds on action to
 * classify the request, and asInt, asReal and flag convert single values. Only limitMembers
 * changes an accepted request; logged works on a copy.
 */
#include "railroad/manager/web/WebRequest.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <memory>

#include "railroad/manager/web/CompactJson.h"
#include "tools/TextTools.h"

namespace norvane {
namespace railroadcontrol {

const char* const WebRequest::SECRET_MARK = "***";

namespace {

// Gives member something to return by reference when nothing was found; a local null value would
// dangle.
const Json::Value& nullValue()
{
    static const Json::Value none;
    return none;
}

// This test has to come before a cast to an integer type, because converting a NaN or an
// out-of-range double is undefined in C++.
bool wholeInRange(double value, double low, double high)
{
    return std::isfinite(value) && value >= low && value <= high;
}

} // namespace

bool WebRequest::parse(const char* text, size_t length, Json::Value& request)
{
    // Built on the first call and reused. With failIfExtra, a frame with text after the object,
    // such as {} x, fails as a whole.
    static const std::unique_ptr<Json::CharReader> reader([] {
        Json::CharReaderBuilder builder;
        builder["failIfExtra"] = true;
        return builder.newCharReader();
    }());
    std::string errors;
    // Parsing into a local keeps the caller's request unchanged on failure; the swap below then
    // hands the result over without a copy.
    Json::Value parsed;
    // The reader throws instead of failing for some texts (nesting beyond
    // its depth limit among them).
    try {
        if (!reader->parse(text, text + length, &parsed, &errors) || !parsed.isObject()) {
            return false;
        }
    } catch (const std::exception&) {
        return false;
    }
    request.swap(parsed);
    return true;
}

const Json::Value& WebRequest::member(const Json::Value& value, const char* name)
{
    if (!value.isObject()) {
        return nullValue();
    }
    const Json::Value* found = value.find(name, name + std::char_traits<char>::length(name));
    return found != nullptr ? *found : nullValue();
}

const Json::Value& WebRequest::parameter(const Json::Value& request, const char* name)
{
    return member(member(request, "parameter"), name);
}

std::string WebRequest::text(const Json::Value& value, const char* name, const std::string& fallback)
{
    const Json::Value& found = member(value, name);
    return found.isString() ? found.asString() : fallback;
}

std::string WebRequest::action(const Json::Value& request)
{
    const Json::Value& action = member(request, "action");
    if (action.isNull()) {
        return "update";
    }
    if (action.isString()) {
        return action.asString();
    }
    if (action.isInt64() || action.isUInt64()) {
        return action.isInt64() ? std::to_string(action.asInt64()) : std::to_string(action.asUInt64());
    }
    // The bounds lie just inside the signed 64-bit range, which ends near 9.22e18, so the cast
    // cannot overflow.
    if (action.isDouble() && wholeInRange(action.asDouble(), -9.0e18, 9.0e18)) {
        return std::to_string(static_cast<long long>(action.asDouble()));
    }
    return "";
}

WebRequest::kind_t WebRequest::kind(const Json::Value& request)
{
    const Json::Value& id = member(request, "id");
    // The exact type is tested, so the text "0" or the real 0.0 does not count as zero. Thus
    // {"action":"remove","id":0} is a new object, while the same with id 5 is a removal.
    bool idZero = id.isNull() || (id.type() == Json::intValue && id.asLargestInt() == 0) ||
                  (id.type() == Json::uintValue && id.asLargestUInt() == 0);
    std::string what = action(request);
    if (what == "remove" && !idZero) {
        return KIND_REMOVAL;
    }
    if (idZero) {
        return KIND_NEW_OBJECT;
    }
    // action turns numbers into text, so both 1 and "1" match here.
    return what == "1" ? KIND_CLOSE_NOTIFICATION : KIND_CHANGE;
}

bool WebRequest::integerId(const Json::Value& request, int& id)
{
    const Json::Value& value = member(request, "id");
    if (value.type() == Json::intValue || value.type() == Json::uintValue) {
        // An integer beyond int, such as 3000000000, is refused and id keeps its old value.
        if (!value.isInt()) {
            return false;
        }
        id = value.asInt();
        return true;
    }
    if (value.type() == Json::realValue && wholeInRange(value.asDouble(), INT_MIN, INT_MAX)) {
        id = static_cast<int>(value.asDouble());
        return true;
    }
    return false;
}

std::string WebRequest::notificationKey(const Json::Value& request)
{
    const Json::Value& id = member(request, "id");
    if (id.isString()) {
        return id.asString();
    }
    if (id.isInt64()) {
        return std::to_string(id.asInt64());
    }
    if (id.isUInt64()) {
        return std::to_string(id.asUInt64());
    }
    return "0";
}

bool WebRequest::asInt(const Json::Value& value, int& out)
{
    if (value.isString()) {
        const std::string text = value.asString();
        // strtol would read an empty text as 0 with end at the terminator, so it must be refused
        // first.
        if (text.empty()) {
            return false;
        }
        char* end = nullptr;
        errno = 0;
        long number = std::strtol(text.c_str(), &end, 10);
        // errno reports an overflow of long; the int limits are checked as well because long can
        // be wider. "12" gives 12, while "12a" stops at the a and fails.
        if (errno != 0 || *end != '\0' || number < INT_MIN || number > INT_MAX) {
            return false;
        }
        out = static_cast<int>(number);
        return true;
    }
    if (value.isInt()) {
        out = value.asInt();
        return true;
    }
    if (value.isDouble() && wholeInRange(value.asDouble(), INT_MIN, INT_MAX)) {
        out = static_cast<int>(value.asDouble());
        return true;
    }
    if (value.isBool()) {
        out = value.asBool() ? 1 : 0;
        return true;
    }
    return false;
}

bool WebRequest::asReal(const Json::Value& value, double& out)
{
    double number = 0.0;
    if (value.isString()) {
        const std::string text = value.asString();
        char* end = nullptr;
        number = std::strtod(text.c_str(), &end);
        if (text.empty() || *end != '\0') {
            return false;
        }
    } else if (value.isNumeric() && !value.isBool()) {
        number = value.asDouble();
    } else {
        return false;
    }
    // strtod accepts "inf" and "nan" and returns infinity for "1e999"; all three are refused here.
    if (!std::isfinite(number)) {
        return false;
    }
    out = number;
    return true;
}

bool WebRequest::flag(const Json::Value& value)
{
    int number = 0;
    return asInt(value, number) && number != 0;
}

std::string WebRequest::logged(const Json::Value& request, const std::set<std::string>& secrets)
{
    Json::Value shown = request;
    // operator[] adds a null "parameter" when there is none, which is taken out again below so
    // that the log does not show it.
    Json::Value& parameters = shown["parameter"];
    if (parameters.isObject()) {
        for (const std::string& name : parameters.getMemberNames()) {
            if (secrets.count(name) == 0) {
                continue;
            }
            Json::Value& secret = parameters[name];
            if (secret.isObject() && secret.isMember("value")) {
                secret["value"] = SECRET_MARK;
            } else if (!secret.isObject()) {
                secret = SECRET_MARK;
            }
        }
    } else if (parameters.isNull()) {
        shown.removeMember("parameter");
    }
    return tools::TextTools::escaped(CompactJson::write(shown));
}

size_t WebRequest::limitMembers(Json::Value& request, size_t most)
{
    // isMember comes before operator[], which would otherwise add a null "parameter" to the
    // caller's request.
    if (!request.isObject() || !request.isMember("parameter") || !request["parameter"].isObject() ||
        request["parameter"].size() <= most) {
        return 0;
    }
    Json::Value& parameters = request["parameter"];
    size_t all = parameters.size();
    Json::Value kept(Json::objectValue);
    size_t taken = 0;
    for (Json::ValueIterator member = parameters.begin(); member != parameters.end() && taken < most;
         ++member, ++taken) {
        // Swapping moves the value without a deep copy. With members a, b, c and most 2, a and b
        // are kept and 1 is returned.
        kept[member.name()].swap(*member);
    }
    parameters.swap(kept);
    return all - most;
}

std::string WebRequest::head(const std::string& line, size_t most)
{
    if (line.size() <= most) {
        return line;
    }
    size_t cut = most;
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to the start of
    // one. For the bytes 61 C3 A9 and most 2 it moves to 1, and the result is "a... (3 bytes)".
    // The suffix comes on top of most.
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xc0) == 0x80) {
        --cut;
    }
    return line.substr(0, cut) + "... (" + std::to_string(line.size()) + " bytes)";
}

} // namespace railroadcontrol
} // namespace norvane
