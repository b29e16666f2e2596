#include "db/query/CDbIdentifier.h"

namespace norvane {
namespace database {

bool CDbIdentifier::isName(const std::string& text)
{
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '_') {
            return false;
        }
    }
    return true;
}

bool CDbIdentifier::isColumn(const std::string& text)
{
    return text == "*" || isName(text);
}

bool CDbIdentifier::isQualifiedColumn(const std::string& text)
{
    size_t dot = text.find('.');
    if (dot == std::string::npos) {
        return isName(text);
    }
    return isName(text.substr(0, dot)) && isName(text.substr(dot + 1));
}

} // namespace database
} // namespace norvane
