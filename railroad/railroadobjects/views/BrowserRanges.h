#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_BROWSERRANGES_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_BROWSERRANGES_H

#include <json/json.h>

#include <map>
#include <set>
#include <string>

namespace norvane {
namespace railroadcontrol {

// The numbers a browser may give a view's parameters: a closed range, or
// the choices its form offers.
class BrowserRanges {
public:
    struct range_t {
        double lowest;
        double highest;
        // When not empty, the only whole numbers taken.
        std::set<int> choices;
    };
    typedef std::map<std::string, range_t> table_t;

    static range_t between(double lowest, double highest);
    static range_t atLeast(double lowest);
    static range_t oneOf(const std::set<int>& choices);
    // A duty value of a brick's motor output.
    static range_t pwm();
    // Digital speed steps; 0 while none is chosen.
    static range_t speedSteps();

    // Whether `number` lies in the range the table gives `name`; a name the
    // table does not hold takes any number.
    static bool admits(const table_t& table, const std::string& name, double number);

    // The browser's value as a number: a JSON number or a decimal text.
    // False for anything else, which the type checks handle.
    static bool numberOf(const Json::Value& value, double& number);
};

} // namespace railroadcontrol
} // namespace norvane

#endif
