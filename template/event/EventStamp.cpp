/*
 * Gives the current second, read through a replaceable function pointer shared by the whole
 * process.
 */
#include "template/event/EventStamp.h"

namespace norvane {

EventStamp::source_t EventStamp::source__ = nullptr;

time_t EventStamp::now()
{
    return source__ != nullptr ? source__() : std::time(nullptr);
}

void EventStamp::replace(source_t source)
{
    source__ = source;
}

} // namespace norvane
