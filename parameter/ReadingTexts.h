#ifndef NORVANE_PARAMETER_READINGTEXTS_H
#define NORVANE_PARAMETER_READINGTEXTS_H

#include <string>

namespace norvane {
namespace parameter {

// The texts a number or bool property gives when read as text, each valid
// until read again. Kept beside the properties rather than in them: few are
// ever read as text, and room in each would cost every parameter.
struct ReadingTexts {
    std::string asChar;
    std::string reqAsChar;
    std::string print;

    // The texts of the property, made on its first reading.
    static ReadingTexts& of(const void* property);
    // Gives up the texts of a property that ends.
    static void forget(const void* property);
};

} // namespace parameter
} // namespace norvane

#endif
