#ifndef NORVANE_TOOLS_C36NUMBERSHANDLER_H
#define NORVANE_TOOLS_C36NUMBERSHANDLER_H

namespace norvane {
namespace tools {

// Base-36 numbers as they appear in device serials ('0'..'9', 'A'..'Z').
class C36NumbersHandler {
public:
    virtual ~C36NumbersHandler();

    // Most significant digit first. A character that is no base-36 digit
    // (small letters included) counts as the digit 0.
    static long convert36ToInt(const char* code, int len);
};

} // namespace tools
} // namespace norvane

#endif
