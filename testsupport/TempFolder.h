#ifndef NORVANE_TESTSUPPORT_TEMPFOLDER_H
#define NORVANE_TESTSUPPORT_TEMPFOLDER_H

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/CommandLine.h"
#include "tools/Configuration.h"

namespace norvane {
namespace testsupport {

// A private folder of one test, with helpers to lay out files in it and to
// point the installation configuration at it. Removed with the object, which
// also gives the process back the configuration its environment names.
class TempFolder {
public:
    // Below the folder TMPDIR names, else below /tmp.
    TempFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/ruvo-test-XXXXXX";
        char* made = mkdtemp(&pattern[0]);
        path = made != nullptr ? made : "";
    }

    ~TempFolder()
    {
        tools::Configuration::getInstance()->reload();
        if (!path.empty()) {
            tools::CommandLine::run({"rm", "-rf", path});
        }
    }

    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The full path of a file below the folder.
    std::string file(const std::string& relative) const { return path + "/" + relative; }

    // Writes a file below the folder, making its parent folders.
    std::string write(const std::string& relative, const std::string& content)
    {
        std::string full = path + "/" + relative;
        tools::CommandLine::run({"mkdir", "-p", full.substr(0, full.rfind('/'))});
        std::ofstream(full) << content;
        return full;
    }

    std::string writeBytes(const std::string& relative, const std::vector<uint8_t>& bytes)
    {
        return write(relative, std::string(bytes.begin(), bytes.end()));
    }

    // A shell script of the given commands that may be run.
    std::string script(const std::string& relative, const std::string& commands)
    {
        std::string full = write(relative, "#!/bin/sh\n" + commands);
        chmod(full.c_str(), 0755);
        return full;
    }

    std::string read(const std::string& relative) const
    {
        std::ifstream in(path + "/" + relative);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string mkdir(const std::string& relative)
    {
        std::string full = path + "/" + relative;
        tools::CommandLine::run({"mkdir", "-p", full});
        return full;
    }

    // Loads a configuration made of the given "key = value" lines; the
    // result of the loading.
    int configure(const std::string& lines)
    {
        return tools::Configuration::getInstance()->load(write("ruvo.conf", lines));
    }

    std::string path;
};

} // namespace testsupport
} // namespace norvane

#endif
