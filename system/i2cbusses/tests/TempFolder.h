#ifndef NORVANE_SYSTEM_I2CBUSSES_TESTS_TEMPFOLDER_H
#define NORVANE_SYSTEM_I2CBUSSES_TESTS_TEMPFOLDER_H

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/CommandLine.h"
#include "tools/Configuration.h"

// A private folder of one test, with helpers to lay out files in it and to
// point the installation configuration at it; removed with the object.
class TempFolder {
public:
    TempFolder()
    {
        char pattern[] = "/tmp/ruvo-h6-XXXXXX";
        char* made = mkdtemp(pattern);
        path = made != nullptr ? made : "";
    }

    ~TempFolder()
    {
        norvane::tools::Configuration::getInstance()->load("/nonexistent");
        if (!path.empty()) {
            norvane::tools::CommandLine::run({"rm", "-rf", path});
        }
    }

    // Writes a file below the folder, making its parent folders.
    std::string write(const std::string& relative, const std::string& content)
    {
        std::string full = path + "/" + relative;
        norvane::tools::CommandLine::run({"mkdir", "-p", full.substr(0, full.rfind('/'))});
        std::ofstream(full) << content;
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
        norvane::tools::CommandLine::run({"mkdir", "-p", full});
        return full;
    }

    // Loads a configuration made of the given "key = value" lines.
    void configure(const std::string& lines)
    {
        norvane::tools::Configuration::getInstance()->load(write("ruvo.conf", lines));
    }

    std::string path;
};

#endif
