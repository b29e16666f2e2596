/*
 * Turns a stop signal into a flag that the process polls. install() routes the signals to
 * recordStop(), and request() calls it directly; it keeps the first signal, then arms the alarm
 * and wakes the queue if these were set up. Both settings are read at that moment, so they must be
 * made before the stop arrives.
 */
#include "hardware/StopRequest.h"

#include <sys/msg.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

namespace norvane {
namespace hardware {

namespace {

volatile sig_atomic_t g_stopSignal = 0;
volatile sig_atomic_t g_alarmSeconds = 0;
volatile sig_atomic_t g_wakeQueue = -1;

// An empty queue message, which every reader passes over.
struct WakeMessage {
    long type;
    char text[1];
};

void wakeQueue()
{
    if (g_wakeQueue < 0) {
        return;
    }
    // The handler may interrupt code that has yet to read errno, which msgsnd() can overwrite.
    const int saved = errno;
    static WakeMessage wake = {1, {0}};
    // Length 0 counts the text only. IPC_NOWAIT keeps the handler from blocking on a full queue.
    msgsnd(g_wakeQueue, &wake, 0, IPC_NOWAIT);
    errno = saved;
}

// Only async-signal-safe calls here (msgsnd is one plain system call).
void recordStop(int signum)
{
    if (g_stopSignal != 0) {
        return;
    }
    g_stopSignal = signum;
    if (g_alarmSeconds > 0) {
        // The default action of SIGALRM ends the process, whatever handler was set before.
        struct sigaction fallback = {};
        fallback.sa_handler = SIG_DFL;
        sigaction(SIGALRM, &fallback, nullptr);
        alarm(static_cast<unsigned int>(g_alarmSeconds));
    }
    wakeQueue();
}

} // namespace

void StopRequest::install()
{
    struct sigaction action = {};
    action.sa_handler = recordStop;
    sigemptyset(&action.sa_mask);
    for (int signum : {SIGINT, SIGTERM, SIGABRT}) {
        sigaction(signum, &action, nullptr);
    }
}

void StopRequest::armAlarmOnStop(unsigned int seconds)
{
    g_alarmSeconds = static_cast<sig_atomic_t>(seconds);
}

void StopRequest::wakeOnStop(int queueId)
{
    g_wakeQueue = static_cast<sig_atomic_t>(queueId);
}

bool StopRequest::requested()
{
    return g_stopSignal != 0;
}

int StopRequest::signal()
{
    return g_stopSignal;
}

void StopRequest::request(int signal)
{
    recordStop(signal);
}

void StopRequest::reset()
{
    g_stopSignal = 0;
    g_alarmSeconds = 0;
    g_wakeQueue = -1;
    alarm(0);
}

} // namespace hardware
} // namespace norvane
