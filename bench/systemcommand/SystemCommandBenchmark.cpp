// A system command of a settings page runs as a child process that the web
// manager looks at once per run turn instead of waiting for it. Here a
// program that returns at once goes through the command queue, looked at
// without pause until it is over, and is compared with starting the same
// program and waiting for it.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/RunTimesReporter.h"
#include "railroad/manager/web/SystemCommandQueue.h"
#include "tools/CLogger.h"
#include "tools/CommandLine.h"
#include "tools/Configuration.h"

using norvane::bench::RunTimesReporter;
using norvane::railroadcontrol::SystemCommandQueue;
using norvane::tools::CommandLine;
using norvane::tools::Configuration;

namespace {

void queuedCommand(benchmark::State& state)
{
    SystemCommandQueue commands;
    for (auto _ : state) {
        int result = -2;
        commands.run(Configuration::KEY_BACKUP_COMMAND, {"name"}, Configuration::KEY_BACKUP_TIME_LIMIT,
                     [&result](int status) {
                         result = status;
                         return 0;
                     });
        while (!commands.idle()) {
            commands.step();
        }
        if (result != 0) {
            state.SkipWithError("the command failed");
            break;
        }
    }
}

void waitedCommand(benchmark::State& state)
{
    for (auto _ : state) {
        if (CommandLine::run({"true", "name"}) != 0) {
            state.SkipWithError("the command failed");
            break;
        }
    }
}

BENCHMARK(queuedCommand);
BENCHMARK(waitedCommand);

} // namespace

int main(int argc, char** argv)
{
    char config[] = "/tmp/ruvo-bench-XXXXXX";
    int fd = mkstemp(config);
    if (fd < 0) {
        std::fprintf(stderr, "no configuration for the benchmark\n");
        return 1;
    }
    close(fd);
    std::ofstream(config) << "backup_command = true\n";
    int loaded = Configuration::getInstance()->load(config);
    unlink(config);
    if (loaded != 0) {
        std::fprintf(stderr, "no configuration for the benchmark\n");
        return 1;
    }
    // Every command is logged when it starts.
    norvane::tools::CLogger::getInstance()->setLogLevel(norvane::tools::LOG_LEVEL_OFF);
    RunTimesReporter reporter(RunTimesReporter::TIME_REAL);
    if (!reporter.run(argc, argv)) {
        return 1;
    }
    reporter.printMedianRatio("systemcommand", "command through the queue / command run and waited for",
                              "queuedCommand", "waitedCommand");
    return 0;
}
