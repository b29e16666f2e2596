#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_BROWSERVALUES_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_BROWSERVALUES_H

#include <json/json.h>

#include <set>
#include <string>

#include "parameter/Parameterisable.h"

namespace norvane {
namespace railroadcontrol {

// The members of a browser request checked against the parameters they name
// before they become change requests: a value that reads in the parameter's
// type is written back in that type (decimal texts become numbers), any
// other value is dropped with a log line, so that a wrong JSON type neither
// ends the process nor is taken as 0.
class BrowserValues {
public:
    // A copy of the request whose "parameter" members are checked, in type
    // and range. Members
    // that name no parameter, and those in `ownMembers` (the view reads them
    // itself), are left as they are. A member holds the bare value, or, in
    // the value form, {"value": ...} as well.
    enum form_t { BARE_VALUES, VALUE_FORM };
    static Json::Value checked(const Json::Value& request, parameter::Parameterisable& object,
                               const std::set<std::string>& ownMembers, form_t form);

    // The value in the property type of `target`; false when it does not read
    // in that type (integers: whole numbers in range or decimal texts of one;
    // decimals: finite numbers or their texts; texts: texts only; flags:
    // bools, 0, 1 and their texts).
    static bool inTypeOf(parameter::IProp* target, const Json::Value& value, Json::Value& out);

    // Keeps a value read in its parameter's type within what the devices
    // take: the shares of a blink period ("fadeUpPer", "fadeDownPer",
    // "pulse") are limited to 0..100; a negative duration, current or
    // brightness is refused (false), both with a log line.
    static bool withinRange(const std::string& name, Json::Value& value);

    // The "value" of a browser's type choice {"value": ...} as text: a text
    // as it is, an integer in decimal. False, with a log line, for anything
    // else.
    static bool typeText(const Json::Value& member, std::string& out);
};

} // namespace railroadcontrol
} // namespace norvane

#endif
