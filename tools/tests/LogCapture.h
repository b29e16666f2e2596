#ifndef NORVANE_TOOLS_TESTS_LOGCAPTURE_H
#define NORVANE_TOOLS_TESTS_LOGCAPTURE_H

#include <unistd.h>

#include <string>
#include <vector>

#include "testsupport/CapturedOutput.h"

// Splits captured standard output into the logger's entries. A message may
// itself hold line feeds, so entries are found by their "[pid] " start.
struct LogEntry {
    std::string kind;    // " ", " Error ", " Warning "
    std::string message; // without the line feed the logger appends
};

inline std::vector<LogEntry> parseLogEntries(const std::string& out)
{
    const std::string start = "[" + std::to_string(getpid()) + "] ";
    std::vector<size_t> begins;
    for (size_t pos = out.find(start); pos != std::string::npos; pos = out.find(start, pos + 1)) {
        bool prefixed = pos >= 3 && (out.compare(pos - 3, 3, "<3>") == 0 || out.compare(pos - 3, 3, "<5>") == 0);
        begins.push_back(prefixed ? pos - 3 : pos);
    }
    std::vector<LogEntry> entries;
    for (size_t i = 0; i < begins.size(); ++i) {
        size_t end = (i + 1 < begins.size()) ? begins[i + 1] : out.size();
        std::string raw = out.substr(begins[i], end - begins[i]);
        LogEntry entry;
        size_t colon = raw.find("    :");
        for (const char* kind : {" Error ", " Warning ", " "}) {
            if (raw.compare(colon + 5, std::string(kind).size(), kind) == 0) {
                entry.kind = kind;
                break;
            }
        }
        size_t body = raw.find("(): ") + 4;
        entry.message = raw.substr(body, raw.size() - body - 1);
        entries.push_back(entry);
    }
    return entries;
}

template <typename F>
std::vector<LogEntry> captureLog(F&& write)
{
    return parseLogEntries(norvane::testsupport::capturedOutput(write));
}

#endif
