#ifndef NORVANE_PARAMETER_VALUECONVERSION_H
#define NORVANE_PARAMETER_VALUECONVERSION_H

#include <cctype>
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

    // The leading decimal number of a text (blanks, a sign, digits with an
    // optional fraction and exponent; what follows is ignored) when it is
    // finite. False for a text without one, for "nan", "inf", hexadecimal
    // numbers and values out of range: a NaN never equals itself, so it would
    // count as a change for ever.
    static bool finiteDecimal(const char* text, double& out)
    {
        if (text == nullptr) {
            return false;
        }
        const char* end = decimalEnd__(text);
        if (end == nullptr) {
            return false;
        }
        char* parsedEnd = nullptr;
        double value = std::strtod(text, &parsedEnd);
        if (parsedEnd != end || !std::isfinite(value)) {
            return false;
        }
        out = value;
        return true;
    }

private:
    static bool digit__(char c)
    {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    }

    // Where the leading decimal number ends, or null when the text has none.
    static const char* decimalEnd__(const char* p)
    {
        while (std::isspace(static_cast<unsigned char>(*p))) {
            ++p;
        }
        if (*p == '+' || *p == '-') {
            ++p;
        }
        bool digits = false;
        for (; digit__(*p); ++p) {
            digits = true;
        }
        if (*p == '.') {
            for (++p; digit__(*p); ++p) {
                digits = true;
            }
        }
        if (!digits) {
            return nullptr;
        }
        if (*p == 'e' || *p == 'E') {
            const char* exponent = p + 1;
            if (*exponent == '+' || *exponent == '-') {
                ++exponent;
            }
            if (digit__(*exponent)) {
                for (p = exponent; digit__(*p); ++p) {
                }
            }
        }
        return p;
    }
};

} // namespace parameter
} // namespace norvane

#endif
