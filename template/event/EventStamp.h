#ifndef NORVANE_TEMPLATE_EVENT_EVENTSTAMP_H
#define NORVANE_TEMPLATE_EVENT_EVENTSTAMP_H

#include <ctime>

namespace norvane {

// The second that a new event is stamped with: the wall clock, unless a test
// has put its own source in place.
class EventStamp {
public:
    typedef time_t (*source_t)();

    static time_t now();
    // Reads `source` from now on; nullptr returns to the wall clock.
    static void replace(source_t source);

private:
    static source_t source__;
};

} // namespace norvane

#endif
