/*
 * Cuts an SQL script into statements line by line, gathering lines until one ends with the current
 * delimiter. Just the end of a trimmed line is looked at, so two statements on one line stay
 * together as one. Reading a file hands its whole text to the same splitter.
 */
#include "testsupport/SqlScript.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "tools/TextTools.h"

namespace norvane {
namespace testsupport {

using tools::TextTools;

namespace {

// The keyword must be given in capitals, since only the line's letters are raised; a blank or tab
// has to follow it.
bool startsWithKeyword(const std::string& line, const std::string& keyword)
{
    if (line.size() <= keyword.size() || (line[keyword.size()] != ' ' && line[keyword.size()] != '\t')) {
        return false;
    }
    for (size_t i = 0; i < keyword.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(line[i])) != keyword[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

std::vector<std::string> SqlScript::statements(const std::string& script)
{
    std::vector<std::string> result;
    std::string delimiter = ";";
    std::string current;
    std::istringstream in(script);
    std::string line;
    while (std::getline(in, line)) {
        std::string content = TextTools::trimmed(line);
        if (current.empty() && (content.empty() || content.compare(0, 2, "--") == 0)) {
            continue;
        }
        if (current.empty() && startsWithKeyword(content, "DELIMITER")) {
            // 9 is the length of DELIMITER: "DELIMITER //" leaves " //", which is trimmed to "//".
            delimiter = TextTools::trimmed(content.substr(9));
            continue;
        }
        current += line + "\n";
        if (content.size() >= delimiter.size() &&
            content.compare(content.size() - delimiter.size(), delimiter.size(), delimiter) == 0) {
            std::string statement = TextTools::trimmed(current);
            // "END //" loses its last two characters and then the blank before them; a lone
            // delimiter leaves nothing and is dropped.
            statement = TextTools::trimmed(statement.substr(0, statement.size() - delimiter.size()));
            if (!statement.empty()) {
                result.push_back(statement);
            }
            current.clear();
        }
    }
    std::string rest = TextTools::trimmed(current);
    if (!rest.empty()) {
        result.push_back(rest);
    }
    return result;
}

bool SqlScript::readFile(const std::string& path, std::vector<std::string>& statements)
{
    std::ifstream in(path);
    if (!in) {
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    statements = SqlScript::statements(text.str());
    return true;
}

} // namespace testsupport
} // namespace norvane
