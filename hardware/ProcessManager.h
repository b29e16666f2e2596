#ifndef NORVANE_HARDWARE_PROCESSMANAGER_H
#define NORVANE_HARDWARE_PROCESSMANAGER_H

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hardware/IProcess.h"
#include "hardware/IProcessFactory.h"
#include "hardware/Process.h"
#include "hardware/StopRequest.h"
#include "tools/CLogger.h"

namespace norvane {
namespace hardware {

class Brain;

// The supervisor: forks one child per process kind T, in which the factory's
// object runs; keeps a record of every child in the parent, polls them and
// stops them. In a child it holds no records, only the object the child runs.
template <typename T>
class ProcessManager {
public:
    // What `startProcess` returns in a child whose object has run and stopped
    // on request: the caller tears the process down.
    static const int CHILD_STOPPED = 1;
    // Seconds a child may take to end after its stop signal before its alarm
    // ends it, whatever it waits for.
    static const unsigned int CHILD_STOP_SECONDS = 5;

    explicit ProcessManager(IProcessFactory<T>* factory) : factory__(factory) {}

    virtual ~ProcessManager()
    {
        p__.reset();
        for (auto& record : processes__) {
            record.second->stop();
        }
        processes__.clear();
        factory__ = nullptr;
    }

    // Forks the child of `type`. In the parent: 0 once the child is recorded,
    // -1 when the fork failed, 0 without a fork when there is no factory.
    // In the child it returns CHILD_STOPPED only when the child's object ran
    // and was asked to stop; a kind without object, or an object whose run
    // ended otherwise, requests the restart of the service and ends the
    // child, which never goes back to its caller's start sequence.
    int startProcess(T type, Brain* brain)
    {
        if (factory__ == nullptr) {
            return 0;
        }
        tools::CLogger::getInstance()->setFilterType(static_cast<int>(type));
        pid_t pid = fork();
        if (pid < 0) {
            int reason = errno;
            tools::CLogger::getInstance()->setFilterType(-1);
            std::printf("Fehler bei fork()\n");
            std::fflush(stdout);
            tools::CLogger::getInstance()->error(tools::LOG_LEVEL_OFF, __FILE__, __LINE__, __FUNCTION__,
                                                 "fork for process kind %d failed: %s", static_cast<int>(type),
                                                 std::strerror(reason));
            return -1;
        }
        if (pid > 0) {
            tools::CLogger::getInstance()->setFilterType(-1);
            processes__[type].reset(new Process(pid, factory__->name(type)));
            return 0;
        }
        return runChild__(type, brain);
    }

    // Polls every child: 0 while all run, -1 once one has ended.
    int manageProcesses()
    {
        int result = 0;
        for (auto& record : processes__) {
            record.second->checkStatus();
            if (!record.second->isRunning()) {
                record.second->cleanup();
                result = -1;
            }
        }
        return result;
    }

    // Sends every running child SIGTERM, in ascending order of kind, and
    // waits up to `patienceMs` for them to end; those still running then are
    // killed. So no child outlives its supervisor. False when a child
    // stopped here died by a signal (a crash in its teardown, its alarm).
    bool stopAndAwait(int patienceMs) { return stopAndAwait({}, patienceMs); }

    // The same in stages: the kinds of each stage are stopped together once
    // the stages before have ended, each stage within `patienceMs`; kinds
    // named in no stage are stopped with the first. So a child that others
    // hand their last work to ends after them.
    bool stopAndAwait(const std::vector<std::vector<T>>& stages, int patienceMs)
    {
        std::vector<std::vector<Process*>> order(std::max<size_t>(stages.size(), 1));
        for (auto& record : processes__) {
            size_t stage = 0;
            for (size_t s = 0; s < stages.size(); ++s) {
                if (std::find(stages[s].begin(), stages[s].end(), record.first) != stages[s].end()) {
                    stage = s;
                }
            }
            order[stage].push_back(record.second.get());
        }
        bool clean = true;
        for (const std::vector<Process*>& stage : order) {
            clean = stopStage__(stage, patienceMs) && clean;
        }
        return clean;
    }

    // Children recorded by this process.
    size_t size() const { return processes__.size(); }
    // The record of the child of `type`; null when there is none.
    const Process* record(T type) const
    {
        auto found = processes__.find(type);
        return found != processes__.end() ? found->second.get() : nullptr;
    }

private:
    ProcessManager(const ProcessManager&) = delete;
    ProcessManager& operator=(const ProcessManager&) = delete;

    int runChild__(T type, Brain* brain)
    {
        // The child never supervises: its copies of the records go without
        // signalling anybody.
        for (auto& record : processes__) {
            record.second->cleanup();
        }
        processes__.clear();
        StopRequest::armAlarmOnStop(CHILD_STOP_SECONDS);
        LOGGER(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Process started with PID %d",
               static_cast<int>(getpid()));
        p__.reset(factory__->getInstance(type, brain));
        if (p__ && !StopRequest::requested()) {
            p__->run();
        }
        if (p__ && StopRequest::requested()) {
            return CHILD_STOPPED;
        }
        tools::CLogger::getInstance()->restartRUVO();
        std::fflush(stdout);
        _exit(EXIT_FAILURE);
    }

    // Stops the children and waits for them; false when one of those that
    // were running died by a signal.
    static bool stopStage__(const std::vector<Process*>& children, int patienceMs)
    {
        std::vector<Process*> stopped;
        for (Process* child : children) {
            if (child->isRunning()) {
                child->stop();
                stopped.push_back(child);
            }
        }
        const int stepMs = 10;
        for (int waited = 0; waited < patienceMs && anyRunning__(stopped); waited += stepMs) {
            usleep(stepMs * 1000);
        }
        bool clean = true;
        for (Process* child : stopped) {
            if (child->isRunning()) {
                kill(child->pid(), SIGKILL);
            }
            // A killed child ends at once; the bound only guards against a
            // wait the kernel never answers.
            for (int tries = 0; tries < 1000 && child->isRunning(); ++tries) {
                child->checkStatus();
                usleep(1000);
            }
            clean = clean && !child->endedBySignal();
        }
        return clean;
    }

    static bool anyRunning__(const std::vector<Process*>& children)
    {
        bool running = false;
        for (Process* child : children) {
            child->checkStatus();
            running = running || child->isRunning();
        }
        return running;
    }

    IProcessFactory<T>* factory__;
    std::map<T, std::unique_ptr<Process>> processes__;
    std::unique_ptr<IProcess> p__;
};

} // namespace hardware
} // namespace norvane

#endif
