#ifndef NORVANE_HARDWARE_STOPREQUEST_H
#define NORVANE_HARDWARE_STOPREQUEST_H

namespace norvane {
namespace hardware {

// The request to stop the process, as SIGINT, SIGTERM or SIGABRT bring it.
// The signal handler only records the signal; the process's own loop sees
// the request and tears down in its order, outside the handler, so nothing
// is freed or logged while the interrupted thread may hold the allocator or
// the logger.
class StopRequest {
public:
    // Installs the recording handler for SIGINT, SIGTERM and SIGABRT. Sleeps
    // are cut short by these signals, so a loop sees the request at once.
    static void install();
    // From now on the first stop signal also arms an alarm that ends the
    // process `seconds` later, should its loop be held in a long wait.
    static void armAlarmOnStop(unsigned int seconds);
    // From now on the first stop signal also puts an empty message into the
    // message queue `queueId` (-1: none), so that a wait on that queue which
    // began just before the signal ends as well.
    static void wakeOnStop(int queueId);

    static bool requested();
    // The signal that asked to stop; 0 while nobody asked.
    static int signal();
    // Asks the own process to stop, as a signal would.
    static void request(int signal);

    // Forgets an earlier request and the alarm; for tests.
    static void reset();
};

} // namespace hardware
} // namespace norvane

#endif
