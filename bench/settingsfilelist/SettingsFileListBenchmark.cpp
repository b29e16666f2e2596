// A file-name setting renders the selection of the files in its folder on
// every rendering. Here the folder holds 1000 entries, most of them files
// the selection offers; the product's rendering of the setting is compared
// with a plain listing of the same folder's names.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/RunTimesReporter.h"
#include "railroad/railroadobjects/views/SettingsView.h"
#include "tools/CLogger.h"
#include "tools/Configuration.h"

using norvane::Settings;
using norvane::bench::RunTimesReporter;
using norvane::railroadcontrol::SettingsView;

namespace {

const int ENTRIES = 1000;
// Entries 0 to 899 get the `RUVO_backup_` prefix and the last 100 get `other_`, so the folder also
// holds names outside the offered pattern.
const int OFFERED = 900;

// The folder of the memory card, filled once for all runs.
class CardFolder {
public:
    // When `mkdtemp` fails, `path` and `config` stay empty and no file is made; `main` tests for
    // the empty path before it runs anything.
    CardFolder()
    {
        char pattern[] = "/tmp/ruvo-bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        // The closing slash lets a file name be appended to `path` directly.
        path = made != nullptr ? std::string(made) + "/" : "";
        for (int i = 0; i < ENTRIES && made != nullptr; ++i) {
            std::string name = (i < OFFERED ? "RUVO_backup_" : "other_") + std::to_string(i) + ".tar";
            names.push_back(name);
            std::ofstream(path + name) << "";
        }
        // The configuration lies beside the folder, not in it: `/tmp/ruvo-bench-abc/` gives
        // `/tmp/ruvo-bench-abc.conf`. Inside, it would add an entry to the listing and keep
        // `rmdir` from removing the folder.
        config = path.empty() ? "" : path.substr(0, path.size() - 1) + ".conf";
        // The temporary stream closes at the end of this statement, so the text is on file before
        // `main` loads it.
        std::ofstream(config) << "microsd_folder = " << path << "\n";
    }

    // The files go first, because `rmdir` removes only an empty directory.
    ~CardFolder()
    {
        for (const std::string& name : names) {
            unlink((path + name).c_str());
        }
        rmdir(path.c_str());
        unlink(config.c_str());
    }

    std::string path;
    std::string config;
    std::vector<std::string> names;
};

// Borrowed from `main`, which sets it before the runs start; `listFolder` dereferences it
// unchecked.
CardFolder* card = nullptr;

void renderFileSetting(benchmark::State& state)
{
    // Built outside the timed loop, so only the rendering and its JSON value are measured.
    SettingsView setting;
    setting.setPar("name", "restoreFileName");
    setting.setPar("settingTypes", 6);
    setting.setPar("settingSubtype", 34);
    setting.setPar("parameterType", 3);
    setting.setPar("controlType", 9);
    // Entry 7 is below `OFFERED`, so the chosen value names a file that exists in the folder.
    setting.setPar("stringValue", "RUVO_backup_7.tar");
    setting.deployChange();
    Settings::getInstance()->setRestoreSource(norvane::SETTINGS_FILE_SOURCE_MICROSD);
    for (auto _ : state) {
        Json::Value form;
        setting.view(form, norvane::parameter::VIEW_TYPE_UPDATE, nullptr);
        benchmark::DoNotOptimize(form);
    }
    if (setting.hasNotifications()) {
        state.SkipWithError("names that are not UTF-8 were reported");
    }
}

void listFolder(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<std::string> names;
        DIR* directory = opendir(card->path.c_str());
        for (struct dirent* found = readdir(directory); found != nullptr; found = readdir(directory)) {
            // The name is copied into a string, since a later `readdir` may overwrite the entry.
            // `.` and `..` are kept too, which makes 1002 names.
            names.push_back(found->d_name);
        }
        closedir(directory);
        benchmark::DoNotOptimize(names);
    }
}

BENCHMARK(renderFileSetting);
BENCHMARK(listFolder);

} // namespace

int main(int argc, char** argv)
{
    // Lives until `main` returns, so the early returns also remove the files.
    CardFolder folder;
    card = &folder;
    if (folder.path.empty() || norvane::tools::Configuration::getInstance()->load(folder.config) != 0) {
        std::fprintf(stderr, "no folder for the benchmark\n");
        return 1;
    }
    // Every rendering logs its folder.
    norvane::tools::CLogger::getInstance()->setLogLevel(norvane::tools::LOG_LEVEL_OFF);
    RunTimesReporter reporter(RunTimesReporter::TIME_CPU);
    if (!reporter.run(argc, argv)) {
        return 1;
    }
    // The last two arguments must match the function names given to `BENCHMARK`, which are the
    // names the runs are registered under.
    reporter.printMedianRatio("settingsfilelist", "file-name setting rendered / folder listed (1000 entries)",
                              "renderFileSetting", "listFolder");
    return 0;
}
