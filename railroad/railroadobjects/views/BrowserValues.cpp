/*
 * Turns the loosely typed values of a browser request into the types of the parameters they name.
 * checked walks the "parameter" members of a copy, has inTypeOf convert each one by the property
 * type of its target, and passes the result through withinRange before writing it back. A member
 * that fails either step is removed from the copy, so the caller's request stays as it came.
 * typeText stands apart from this path and reads a type choice as text.
 */
#include "railroad/railroadobjects/views/BrowserValues.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include "parameter/JsonConverter.h"
#include "parameter/ValueConversion.h"
#include "railroad/railroadobjects/views/BrowserInput.h"

namespace norvane {
namespace railroadcontrol {

using parameter::IProp;
using parameter::JsonConverter;

namespace {

// A whole decimal int, blanks around it allowed.
bool wholeInt(const std::string& text, int& out)
{
    const char* start = text.c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // refuse a good number.
    errno = 0;
    long value = std::strtol(start, &end, 10);
    // end == start means no digits were found, as in an empty text. The int bounds matter where
    // long is wider than int.
    if (end == start || errno == ERANGE || value < INT_MIN || value > INT_MAX) {
        return false;
    }
    // strtol skips leading blanks itself, so only trailing ones are left: " 12 " gives 12, while
    // "12.5" stops at the point and is refused.
    while (*end == ' ' || *end == '\t') {
        ++end;
    }
    if (*end != '\0') {
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

bool asInteger(const Json::Value& value, Json::Value& out)
{
    int number = 0;
    if (value.isInt()) {
        out = value.asInt();
        return true;
    }
    if (value.isDouble()) {
        double real = value.asDouble();
        // The bounds come before the cast, which is undefined beyond int; 2.5 and 3000000000 are
        // both refused.
        if (std::trunc(real) == real && real >= INT_MIN && real <= INT_MAX) {
            out = static_cast<int>(real);
            return true;
        }
        return false;
    }
    if (value.isString() && wholeInt(value.asString(), number)) {
        out = number;
        return true;
    }
    return false;
}

bool asDecimal(const Json::Value& value, Json::Value& out)
{
    double number = 0.0;
    // A bool is kept out, so true is refused here instead of becoming 1.
    if (value.isNumeric() && !value.isBool()) {
        out = value.asDouble();
        return true;
    }
    if (value.isString() && parameter::ValueConversion::finiteDecimal(value.asCString(), number)) {
        out = number;
        return true;
    }
    return false;
}

bool asFlag(const Json::Value& value, Json::Value& out)
{
    Json::Value number;
    if (value.isBool()) {
        out = value.asBool();
        return true;
    }
    if (value.isString() && (value.asString() == "true" || value.asString() == "false")) {
        out = value.asString() == "true";
        return true;
    }
    // Going through asInteger lets 1, 1.0 and "1" all read as true; 2 is an integer but no flag
    // and is refused.
    if (asInteger(value, number) && (number.asInt() == 0 || number.asInt() == 1)) {
        out = number.asInt() == 1;
        return true;
    }
    return false;
}

// Shares of one blink period, in per cent.
const std::set<std::string> PERIOD_SHARES = {"fadeUpPer", "fadeDownPer", "pulse"};
// Durations, currents and brightness levels: never below 0.
const std::set<std::string> NOT_NEGATIVE = {"pulseDuration", "fadeUpOnce", "fadeDownOnce", "period",
                                            "current",       "brightness", "brightnessUpper", "brightnessLower"};

} // namespace

bool BrowserValues::withinRange(const std::string& name, Json::Value& value)
{
    if (!value.isNumeric() || value.isBool()) {
        return true;
    }
    if (PERIOD_SHARES.count(name) == 1 && (value.asDouble() < 0 || value.asDouble() > 100)) {
        // A share out of range is moved to the nearer bound and kept: -5 becomes 0, 130 becomes
        // 100.
        const int bound = value.asDouble() < 0 ? 0 : 100;
        value = bound;
        BrowserInput::skipped(("share of a period out of 0..100 limited to " + std::to_string(bound) + " for").c_str(),
                              name);
        return true;
    }
    if (NOT_NEGATIVE.count(name) == 1 && value.asDouble() < 0) {
        BrowserInput::skipped("negative value skipped for", name);
        return false;
    }
    return true;
}

bool BrowserValues::inTypeOf(IProp* target, const Json::Value& value, Json::Value& out)
{
    switch (target->propType()) {
    case parameter::NORVANE_PROP_TYPE_STRING:
        if (!value.isString()) {
            return false;
        }
        out = value;
        return true;
    case parameter::NORVANE_PROP_TYPE_INTEGER:
        return asInteger(value, out);
    case parameter::NORVANE_PROP_TYPE_DOUBLE:
        return asDecimal(value, out);
    case parameter::NORVANE_PROP_TYPE_BOOL:
        return asFlag(value, out);
    // A property type not listed above takes no value, so checked drops the member.
    default:
        return false;
    }
}

bool BrowserValues::typeText(const Json::Value& member, std::string& out)
{
    const Json::Value* value = JsonConverter::member(member, "value");
    if (value != nullptr && value->isString()) {
        out = value->asString();
        return true;
    }
    if (value != nullptr && value->isInt()) {
        out = std::to_string(value->asInt());
        return true;
    }
    BrowserInput::skipped("type choice that is neither text nor integer skipped:",
                          value != nullptr ? JsonConverter::typeName(*value) : "none");
    return false;
}

Json::Value BrowserValues::checked(const Json::Value& request, parameter::Parameterisable& object,
                                   const std::set<std::string>& ownMembers, form_t form)
{
    Json::Value result = request;
    if (!result.isObject() || !result.isMember("parameter") || !result["parameter"].isObject()) {
        return result;
    }
    Json::Value& parameters = result["parameter"];
    // getMemberNames returns a list of its own, so members can be removed inside the loop.
    for (const std::string& name : parameters.getMemberNames()) {
        IProp* target = object.getValueP(name.c_str());
        if (target == nullptr || ownMembers.count(name) == 1) {
            continue;
        }
        Json::Value& member = parameters[name];
        // The value form also takes a bare value: without a "value" key the member itself is read.
        // With one, only "value" is replaced and the member's other keys stay.
        bool valueForm = form == VALUE_FORM && member.isObject() && member.isMember("value");
        Json::Value& given = valueForm ? member["value"] : member;
        Json::Value read;
        if (inTypeOf(target, given, read)) {
            if (!withinRange(name, read)) {
                // withinRange has already logged the refusal.
                parameters.removeMember(name);
                continue;
            }
            given = read;
            continue;
        }
        // given refers into the member, so its type name must be read before the member is
        // removed.
        BrowserInput::skipped((std::string("value of type ") + JsonConverter::typeName(given) + " skipped for").c_str(),
                              name);
        parameters.removeMember(name);
    }
    return result;
}

} // namespace railroadcontrol
} // namespace norvane
