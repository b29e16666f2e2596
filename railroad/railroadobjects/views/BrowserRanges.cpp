/*
 * Describes which numbers a parameter may take and tests a given number against that. The builders
 * fill a range_t, numberOf turns a JSON value into the double that admits takes, and admits looks
 * the parameter up by name.
 */
#include "railroad/railroadobjects/views/BrowserRanges.h"

#include <climits>
#include <cmath>
#include <limits>

#include "parameter/ValueConversion.h"

namespace norvane {
namespace railroadcontrol {

BrowserRanges::range_t BrowserRanges::between(double lowest, double highest)
{
    return range_t{lowest, highest, {}};
}

BrowserRanges::range_t BrowserRanges::atLeast(double lowest)
{
    return between(lowest, std::numeric_limits<double>::max());
}

BrowserRanges::range_t BrowserRanges::oneOf(const std::set<int>& choices)
{
    // The zero bounds go unread while choices is filled; an empty set would leave the closed range
    // 0..0.
    return range_t{0.0, 0.0, choices};
}

BrowserRanges::range_t BrowserRanges::pwm()
{
    return between(0, 1000);
}

BrowserRanges::range_t BrowserRanges::speedSteps()
{
    return oneOf({0, 14, 28, 128});
}

bool BrowserRanges::admits(const table_t& table, const std::string& name, double number)
{
    table_t::const_iterator range = table.find(name);
    if (range == table.end()) {
        return true;
    }
    if (!range->second.choices.empty()) {
        // Wholeness and int bounds are tested before the cast, which is undefined for a double
        // beyond int: 14.5 stops at trunc, 28.0 is looked up as 28.
        return std::trunc(number) == number && number >= INT_MIN && number <= INT_MAX &&
               range->second.choices.count(static_cast<int>(number)) == 1;
    }
    return number >= range->second.lowest && number <= range->second.highest;
}

bool BrowserRanges::numberOf(const Json::Value& value, double& number)
{
    if (value.isNumeric() && !value.isBool()) {
        number = value.asDouble();
        return true;
    }
    return value.isString() && parameter::ValueConversion::finiteDecimal(value.asCString(), number);
}

} // namespace railroadcontrol
} // namespace norvane
