#include "db/query/CDbIdentifier.h"

#include <cctype>

namespace norvane {
namespace database {

namespace {

// Words that SQL reads as a value, not as a name: standing for a column
// they would compare or fetch the value instead.
const char* const VALUE_WORDS[] = {"CURRENT_DATE",   "CURRENT_ROLE", "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_USER",
                                   "DEFAULT",        "FALSE",        "LOCALTIME",    "LOCALTIMESTAMP",    "NULL",
                                   "TRUE",           "UTC_DATE",     "UTC_TIME",     "UTC_TIMESTAMP"};

bool isValueWord(const std::string& text)
{
    std::string upper;
    for (char c : text) {
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    for (const char* word : VALUE_WORDS) {
        if (upper == word) {
            return true;
        }
    }
    return false;
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

bool CDbIdentifier::isName(const std::string& text)
{
    // A leading digit makes a number ("1", "0x41", "1e5").
    if (text.empty() || (!isLetter(text[0]) && text[0] != '_')) {
        return false;
    }
    for (char c : text) {
        bool digit = c >= '0' && c <= '9';
        if (!isLetter(c) && !digit && c != '_') {
            return false;
        }
    }
    return !isValueWord(text);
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
