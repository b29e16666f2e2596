/*
 * Queues child programs and pieces of work in one list and carries them out strictly from the
 * front. run() and then() only append; step(), called again and again, does the work and returns
 * as soon as a pause or a running child holds it up. The byte total grows with each append and
 * shrinks in pop__(), so both must always count the same step size.
 */
#include "railroad/manager/web/SystemCommandQueue.h"

#include "tools/CLogger.h"
#include "tools/ClockSource.h"
#include "tools/Configuration.h"
#include "tools/TextTools.h"

namespace norvane {
namespace railroadcontrol {

namespace {

// A day: no installation command may take longer. A limit out of range
// gives the command an hour.
const long MAX_TIME_LIMIT_SECONDS = 86400;
const long FALLBACK_TIME_LIMIT_SECONDS = 3600;

} // namespace

SystemCommandQueue::SystemCommandQueue() : steps__(), bytes__(0), child__(), running__(false), pauseUntil__(0) {}

void SystemCommandQueue::run(const std::string& commandKey, const std::vector<std::string>& arguments,
                             const std::string& timeLimitKey, const finished_t& finished)
{
    tools::Configuration* configuration = tools::Configuration::getInstance();
    Step step;
    step.argv = configuration->getCommand(commandKey);
    step.argv.insert(step.argv.end(), arguments.begin(), arguments.end());
    long seconds = configuration->getInteger(timeLimitKey, 1, MAX_TIME_LIMIT_SECONDS, FALLBACK_TIME_LIMIT_SECONDS,
                                             timeLimitKey);
    step.timeLimitMicroseconds = static_cast<uint64_t>(seconds) * 1000000ull;
    step.finished = finished;
    step.bytes = 0;
    // Only the words of the command line count towards the byte limit, not what the callback
    // holds.
    for (const std::string& word : step.argv) {
        step.bytes += word.size();
    }
    bytes__ += step.bytes;
    steps__.push_back(step);
}

void SystemCommandQueue::then(const std::function<void()>& work, size_t bytes)
{
    Step step;
    step.timeLimitMicroseconds = 0;
    step.work = work;
    step.bytes = bytes;
    bytes__ += bytes;
    steps__.push_back(step);
}

// run() and then() do not check the limits themselves, so the caller has to ask first. With 999990
// bytes queued, 10 more still fit and 11 do not; a 64th step is let in, a 65th is not.
bool SystemCommandQueue::hasRoomFor(size_t bytes) const
{
    return steps__.size() < MAX_STEPS && bytes__ + bytes <= MAX_BYTES;
}

void SystemCommandQueue::pop__()
{
    bytes__ -= steps__.front().bytes;
    steps__.pop_front();
}

void SystemCommandQueue::step()
{
    tools::ClockSource* clock = tools::ClockSource::getInstance();
    while (!steps__.empty()) {
        if (clock->microseconds() < pauseUntil__) {
            return;
        }
        if (steps__.front().work) {
            // The work is copied out and its step removed before the call, because the step's own
            // copy dies with pop__(). Work that queues further steps thus finds the list already
            // settled, and this loop goes on to them.
            std::function<void()> work = steps__.front().work;
            pop__();
            work();
            continue;
        }
        if (!running__) {
            const Step& next = steps__.front();
            LOGGER("run " + tools::TextTools::escaped(next.argv.empty() ? std::string() : next.argv[0]),
                   tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            child__.start(next.argv, next.timeLimitMicroseconds);
            running__ = true;
        }
        // The step stays at the front while its child runs, so idle() is false until the end has
        // been seen here.
        int status = child__.poll();
        if (status == tools::ChildCommand::RUNNING) {
            return;
        }
        running__ = false;
        finished_t finished = steps__.front().finished;
        pop__();
        // A callback that returns 2000000 holds back every following step, work included, for two
        // seconds.
        pauseUntil__ = clock->microseconds() + finished(status);
    }
}

bool SystemCommandQueue::idle() const
{
    return steps__.empty();
}

} // namespace railroadcontrol
} // namespace norvane
