#include "hardware/StopRequest.h"

#include <unistd.h>

#include <csignal>
#include <initializer_list>

namespace norvane {
namespace hardware {

namespace {

volatile sig_atomic_t g_stopSignal = 0;
volatile sig_atomic_t g_alarmSeconds = 0;

// Only async-signal-safe calls here.
void recordStop(int signum)
{
    if (g_stopSignal != 0) {
        return;
    }
    g_stopSignal = signum;
    if (g_alarmSeconds > 0) {
        struct sigaction fallback = {};
        fallback.sa_handler = SIG_DFL;
        sigaction(SIGALRM, &fallback, nullptr);
        alarm(static_cast<unsigned int>(g_alarmSeconds));
    }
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
    alarm(0);
}

} // namespace hardware
} // namespace norvane
