#ifndef NORVANE_PARAMETER_VALUECONVERSION_H
#define NORVANE_PARAMETER_VALUECONVERSION_H

#include <climits>
#include <cmath>
#include <cstdlib>

namespace norvane {
namespace parameter {

// Conversions between the value types of properties that never leave the
// range of the target type: values from outside (database texts, browser
// numbers) may be out of range, and a plain cast would be undefined.
class ValueConversion {
public:
    // Truncated toward zero; saturates at the int range, NaN gives 0.
    static int toInt(double value)
    {
        if (std::isnan(value)) {
            return 0;
        }
        if (value <= static_cast<double>(INT_MIN)) {
            return INT_MIN;
        }
        if (value >= static_cast<double>(INT_MAX)) {
            return INT_MAX;
        }
        return static_cast<int>(value);
    }

    // Saturates where long is wider than int.
    static int toInt(long value)
    {
        if (value < static_cast<long>(INT_MIN)) {
            return INT_MIN;
        }
        if (value > static_cast<long>(INT_MAX)) {
            return INT_MAX;
        }
        return static_cast<int>(value);
    }

    // The leading decimal integer the way atoi reads it (blanks and a sign
    // allowed, 0 without digits), saturated instead of undefined on overflow.
    static int leadingInt(const char* text)
    {
        if (text == nullptr) {
            return 0;
        }
        return toInt(std::strtol(text, nullptr, 10));
    }

    // The leading decimal number the way atof reads it.
    static double leadingDouble(const char* text)
    {
        if (text == nullptr) {
            return 0.0;
        }
        return std::strtod(text, nullptr);
    }
};

} // namespace parameter
} // namespace norvane

#endif
