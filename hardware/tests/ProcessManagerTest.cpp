// The supervisor over a test factory: children are real forks of the test.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "hardware/ProcessManager.h"
#include "hardware/StopRequest.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/TempFolder.h"

using norvane::hardware::IProcess;
using norvane::hardware::IProcessFactory;
using norvane::hardware::ProcessManager;
using norvane::hardware::StopRequest;
using norvane::testsupport::TempFolder;

namespace {

// How long the test waits for a child to do its part; only a fault comes near it.
const int PATIENCE_MS = 20000;

void appendLine(const std::string& path, const std::string& line)
{
    std::ofstream(path, std::ios::app) << line << "\n";
}

// A child process that runs until it is asked to stop.
class StoppableProcess : public IProcess {
public:
    int run() override
    {
        while (!StopRequest::requested()) {
            usleep(1000);
        }
        return 0;
    }
};

// A child process that, once asked to stop, takes `lingerMs` for its last
// work, notes that it ended in `notes` and ends, or dies by SIGKILL.
class FinishingProcess : public IProcess {
public:
    FinishingProcess(int kind, const std::string& notes, int lingerMs, bool dies)
        : kind__(kind), notes__(notes), lingerMs__(lingerMs), dies__(dies)
    {
    }
    int run() override
    {
        appendLine(notes__ + ".running", std::to_string(kind__));
        while (!StopRequest::requested()) {
            usleep(1000);
        }
        usleep(static_cast<useconds_t>(lingerMs__) * 1000);
        appendLine(notes__, std::to_string(kind__));
        if (dies__) {
            raise(SIGKILL);
        }
        return 0;
    }

private:
    int kind__;
    std::string notes__;
    int lingerMs__;
    bool dies__;
};

// A child process that ends at once, as a crashed manager does.
class EndingProcess : public IProcess {
public:
    int run() override { _exit(0); }
};

// Every SIGTERM the test process sends, in order, while `g_recording` holds:
// the test's own `kill` stands in front of the C library's.
bool g_recording = false;
std::vector<pid_t> g_terminated;

} // namespace

extern "C" int kill(pid_t pid, int signum)
{
    if (g_recording && signum == SIGTERM) {
        g_terminated.push_back(pid);
    }
    return static_cast<int>(syscall(SYS_kill, pid, signum));
}

namespace {

// Kind 2 ends at once, kind 3 and 7 have no process, the others run until stopped.
class TestFactory : public IProcessFactory<int> {
public:
    IProcess* getInstance(int kind, norvane::hardware::Brain*) override
    {
        switch (kind) {
        case 2:
            return new EndingProcess();
        case 3:
        case 7:
            return nullptr;
        default:
            return new StoppableProcess();
        }
    }
};

class ProcessManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StopRequest::install();
        ASSERT_EQ(folder.configure("restart_command = " +
                                   folder.script("restart", "echo restart $$ >> " + folder.file("restarts") + "\n")),
                  0);
    }

    void TearDown() override
    {
        signal(SIGINT, SIG_DFL);
        signal(SIGTERM, SIG_DFL);
        signal(SIGABRT, SIG_DFL);
        StopRequest::reset();
    }

    // Starts a child; a child that comes back here, stopped, ends at once.
    int start(ProcessManager<int>& supervisor, int kind)
    {
        const pid_t test = getpid();
        int started = supervisor.startProcess(kind, nullptr);
        if (getpid() != test) {
            _exit(0);
        }
        return started;
    }

    // Polls until a child has ended; the poll's result then.
    int pollUntilOneEnded(ProcessManager<int>& supervisor)
    {
        for (int waited = 0; waited < PATIENCE_MS; waited += 10) {
            if (supervisor.manageProcesses() != 0) {
                return -1;
            }
            usleep(10000);
        }
        return 0;
    }

    TempFolder folder;
    TestFactory factory;
};

TEST_F(ProcessManagerTest, WithoutFactoryNothingIsForked)
{
    ProcessManager<int> supervisor(nullptr);
    EXPECT_EQ(start(supervisor, 1), 0);
    EXPECT_EQ(supervisor.size(), 0u);
    EXPECT_EQ(supervisor.manageProcesses(), 0);
}

TEST_F(ProcessManagerTest, AKindWithoutProcessRequestsARestartAndItsChildEnds)
{
    const pid_t test = getpid();
    ProcessManager<int> supervisor(&factory);
    int started = supervisor.startProcess(7, nullptr);
    // Only the test itself may ever come back here; a child that did would
    // go on with the caller's start sequence.
    appendLine(folder.file("returned"), std::to_string(getpid()));
    if (getpid() != test) {
        _exit(0);
    }
    EXPECT_EQ(started, 0);
    EXPECT_EQ(pollUntilOneEnded(supervisor), -1);
    EXPECT_EQ(folder.read("returned"), std::to_string(test) + "\n");
    std::string restarts = folder.read("restarts");
    EXPECT_EQ(std::count(restarts.begin(), restarts.end(), '\n'), 1) << restarts;
}

TEST_F(ProcessManagerTest, OnePollReportsEveryChildThatEnded)
{
    ProcessManager<int> supervisor(&factory);
    ASSERT_EQ(start(supervisor, 1), 0);
    ASSERT_EQ(start(supervisor, 2), 0);
    ASSERT_EQ(start(supervisor, 3), 0);
    // Both end before the first poll: kind 2 at once, kind 3 after its
    // restart request. Waiting with WNOWAIT leaves them for the poll to reap.
    for (int kind : {2, 3}) {
        siginfo_t info = {};
        ASSERT_EQ(waitid(P_PID, static_cast<id_t>(supervisor.record(kind)->pid()), &info, WEXITED | WNOWAIT), 0);
    }
    EXPECT_EQ(supervisor.manageProcesses(), -1);
    EXPECT_TRUE(supervisor.record(1)->isRunning());
    EXPECT_FALSE(supervisor.record(2)->isRunning());
    EXPECT_FALSE(supervisor.record(3)->isRunning());
    EXPECT_EQ(supervisor.record(4), nullptr);
}

TEST_F(ProcessManagerTest, AChildAskedToStopReturnsToItsCallerToTearDown)
{
    const pid_t test = getpid();
    ProcessManager<int> supervisor(&factory);
    int started = supervisor.startProcess(1, nullptr);
    if (getpid() != test) {
        appendLine(folder.file("notes"), "child returned " + std::to_string(started));
        _exit(0);
    }
    ASSERT_EQ(started, 0);
    supervisor.stopAndAwait(PATIENCE_MS);
    EXPECT_FALSE(supervisor.record(1)->isRunning());
    EXPECT_EQ(folder.read("notes"), "child returned 1\n");
    EXPECT_EQ(folder.read("restarts"), "");
}

// Kinds 10 to 19 finish and note it: the first stage's kinds (10, 11) take a
// while, so a later stage signalled with them would note its end first;
// kind 19 dies by a signal during its stop.
class FinishingFactory : public IProcessFactory<int> {
public:
    explicit FinishingFactory(const std::string& notes) : notes__(notes) {}
    IProcess* getInstance(int kind, norvane::hardware::Brain*) override
    {
        return new FinishingProcess(kind, notes__, kind < 12 ? 100 : 0, kind == 19);
    }
    std::string name(int kind) const override { return "the kind-" + std::to_string(kind) + " child"; }

private:
    std::string notes__;
};

TEST_F(ProcessManagerTest, StagesStopInTheirOrderAndADeathBySignalIsReportedAndFailsTheStop)
{
    FinishingFactory finishing(folder.file("ended"));
    for (bool withDeath : {false, true}) {
        SCOPED_TRACE(withDeath);
        std::remove(folder.file("ended").c_str());
        std::remove(folder.file("ended.running").c_str());
        ProcessManager<int> supervisor(&finishing);
        std::vector<int> kinds = {12, 10, 11, 13};
        if (withDeath) {
            kinds.push_back(19);
        }
        for (int kind : kinds) {
            ASSERT_EQ(start(supervisor, kind), 0);
        }
        // A child stopped before its work began has nothing to finish.
        for (int waited = 0; waited < PATIENCE_MS; waited += 1) {
            std::string running = folder.read("ended.running");
            if (std::count(running.begin(), running.end(), '\n') == static_cast<long>(kinds.size())) {
                break;
            }
            usleep(1000);
        }
        ::testing::internal::CaptureStdout();
        // Kind 12 is in no stage: it goes with the first.
        bool clean = supervisor.stopAndAwait({{10, 11, 19}, {13}}, PATIENCE_MS);
        std::string report = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(clean, !withDeath);
        std::string ended = folder.read("ended");
        ASSERT_EQ(std::count(ended.begin(), ended.end(), '\n'), static_cast<long>(kinds.size())) << ended;
        EXPECT_EQ(ended.substr(ended.size() - 3), "13\n") << ended;
        pid_t pid = supervisor.record(13)->pid();
        EXPECT_NE(report.find("ERROR on PID " + std::to_string(pid) + "\nexited: the kind-13 child (PID " +
                              std::to_string(pid) + "), exit status 0\n"),
                  std::string::npos)
            << report;
        if (withDeath) {
            pid = supervisor.record(19)->pid();
            EXPECT_NE(report.find("exited: the kind-19 child (PID " + std::to_string(pid) + "), signal 9 ("),
                      std::string::npos)
                << report;
        }
    }
}

TEST_F(ProcessManagerTest, TheSupervisorGoingSignalsItsChildrenInAscendingOrderOfKind)
{
    // Started in the system's order, which is not the order of the kinds.
    const int kinds[] = {1, 6, 4, 8, 0, 5};
    std::map<pid_t, int> kindOf;
    {
        ProcessManager<int> supervisor(&factory);
        for (int kind : kinds) {
            ASSERT_EQ(start(supervisor, kind), 0);
            kindOf[supervisor.record(kind)->pid()] = kind;
        }
        g_recording = true;
    }
    g_recording = false;
    std::vector<int> order;
    for (pid_t pid : g_terminated) {
        order.push_back(kindOf.count(pid) != 0 ? kindOf[pid] : -1);
    }
    EXPECT_EQ(order, std::vector<int>({0, 1, 4, 5, 6, 8}));
    for (const auto& child : kindOf) {
        waitpid(child.first, nullptr, 0);
    }
}

} // namespace
