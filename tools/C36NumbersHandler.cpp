#include "tools/C36NumbersHandler.h"

namespace norvane {
namespace tools {

namespace {

unsigned long digitOf(char c)
{
    if (c >= '0' && c <= '9') {
        return static_cast<unsigned long>(c - '0');
    }
    if (c >= 'A' && c <= 'Z') {
        return static_cast<unsigned long>(c - 'A' + 10);
    }
    return 0;
}

} // namespace

C36NumbersHandler::~C36NumbersHandler() = default;

long C36NumbersHandler::convert36ToInt(const char* code, int len)
{
    if (code == nullptr) {
        return 0;
    }
    // Unsigned so that an overlong code wraps instead of overflowing a long.
    unsigned long value = 0;
    for (int i = 0; i < len; ++i) {
        value = value * 36 + digitOf(code[i]);
    }
    return static_cast<long>(value);
}

} // namespace tools
} // namespace norvane
