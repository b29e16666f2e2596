#ifndef NORVANE_SYSTEM_INTERFACES_TCP_REFUSALLOG_H
#define NORVANE_SYSTEM_INTERFACES_TCP_REFUSALLOG_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace norvane {
namespace interfaces {

// Log lines of a server that refuses connections: the first refusal gets a
// line of its own, the ones after it are counted and logged as one line a
// minute while they go on, so a connection storm cannot flood the log.
class RefusalLog {
public:
    static const uint64_t MINUTE_MICROSECONDS = 60000000ull;

    // `prefix` begins the count line ("Websocket", "TCP").
    explicit RefusalLog(const std::string& prefix);

    // A refusal at `now` (microseconds of the process clock); `line` is
    // logged when this one is not counted.
    void refused(uint64_t now, const std::string& line);
    // Logs the count of a minute that has ended; called at least once a minute.
    void tick(uint64_t now);

private:
    std::string prefix__;
    bool counting__;
    uint64_t since__;
    size_t count__;
};

} // namespace interfaces
} // namespace norvane

#endif
