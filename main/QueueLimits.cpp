/*
 * Compares two kernel settings with what the program's queues need and writes the needed value
 * where one is too low. Success is judged by the values read back, not by whether the write
 * worked.
 */
#include "main/QueueLimits.h"

#include <cstdio>
#include <fstream>

#include "system/interfaces/msgqueue/CMessageQueue.h"
#include "tools/CLogger.h"

namespace norvane {
namespace brain {

const long QueueLimits::NEEDED_MSGMAX = interfaces::my_message::MAX_LENGTH;
const long QueueLimits::NEEDED_MSGMNB = interfaces::CMessageQueue::MAX_QUEUE_BYTES;

namespace {

long readLimit(const std::string& path)
{
    std::ifstream in(path);
    // -1 stands for a file that is absent or holds no number; being below the need, it leads to an
    // attempt to write.
    long value = -1;
    in >> value;
    return in ? value : -1;
}

// Raises a limit below `needed` to it; the limit now in force.
long raised(const std::string& folder, const char* name, long needed)
{
    const std::string path = folder + name;
    long value = readLimit(path);
    if (value >= needed) {
        return value;
    }
    {
        // The block closes the stream, so the value is written out before it is read again.
        std::ofstream out(path);
        out << needed << "\n";
    }
    long now = readLimit(path);
    if (now >= needed) {
        LOGGER(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "kernel.%s raised from %ld to %ld", name,
               value, now);
    }
    return now;
}

} // namespace

int QueueLimits::ensure(const std::string& folder)
{
    // Both limits are tried before either is judged, so the message can show both resulting
    // values.
    long msgmax = raised(folder, "msgmax", NEEDED_MSGMAX);
    long msgmnb = raised(folder, "msgmnb", NEEDED_MSGMNB);
    if (msgmax >= NEEDED_MSGMAX && msgmnb >= NEEDED_MSGMNB) {
        return 0;
    }
    std::fprintf(stderr,
                 "RuvoBrain: the message queues need kernel.msgmax >= %ld and kernel.msgmnb >= %ld, but they are %ld "
                 "and %ld and cannot be raised by this user; raise them (sysctl) or start as root\n",
                 NEEDED_MSGMAX, NEEDED_MSGMNB, msgmax, msgmnb);
    return -1;
}

} // namespace brain
} // namespace norvane
