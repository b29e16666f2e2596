#ifndef NORVANE_TESTSUPPORT_SQLSCRIPT_H
#define NORVANE_TESTSUPPORT_SQLSCRIPT_H

#include <string>
#include <vector>

namespace norvane {
namespace testsupport {

// Splits an SQL script in the command-line client's format into single
// statements: statements end with the current delimiter (";" at first), and a
// line "DELIMITER x" changes it, so stored-procedure bodies can hold ";".
class SqlScript {
public:
    static std::vector<std::string> statements(const std::string& script);
    // The statements of a file; false when it cannot be read.
    static bool readFile(const std::string& path, std::vector<std::string>& statements);
};

} // namespace testsupport
} // namespace norvane

#endif
