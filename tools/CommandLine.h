#ifndef NORVANE_TOOLS_COMMANDLINE_H
#define NORVANE_TOOLS_COMMANDLINE_H

#include <string>
#include <vector>

namespace norvane {
namespace tools {

// Runs configured system commands as argument vectors, never through a shell,
// so no text that reaches a command can be interpreted as shell syntax.
class CommandLine {
public:
    // Splits a configured command line at blanks; double quotes group words.
    static std::vector<std::string> split(const std::string& line);
    static std::string join(const std::vector<std::string>& argv);

    // Runs argv[0] (looked up in PATH) with the given arguments and waits for it.
    // Returns its exit status, or -1 when it could not be started or was killed.
    static int run(const std::vector<std::string>& argv);
};

} // namespace tools
} // namespace norvane

#endif
