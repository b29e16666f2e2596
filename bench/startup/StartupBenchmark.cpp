// How quickly RuvoBrain serves after its start, and how quickly it ends once
// one of its managers was killed, against its 100 ms supervision period; and
// how much of the processor each manager takes while the start-up waits and
// while the system runs idle; and how long the train manager takes to see the
// plan manager's READY, which waits behind every settings object the plan
// manager sent it first, against the train manager's 100 ms turn. Every
// iteration runs the whole system on the simulated board in network and IPC
// namespaces of the benchmark's own.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/RunTimesReporter.h"
#include "bench/startup/OutputTimeline.h"
#include "bench/startup/StartupMilestones.h"
#include "db/CDatabase.h"
#include "main/tests/SystemBrowser.h"
#include "main/tests/SystemRun.h"
#include "railroad/railroadobjects/views/LocomotiveView.h"
#include "railroad/tests/support/LayoutSeed.h"
#include "tools/CLogger.h"

namespace {

using norvane::bench::OutputTimeline;
using norvane::bench::StartupMilestones;
using norvane::maintest::SystemBrowser;
using norvane::maintest::SystemRun;
using Clock = std::chrono::steady_clock;

const double SUPERVISION_PERIOD_S = 0.1;
const double TRAIN_TURN_S = 0.1;
const int RUNS = 5;

const double IDLE_S = 2.0;
// The seeded plan: about 10 000 track elements in ovals of 100 columns, and
// the locomotives.
const int SEED_OVALS = 50;
const int SEED_WIDTH = 100;
const int SEED_LOCOMOTIVES = 1000;
// After serving, the managers finish what the browser's connection asked
// before their memory is read.
const double SETTLE_S = 3.0;
double seededIdleSeconds = 30.0;
// The goals: the whole system's idle share, kB per track element and per
// locomotive in each manager that holds them.
const double IDLE_GOAL = 0.10;
const double KB_PER_ELEMENT_GOAL = 4.0;
const double KB_PER_LOCOMOTIVE_GOAL = 8.0;
// The managers in their start order.
const char* const MANAGER_NAMES[] = {"base", "database", "train", "plan", "web", "communication"};
const size_t MANAGERS = 6;

std::vector<double> toServing;
std::vector<double> toExit;
// From the plan manager's READY to the train manager's run state, as their
// own log lines tell it.
std::vector<double> readyDelay;
// Per manager: the share of one processor from the start to serving, which
// the waiting states fill, and in an idle run.
std::vector<double> startingShare[MANAGERS];
std::vector<double> idleShare[MANAGERS];
// The steps of every start on the empty plan.
StartupMilestones emptyStarts;

// Processor seconds the process has used so far, user and system.
double processorSeconds(int pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return 0.0;
    }
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long ticks = 0;
    // State is field 3; user and system time are fields 14 and 15.
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        if (number >= 14) {
            ticks += std::stoull(field);
        }
    }
    return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Seconds from `from` to the moment `done` holds, polled every millisecond.
double secondsUntil(Clock::time_point from, const std::function<bool()>& done, int patience)
{
    const Clock::time_point end = Clock::now() + std::chrono::seconds(patience);
    while (!done() && Clock::now() < end) {
        usleep(1000);
    }
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// The managers' pids in their start order, each found by the line that
// opens its queue: on a loaded machine a manager forked later may print its
// first line before one forked earlier. Shorter when not all have started.
std::vector<int> managersOf(const SystemRun& run)
{
    static const char* const QUEUES[] = {"base", "db", "train", "plan", "web", "com"};
    const std::string printed = run.printed();
    std::vector<int> pids;
    for (const char* queue : QUEUES) {
        const size_t at = printed.find(std::string("Opened MsgQueue ") + queue + " with id");
        const size_t line = at == std::string::npos ? std::string::npos : printed.rfind('\n', at);
        const size_t open = printed.find('[', line == std::string::npos ? 0 : line);
        if (at == std::string::npos || open == std::string::npos || open > at) {
            break;
        }
        pids.push_back(std::atoi(printed.c_str() + open + 1));
    }
    return pids;
}

// Follows RuvoBrain's output until it serves browsers and the train manager
// runs too, or `patience` seconds have passed.
void followStart(OutputTimeline& timeline, int patience)
{
    secondsUntil(
        Clock::now(),
        [&] {
            timeline.look();
            return timeline.seen("System started") >= 0.0 && timeline.seen("TrainManager goes to run state") >= 0.0;
        },
        patience);
}

void BM_StartAndManagerDeath(benchmark::State& state)
{
    for (auto _ : state) {
        SystemRun run;
        if (!run.error.empty() || !run.start()) {
            state.SkipWithError(("RuvoBrain not started: " + run.error).c_str());
            return;
        }
        const Clock::time_point started = Clock::now();
        OutputTimeline timeline(run.output, started);
        followStart(timeline, 120);
        if (managersOf(run).size() != 6 || timeline.seen("System started") < 0.0) {
            state.SkipWithError("not all six managers started");
            return;
        }
        // The plan manager logs its run state right after it sent READY.
        const double ready = timeline.seen("Goto RUN state");
        const double trainRuns = timeline.seen("TrainManager goes to run state");
        if (ready < 0.0 || trainRuns < 0.0) {
            state.SkipWithError("the train manager did not go to its run state");
            return;
        }
        const double serving = timeline.seen("System started");
        toServing.push_back(serving);
        readyDelay.push_back(trainRuns - ready);
        emptyStarts.add(timeline);
        const std::vector<int> managers = managersOf(run);
        // Sampled once the last of the lines was seen, a little after serving.
        const double sampled = std::chrono::duration<double>(Clock::now() - started).count();
        std::vector<double> atServing;
        for (size_t i = 0; i < MANAGERS; ++i) {
            atServing.push_back(processorSeconds(managers[i]));
            startingShare[i].push_back(atServing[i] / sampled);
        }
        usleep(static_cast<useconds_t>(IDLE_S * 1e6));
        for (size_t i = 0; i < MANAGERS; ++i) {
            idleShare[i].push_back((processorSeconds(managers[i]) - atServing[i]) / IDLE_S);
        }
        kill(managersOf(run).back(), SIGKILL);
        const Clock::time_point killed = Clock::now();
        int status = -1;
        double ended = secondsUntil(killed, [&] { return (status = run.awaitEnd(0)) != -1; }, 60);
        toExit.push_back(ended);
        state.SetIterationTime(serving + ended);
    }
}
BENCHMARK(BM_StartAndManagerDeath)->Iterations(RUNS)->UseManualTime()->Unit(benchmark::kMillisecond);

// Resident memory of the process in kB.
long residentKb(int pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "VmRSS:") == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return 0;
}

// What one start on a plan gave: its steps, each manager's memory once it
// served a browser, and each process's processor share while idle.
struct PlanRun {
    StartupMilestones starts;
    std::vector<long> kb = std::vector<long>(MANAGERS, 0);
    std::vector<double> idle = std::vector<double>(MANAGERS, 0.0);
    // RuvoBrain itself and the board's time-base child.
    double supervisorIdle = 0.0;
    double otherIdle = 0.0;
    int elements = 0;
    int locomotives = 0;
    std::string error;
};

// Writes the plan through the creating calls the database manager uses for
// what a browser builds.
void seed(SystemRun& run, PlanRun& plan, bool elements, bool locomotives)
{
    norvane::database::CDatabase db;
    if (db.connect("localhost", norvane::testsupport::TestDatabase::user(),
                   norvane::testsupport::TestDatabase::password(), run.database.name()) != 0) {
        plan.error = "no connection to the run's database";
        return;
    }
    if (elements) {
        plan.elements = static_cast<int>(
            norvane::railroadcontrol::testviews::LayoutSeed::write(db, SEED_OVALS, SEED_WIDTH).elements.size());
    }
    for (int i = 0; locomotives && i < SEED_LOCOMOTIVES; ++i) {
        norvane::railroadcontrol::LocomotiveView locomotive;
        locomotive.setParValue("name", ("Lok " + std::to_string(i + 1)).c_str());
        norvane::railroadcontrol::NewObjectStatement statement = locomotive.buildNewObjectStatement();
        if (db.call(statement.text().c_str(), statement.values()) < 1) {
            plan.error = "a locomotive was not created";
            return;
        }
        ++plan.locomotives;
    }
}

// Starts the system on a seeded plan, connects one browser, reads the
// managers' memory once it served the browser and, for `idleS` > 0, each
// process's processor share while nothing happens.
PlanRun runOnPlan(bool elements, bool locomotives, double idleS)
{
    PlanRun plan;
    SystemRun run;
    if (!run.error.empty()) {
        plan.error = run.error;
        return plan;
    }
    try {
        seed(run, plan, elements, locomotives);
    } catch (const std::string& text) {
        plan.error = text;
    }
    if (!plan.error.empty()) {
        return plan;
    }
    if (!run.start()) {
        plan.error = "RuvoBrain not started";
        return plan;
    }
    OutputTimeline timeline(run.output, Clock::now());
    followStart(timeline, 300);
    const std::vector<int> managers = managersOf(run);
    if (!plan.starts.add(timeline) || managers.size() != MANAGERS) {
        plan.error = "the system did not serve";
        return plan;
    }
    SystemBrowser browser;
    if (!browser.connect() || !browser.heard("[", 120)) {
        plan.error = "no browser got the system's state";
        return plan;
    }
    // The browser takes what the system sends it, as a browser does.
    const Clock::time_point settled = Clock::now() + std::chrono::milliseconds(static_cast<int>(SETTLE_S * 1000));
    while (Clock::now() < settled) {
        browser.heard("", 0);
        usleep(100000);
    }
    for (size_t i = 0; i < MANAGERS; ++i) {
        plan.kb[i] = residentKb(managers[i]);
    }
    if (idleS <= 0.0) {
        return plan;
    }
    const std::vector<int> processes = run.processes();
    std::vector<double> before;
    for (int pid : processes) {
        before.push_back(processorSeconds(pid));
    }
    const Clock::time_point from = Clock::now();
    const Clock::time_point end = from + std::chrono::milliseconds(static_cast<long>(idleS * 1000));
    while (Clock::now() < end) {
        browser.heard("", 0);
        usleep(100000);
    }
    const double span = std::chrono::duration<double>(Clock::now() - from).count();
    for (size_t p = 0; p < processes.size(); ++p) {
        const double share = (processorSeconds(processes[p]) - before[p]) / span;
        const std::vector<int>::const_iterator manager = std::find(managers.begin(), managers.end(), processes[p]);
        if (manager != managers.end()) {
            plan.idle[static_cast<size_t>(manager - managers.begin())] = share;
        } else if (processes[p] == run.pid()) {
            plan.supervisorIdle = share;
        } else {
            plan.otherIdle += share;
        }
    }
    return plan;
}

// Each manager's memory per object of a kind: what it held more with the
// objects than without them.
void printPerObject(const std::vector<size_t>& managers, const std::vector<long>& without,
                    const std::vector<long>& with, int objects, const std::string& kind, double goalKb)
{
    for (size_t i : managers) {
        const double perObject = static_cast<double>(with[i] - without[i]) / objects;
        std::printf("%s manager: %.2f kB per %s\n", MANAGER_NAMES[i], perObject, kind.c_str());
        char compares[128];
        std::snprintf(compares, sizeof(compares), "%s manager memory per %s / goal %.0f kB", MANAGER_NAMES[i],
                      kind.c_str(), goalKb);
        norvane::bench::RunTimesReporter::printRatio("startup", compares, perObject / goalKb);
    }
}

void printSeededFigures()
{
    const PlanRun empty = runOnPlan(false, false, 0.0);
    const PlanRun elements = runOnPlan(true, false, 0.0);
    const PlanRun full = runOnPlan(true, true, seededIdleSeconds);
    for (const PlanRun* plan : {&empty, &elements, &full}) {
        if (!plan->error.empty()) {
            std::printf("startup: seeded plan skipped: %s\n", plan->error.c_str());
            return;
        }
    }
    char label[128];
    std::snprintf(label, sizeof(label), "%d track elements and %d locomotives", full.elements, full.locomotives);
    full.starts.print(label);
    norvane::bench::RunTimesReporter::printRatio(
        "startup", "start to serving beyond the kept waits, 10 000 elements, 1000 locomotives / goal 2 s",
        (full.starts.servingS() - full.starts.waitsS()) / 2.0);

    std::printf("idle with one browser connected, %d track elements and %d locomotives, over %.0f s:\n",
                full.elements, full.locomotives, seededIdleSeconds);
    double whole = full.supervisorIdle + full.otherIdle;
    for (size_t i = 0; i < MANAGERS; ++i) {
        std::printf("  %-13s manager %5.1f %% of one core\n", MANAGER_NAMES[i], 100.0 * full.idle[i]);
        whole += full.idle[i];
    }
    std::printf("  %-21s %5.1f %%\n  %-21s %5.1f %%\n  %-21s %5.1f %%\n", "supervisor", 100.0 * full.supervisorIdle,
                "board time base", 100.0 * full.otherIdle, "whole system", 100.0 * whole);
    norvane::bench::RunTimesReporter::printRatio("startup", "whole system idle, 10 000 elements / goal 10 %",
                                                 whole / IDLE_GOAL);

    // Memory against the empty plan: the track elements' against the plan
    // without locomotives, the locomotives' against the plan without them.
    const size_t database = 1;
    const size_t train = 2;
    const size_t planManager = 3;
    const size_t web = 4;
    std::printf("memory (resident) once a browser was served: empty plan / %d elements / and %d locomotives:\n",
                elements.elements, full.locomotives);
    for (size_t i = 0; i < MANAGERS; ++i) {
        std::printf("  %-13s manager %8ld / %8ld / %8ld kB\n", MANAGER_NAMES[i], empty.kb[i], elements.kb[i],
                    full.kb[i]);
    }
    printPerObject({database, planManager, web}, empty.kb, elements.kb, elements.elements, "track element",
                   KB_PER_ELEMENT_GOAL);
    printPerObject({database, web, train}, elements.kb, full.kb, full.locomotives, "locomotive",
                   KB_PER_LOCOMOTIVE_GOAL);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (geteuid() != 0) {
        std::printf("startup: RuvoBrain raises the queue limits and needs namespaces: run as root; skipped\n");
        return 0;
    }
    std::string reason = norvane::maintest::enterOwnNamespaces();
    if (!reason.empty()) {
        std::printf("startup: %s; skipped\n", reason.c_str());
        return 0;
    }
    const std::string idleOption = "--idle_seconds=";
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]).compare(0, idleOption.size(), idleOption) == 0) {
            seededIdleSeconds = std::atof(argv[i] + idleOption.size());
            argv[i--] = argv[--argc];
        }
    }
    norvane::tools::CLogger::getInstance()->setLogLevel(norvane::tools::LOG_LEVEL_OFF);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("start to serving browsers: median %.3f s; manager killed to supervisor's exit: median %.3f s\n",
                median(toServing), median(toExit));
    norvane::bench::RunTimesReporter::printRatio("startup", "start to serving / supervision period",
                                                 median(toServing) / SUPERVISION_PERIOD_S);
    norvane::bench::RunTimesReporter::printRatio("startup", "manager killed to exit / supervision period",
                                                 median(toExit) / SUPERVISION_PERIOD_S);
    std::printf("plan manager's READY to the train manager's run state: median %.3f s, longest %.3f s\n",
                median(readyDelay),
                readyDelay.empty() ? 0.0 : *std::max_element(readyDelay.begin(), readyDelay.end()));
    norvane::bench::RunTimesReporter::printRatio("startup", "READY to train manager's run state / its turn",
                                                 median(readyDelay) / TRAIN_TURN_S);
    for (size_t i = 0; i < MANAGERS; ++i) {
        std::printf("%s manager: processor share from start to serving (waiting states) median %.1f %%, "
                    "idle run median %.1f %%\n",
                    MANAGER_NAMES[i], 100.0 * median(startingShare[i]), 100.0 * median(idleShare[i]));
    }
    if (!emptyStarts.empty()) {
        emptyStarts.print("empty plan");
        norvane::bench::RunTimesReporter::printRatio("startup",
                                                     "start to serving beyond the kept waits, empty plan / goal 2 s",
                                                     (emptyStarts.servingS() - emptyStarts.waitsS()) / 2.0);
    }
    printSeededFigures();
    return 0;
}
