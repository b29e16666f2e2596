#include "tools/TextTools.h"

namespace norvane {
namespace tools {

std::string TextTools::trimmed(const std::string& text, const char* blanks)
{
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) {
        return std::string();
    }
    size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

} // namespace tools
} // namespace norvane
