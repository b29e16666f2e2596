/*
 * Declares the process-wide logger and the levels and macros that its callers use. Each family
 * offers a printf-style overload, with the format last, and overloads for one ready value, with
 * the value first. log, error and warning carry a level and obey the threshold and filter kept in
 * the object; qDbgLog and debugLog take no level and ignore both. The source position is passed in
 * by the caller, since the logger cannot find it out for itself.
 */
#ifndef NORVANE_TOOLS_CLOGGER_H
#define NORVANE_TOOLS_CLOGGER_H

#include <string>

#include "tools/singleton/TSingleton.h"

// Ends at the member name, so the argument list follows directly, as in LOGGER(LOG_LEVEL_BASIC,
// __FILE__, __LINE__, __FUNCTION__, "%d", n), and any overload of log can be chosen.
#define LOGGER ::norvane::tools::CLogger::getInstance()->log

namespace norvane {
namespace tools {

// Ordered from terse to verbose and compared as numbers: a message is printed when its level is at
// or below the logger's. A new level must take its place in that order.
enum log_level_t {
    LOG_LEVEL_OFF = 0,
    LOG_LEVEL_BASIC = 1,
    LOG_LEVEL_BASIC_PLUS = 2,
    LOG_LEVEL_EXTENDED = 3,
    LOG_LEVEL_EXTENDEDPLUS = 4,
    LOG_LEVEL_DEBUG = 5
};

// Lets GCC and Clang check arguments against the format. Positions count from 1, and in a
// non-static member the hidden this is the first: in log() the format is the sixth. The static
// doNothing() has no this, so its format is the fifth.
#define NORVANE_PRINTF(fmtIndex, argIndex) __attribute__((format(printf, fmtIndex, argIndex)))

// Process-wide logger: one line per message on standard output, with the
// journal's priority prefix on error and warning lines.
class CLogger : public TSingleton<CLogger> {
public:
    // The values index the table of prefix texts in logFormatAndOut_(), so they must stay
    // contiguous from 0 and in the same order.
    enum log_prefix_t {
        LOG_PREFIX_LOG = 0,
        LOG_PREFIX_ERROR = 1,
        LOG_PREFIX_WARNING = 2,
        LOG_PREFIX_QDBGLOG = 3,
        LOG_PREFIX_DEBUGLOG = 4
    };

    void init(const std::string& name);
    // Works together with setFilterLog(): messages pass while the filter is -1 or equal to this
    // type.
    void setFilterType(int t);
    void setFilterLog(int t);
    // Takes effect from the next message on and leaves the filter alone.
    void setLogLevel(log_level_t level);
    // Inline: hot paths ask for the level before they format a line.
    log_level_t getLogLevel() const { return level_; }

    // Restarts the system service with the configured command.
    void restartRUVO() const;

    // The message is cut to 255 characters; use the std::string overload for longer text.
    void log(log_level_t level, const char* file, int line, const char* func, const char* format, ...) const
        NORVANE_PRINTF(6, 7);
    void log(const std::string& msg, log_level_t level, const char* file, int line, const char* func) const;
    // Prints the text as it is, without reading percent signs as a format; null prints an empty
    // message.
    void log(const char* msg, log_level_t level, const char* file, int line, const char* func) const;
    void log(int msg, log_level_t level, const char* file, int line, const char* func) const;
    void log(unsigned int msg, log_level_t level, const char* file, int line, const char* func) const;
    void log(long msg, log_level_t level, const char* file, int line, const char* func) const;
    // Printed with "%f", so with six decimals: 1.5 becomes 1.500000.
    void log(double msg, log_level_t level, const char* file, int line, const char* func) const;

    void error(log_level_t level, const char* file, int line, const char* func, const char* format, ...) const
        NORVANE_PRINTF(6, 7);
    void error(const std::string& msg, log_level_t level, const char* file, int line, const char* func) const;
    void error(const char* msg, log_level_t level, const char* file, int line, const char* func) const;
    void error(int msg, log_level_t level, const char* file, int line, const char* func) const;
    void error(unsigned int msg, log_level_t level, const char* file, int line, const char* func) const;
    void error(long msg, log_level_t level, const char* file, int line, const char* func) const;
    void error(double msg, log_level_t level, const char* file, int line, const char* func) const;

    void warning(log_level_t level, const char* file, int line, const char* func, const char* format, ...) const
        NORVANE_PRINTF(6, 7);
    void warning(const std::string& msg, log_level_t level, const char* file, int line, const char* func) const;
    void warning(const char* msg, log_level_t level, const char* file, int line, const char* func) const;
    void warning(int msg, log_level_t level, const char* file, int line, const char* func) const;
    void warning(unsigned int msg, log_level_t level, const char* file, int line, const char* func) const;
    void warning(long msg, log_level_t level, const char* file, int line, const char* func) const;
    void warning(double msg, log_level_t level, const char* file, int line, const char* func) const;

    // Temporary diagnostics: printed whatever the level and the filter.
    void qDbgLog(const char* file, int line, const char* func, const char* format, ...) const NORVANE_PRINTF(5, 6);
    void qDbgLog(const std::string& msg, const char* file, int line, const char* func) const;
    void qDbgLog(const char* msg, const char* file, int line, const char* func) const;
    void qDbgLog(int msg, const char* file, int line, const char* func) const;
    void qDbgLog(unsigned int msg, const char* file, int line, const char* func) const;
    void qDbgLog(long msg, const char* file, int line, const char* func) const;
    void qDbgLog(double msg, const char* file, int line, const char* func) const;

    // Bypasses level and filter like qDbgLog(); only the prefix text differs.
    void debugLog(const char* file, int line, const char* func, const char* format, ...) const NORVANE_PRINTF(5, 6);
    void debugLog(const std::string& msg, const char* file, int line, const char* func) const;
    void debugLog(const char* msg, const char* file, int line, const char* func) const;
    void debugLog(int msg, const char* file, int line, const char* func) const;
    void debugLog(unsigned int msg, const char* file, int line, const char* func) const;
    void debugLog(long msg, const char* file, int line, const char* func) const;
    void debugLog(double msg, const char* file, int line, const char* func) const;

    // Stand-ins that swallow a log call without any effect.
    static void doNothing(log_level_t level, const char* file, int line, const char* func, const char* format, ...)
        NORVANE_PRINTF(5, 6);
    static void doNothing(const std::string& msg, log_level_t level, const char* file, int line, const char* func);
    static void doNothing(const char* msg, log_level_t level, const char* file, int line, const char* func);
    static void doNothing(int msg, log_level_t level, const char* file, int line, const char* func);
    static void doNothing(unsigned int msg, log_level_t level, const char* file, int line, const char* func);
    static void doNothing(long msg, log_level_t level, const char* file, int line, const char* func);
    static void doNothing(double msg, log_level_t level, const char* file, int line, const char* func);

protected:
    // The highest level still printed; LOG_LEVEL_BASIC at first.
    log_level_t level_;

private:
    // The constructor is private, so the singleton base needs this to create the object.
    friend class TSingleton<CLogger>;
    CLogger();
    CLogger(const CLogger&);

    bool isWanted__(log_level_t level) const;
    void logFormatAndOut_(log_prefix_t prefix, const std::string& msg, const char* file, int line,
                          const char* func) const;
    void setIsLogOutputDesired__();

    // The type set by setFilterType(), -1 at first.
    int g_process__;
    // The filter set by setFilterLog(); -1 stands for no filter.
    int manager__;
    // Result of comparing the two values above, kept so that each message tests one flag. Code
    // that changes either value must call setIsLogOutputDesired__() afterwards.
    bool isLogOutputDesired__;
    std::string moduleName__;
};

} // namespace tools
} // namespace norvane

#endif
