/*
 * Measures nested time spans: start() pushes the current time, and stop() takes the newest entry,
 * logs the difference and removes it. Both read the time through now__(), which prefers a clock
 * set by setClock().
 */
#include "tools/CTimeClock.h"

#include <cstdint>
#include <utility>

#include "tools/CLogger.h"

namespace norvane {
namespace tools {

namespace {

// Largest number shown before the next unit is used: 9999 stays "9999 ms", 12345 becomes "12 s".
const uint32_t UNIT_LIMIT = 9999;

CTimeClock::watchpoint_t systemNow()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return CTimeClock::watchpoint_t{ts.tv_sec, static_cast<unsigned short>(ts.tv_nsec / 1000000)};
}

} // namespace

CTimeClock::CTimeClock() : watchpoints__(), clock__() {}

CTimeClock::~CTimeClock() = default;

void CTimeClock::setClock(clock_function_t clock)
{
    clock__ = std::move(clock);
}

CTimeClock::watchpoint_t CTimeClock::now__() const
{
    return clock__ ? clock__() : systemNow();
}

void CTimeClock::start()
{
    watchpoints__.push_back(now__());
}

void CTimeClock::stop()
{
    stop("");
}

void CTimeClock::stop(const char* comment)
{
    // A stop() without a matching start() logs nothing.
    if (watchpoints__.empty()) {
        return;
    }
    watchpoint_t now = now__();
    const watchpoint_t& top = watchpoints__.back();
    // From 10 s 900 ms to 12 s 100 ms: 2000 + 100 - 900 = 1200.
    int64_t millis = 1000 * static_cast<int64_t>(now.time - top.time) + now.millitm - top.millitm;
    uint32_t elapsed = static_cast<uint32_t>(millis);
    const char* unit = "ms";
    if (elapsed > UNIT_LIMIT) {
        elapsed /= 1000;
        unit = "s";
    }
    if (elapsed > UNIT_LIMIT) {
        elapsed /= 1000;
        unit = "ks";
    }
    std::string msg = std::string(comment == nullptr ? "" : comment) + " " + std::to_string(elapsed) + " " + unit;
    CLogger::getInstance()->log(msg, LOG_LEVEL_OFF, __FILE__, __LINE__, __FUNCTION__);
    watchpoints__.pop_back();
}

} // namespace tools
} // namespace norvane
