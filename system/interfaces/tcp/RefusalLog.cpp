/*
 * Limits the logging of refused connections with a time window that opens when a refusal is logged
 * in full and restarts each time a count is logged. Both methods share this window, so their times
 * must come from the same clock.
 */
#include "system/interfaces/tcp/RefusalLog.h"

#include "tools/CLogger.h"

using norvane::tools::CLogger;
using norvane::tools::LOG_LEVEL_BASIC;

namespace norvane {
namespace interfaces {

RefusalLog::RefusalLog(const std::string& prefix) : prefix__(prefix), counting__(false), since__(0), count__(0) {}

void RefusalLog::refused(uint64_t now, const std::string& line)
{
    // Ends an expired window first, so that a refusal after a quiet minute is logged in full.
    tick(now);
    if (counting__) {
        ++count__;
        return;
    }
    CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "%s", line.c_str());
    counting__ = true;
    since__ = now;
    count__ = 0;
}

void RefusalLog::tick(uint64_t now)
{
    if (!counting__ || now - since__ < MINUTE_MICROSECONDS) {
        return;
    }
    if (count__ == 0) {
        // A quiet minute: the next refusal gets its own line again.
        counting__ = false;
        return;
    }
    CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                  "%s: %zu more connections refused in the last minute", prefix__.c_str(), count__);
    since__ = now;
    count__ = 0;
}

} // namespace interfaces
} // namespace norvane
