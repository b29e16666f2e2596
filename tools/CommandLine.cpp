/*
 * Splits a configured line into words and runs a word list as a child process, blocking the caller
 * until the child has ended.
 */
#include "tools/CommandLine.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace norvane {
namespace tools {

std::vector<std::string> CommandLine::split(const std::string& line)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (char c : line) {
        // A quote already starts a word, so a bare pair "" gives an empty word; an unclosed quote
        // runs to the end of the line.
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord) {
                words.push_back(word);
                word.clear();
                inWord = false;
            }
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) {
        words.push_back(word);
    }
    return words;
}

// Adds no quotes, so splitting the result again breaks up words that contain blanks.
std::string CommandLine::join(const std::vector<std::string>& argv)
{
    std::string line;
    for (const std::string& word : argv) {
        if (!line.empty()) {
            line += ' ';
        }
        line += word;
    }
    return line;
}

int CommandLine::run(const std::vector<std::string>& argv)
{
    if (argv.empty()) {
        return -1;
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& word : argv) {
        args.push_back(const_cast<char*>(word.c_str()));
    }
    // posix_spawnp finds the end of the arguments by this null pointer.
    args.push_back(nullptr);

    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) {
        return -1;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        // A signal can interrupt the wait while the child still runs, so EINTR just waits again.
        if (errno != EINTR) {
            return -1;
        }
    }
    if (!WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

} // namespace tools
} // namespace norvane
