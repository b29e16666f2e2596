#ifndef NORVANE_PARAMETER_SHAREDNAME_H
#define NORVANE_PARAMETER_SHAREDNAME_H

#include <cstddef>

namespace norvane {
namespace parameter {

// The name of a parameter or property, kept once per process however many
// carry it: thousands of objects name their parameters alike, and a copy of
// the text in each would cost more than the value it names. A text that no
// name carries any more is given up, so names from outside do not pile up.
class SharedName {
public:
    // A null text is the empty name.
    explicit SharedName(const char* text);
    SharedName(const SharedName& other);
    SharedName& operator=(const SharedName& other);
    ~SharedName();

    const char* get() const { return text__; }

private:
    // Points into the shared text, which is preceded by its count of carriers.
    const char* text__;
};

} // namespace parameter
} // namespace norvane

#endif
