/*
 * Turns log calls into single lines on standard output. The log, error and warning overloads first
 * ask isWanted__(), which combines the level threshold with the filter flag, then turn their
 * argument into text and hand it to logFormatAndOut_(), which builds and writes the line. The
 * qDbgLog and debugLog overloads take the same path without that question. The two filter setters
 * share one cached flag, so both recompute it after storing their value. The overloads are
 * generated by two macros, one for each kind of family.
 */
#include "tools/CLogger.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>

#include "tools/CommandLine.h"
#include "tools/Configuration.h"

namespace norvane {
namespace tools {

namespace {

// Includes the terminating zero, so a formatted message keeps at most 255 characters. Messages
// passed as a ready string do not go through this buffer and keep their full length.
const size_t FORMAT_BUFFER_SIZE = 256;

// Expands a printf format for the variadic overloads and numberText(). The caller starts and ends
// the va_list; it is used up here and must not be read again without a new va_start. A null format
// or an encoding error gives an empty text, so the line is still printed, with its place but no
// message.
std::string formatted(const char* format, va_list args)
{
    if (format == nullptr) {
        return std::string();
    }
    char buffer[FORMAT_BUFFER_SIZE];
    // vsnprintf never writes past the buffer and always terminates it. For a longer text it
    // returns the length it would have needed, which is no error here: the text is simply cut.
    int written = vsnprintf(buffer, sizeof(buffer), format, args);
    if (written < 0) {
        return std::string();
    }
    return std::string(buffer);
}

// Declared separately because GCC does not take the attribute in this position on a definition.
// With it the compiler checks each number's type against its format.
std::string numberText(const char* format, ...) NORVANE_PRINTF(1, 2);

std::string numberText(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = formatted(format, args);
    va_end(args);
    return text;
}

// Appending a null pointer to a std::string is undefined, so null file names, function names and
// messages become empty text.
const char* orEmpty(const char* text)
{
    return text == nullptr ? "" : text;
}

} // namespace

// Until configured, messages up to LOG_LEVEL_BASIC are printed. Both filter values start at -1,
// which agrees with the flag starting at true: no filter is set.
CLogger::CLogger()
    : level_(LOG_LEVEL_BASIC), g_process__(-1), manager__(-1), isLogOutputDesired__(true), moduleName__()
{
}

// Sets the name printed after the process id in each later line; until then that place is empty.
void CLogger::init(const std::string& name)
{
    moduleName__ = name;
}

// Stores the value that the filter is compared with. It has no effect on output while the filter
// is -1.
void CLogger::setFilterType(int t)
{
    g_process__ = t;
    setIsLogOutputDesired__();
}

// Selects the one type whose messages are let through; -1 lets all types through. May be called
// before or after setFilterType(), as each call recomputes the flag from both values.
void CLogger::setFilterLog(int t)
{
    manager__ = t;
    setIsLogOutputDesired__();
}

void CLogger::setLogLevel(log_level_t level)
{
    level_ = level;
}

// Runs the command as a vector of words taken from the configuration. Only a negative result from
// run() is reported here; any other result passes without a message.
void CLogger::restartRUVO() const
{
    std::vector<std::string> argv = Configuration::getInstance()->getCommand(Configuration::KEY_RESTART_COMMAND);
    if (CommandLine::run(argv) < 0) {
        // LOG_LEVEL_OFF gets this message past every level threshold, though the filter can still
        // suppress it. The words are joined only to be shown, and a long command is cut by the
        // format buffer.
        error(LOG_LEVEL_OFF, __FILE__, __LINE__, __FUNCTION__, "restart command could not be run: %s",
              CommandLine::join(argv).c_str());
    }
}

void CLogger::setIsLogOutputDesired__()
{
    // True when the filter is -1 or equals the type. Filter 3 with type 5 gives false, filter 3
    // with type 3 gives true, and filter -1 gives true for any type.
    isLogOutputDesired__ = !(manager__ != g_process__ && manager__ != -1);
}

// A message passes when its level is not above the threshold: with level_ at 2, levels 0 to 2 are
// printed and 3 to 5 dropped. A message at LOG_LEVEL_OFF therefore passes at each threshold of the
// enum, so setting that level silences the higher ones only. The filter flag overrides the level.
bool CLogger::isWanted__(log_level_t level) const
{
    return isLogOutputDesired__ && static_cast<int>(level) <= static_cast<int>(level_);
}

// Writes without checking level or filter; callers that want the check make it first. An error in
// module "mod" comes out as "<3>[812] mod    : Error a.cpp, l.7, f(): text".
void CLogger::logFormatAndOut_(log_prefix_t prefix, const std::string& msg, const char* file, int line,
                               const char* func) const
{
    // Indexed by log_prefix_t, so the order must match the enum. Each text brings its own
    // surrounding blanks, and the plain log prefix is just one blank.
    static const char* const PREFIX_TEXTS[] = {" ", " Error ", " Warning ", " qDBG ", " DEBUG "};

    std::string out;
    out.reserve(64 + moduleName__.size() + msg.size());
    // The priority has to be the very first thing on the line, or the journal takes it as part of
    // the text. The other prefixes get none and fall to the journal's default priority.
    if (prefix == LOG_PREFIX_ERROR) {
        out += "<3>";
    } else if (prefix == LOG_PREFIX_WARNING) {
        out += "<5>";
    }
    out += "[";
    out += std::to_string(getpid());
    out += "] ";
    out += moduleName__;
    out += "    :";
    // Keeps a value outside the enum from reading past the table; such a line just lacks the
    // prefix text.
    if (prefix >= LOG_PREFIX_LOG && prefix <= LOG_PREFIX_DEBUGLOG) {
        out += PREFIX_TEXTS[prefix];
    }
    out += orEmpty(file);
    out += ", l.";
    out += std::to_string(line);
    out += ", ";
    out += orEmpty(func);
    out += "(): ";
    out += msg;
    out += "\n";
    // The whole line goes out in one call, so lines of several threads do not mix within the
    // stream. Writing by length also keeps a zero byte inside msg from ending the line early.
    fwrite(out.data(), 1, out.size(), stdout);
    // Standard output is fully buffered when it is a pipe or a file; without the flush a line
    // could stay behind and be lost if the process is killed.
    fflush(stdout);
}

// Defines the seven overloads of one filtered family. The check comes before the formatting, so a
// suppressed message costs no text building, though the caller has already evaluated its
// arguments. A ready message is never used as a format, so a percent sign in it is printed as it
// is. A new overload has to be declared in the header for each family that uses the macro.
#define NORVANE_LOGGER_FAMILY(NAME, PREFIX)                                                                    \
    void CLogger::NAME(log_level_t level, const char* file, int line, const char* func, const char* format,   \
                       ...) const                                                                              \
    {                                                                                                          \
        if (!isWanted__(level)) {                                                                              \
            return;                                                                                            \
        }                                                                                                      \
        va_list args;                                                                                          \
        va_start(args, format);                                                                                \
        std::string msg = formatted(format, args);                                                             \
        va_end(args);                                                                                          \
        logFormatAndOut_(PREFIX, msg, file, line, func);                                                       \
    }                                                                                                          \
    void CLogger::NAME(const std::string& msg, log_level_t level, const char* file, int line, const char* func) \
        const                                                                                                  \
    {                                                                                                          \
        if (isWanted__(level)) {                                                                               \
            logFormatAndOut_(PREFIX, msg, file, line, func);                                                   \
        }                                                                                                      \
    }                                                                                                          \
    void CLogger::NAME(const char* msg, log_level_t level, const char* file, int line, const char* func) const \
    {                                                                                                          \
        if (isWanted__(level)) {                                                                               \
            logFormatAndOut_(PREFIX, orEmpty(msg), file, line, func);                                          \
        }                                                                                                      \
    }                                                                                                          \
    void CLogger::NAME(int msg, log_level_t level, const char* file, int line, const char* func) const         \
    {                                                                                                          \
        if (isWanted__(level)) {                                                                               \
            logFormatAndOut_(PREFIX, numberText("%d", msg), file, line, func);                                 \
        }                                                                                                      \
    }                                                                                                          \
    void CLogger::NAME(unsigned int msg, log_level_t level, const char* file, int line, const char* func) const\
    {                                                                                                          \
        if (isWanted__(level)) {                                                                               \
            logFormatAndOut_(PREFIX, numberText("%u", msg), file, line, func);                                 \
        }                                                                                                      \
    }                                                                                                          \
    void CLogger::NAME(long msg, log_level_t level, const char* file, int line, const char* func) const        \
    {                                                                                                          \
        if (isWanted__(level)) {                                                                               \
            logFormatAndOut_(PREFIX, numberText("%ld", msg), file, line, func);                                \
        }                                                                                                      \
    }                                                                                                          \
    void CLogger::NAME(double msg, log_level_t level, const char* file, int line, const char* func) const      \
    {                                                                                                          \
        if (isWanted__(level)) {                                                                               \
            logFormatAndOut_(PREFIX, numberText("%f", msg), file, line, func);                                 \
        }                                                                                                      \
    }

// The three families differ only in the prefix, which selects the journal priority and the text
// before the file name.
NORVANE_LOGGER_FAMILY(log, LOG_PREFIX_LOG)
NORVANE_LOGGER_FAMILY(error, LOG_PREFIX_ERROR)
NORVANE_LOGGER_FAMILY(warning, LOG_PREFIX_WARNING)

#define NORVANE_UNFILTERED_FAMILY(NAME, PREFIX)                                                                \
    void CLogger::NAME(const char* file, int line, const char* func, const char* format, ...) const            \
    {                                                                                                          \
        va_list args;                                                                                          \
        va_start(args, format);                                                                                \
        std::string msg = formatted(format, args);                                                             \
        va_end(args);                                                                                          \
        logFormatAndOut_(PREFIX, msg, file, line, func);                                                       \
    }                                                                                                          \
    void CLogger::NAME(const std::string& msg, const char* file, int line, const char* func) const             \
    {                                                                                                          \
        logFormatAndOut_(PREFIX, msg, file, line, func);                                                       \
    }                                                                                                          \
    void CLogger::NAME(const char* msg, const char* file, int line, const char* func) const                    \
    {                                                                                                          \
        logFormatAndOut_(PREFIX, orEmpty(msg), file, line, func);                                              \
    }                                                                                                          \
    void CLogger::NAME(int msg, const char* file, int line, const char* func) const                            \
    {                                                                                                          \
        logFormatAndOut_(PREFIX, numberText("%d", msg), file, line, func);                                     \
    }                                                                                                          \
    void CLogger::NAME(unsigned int msg, const char* file, int line, const char* func) const                   \
    {                                                                                                          \
        logFormatAndOut_(PREFIX, numberText("%u", msg), file, line, func);                                     \
    }                                                                                                          \
    void CLogger::NAME(long msg, const char* file, int line, const char* func) const                           \
    {                                                                                                          \
        logFormatAndOut_(PREFIX, numberText("%ld", msg), file, line, func);                                    \
    }                                                                                                          \
    void CLogger::NAME(double msg, const char* file, int line, const char* func) const                         \
    {                                                                                                          \
        logFormatAndOut_(PREFIX, numberText("%f", msg), file, line, func);                                     \
    }

NORVANE_UNFILTERED_FAMILY(qDbgLog, LOG_PREFIX_QDBGLOG)
NORVANE_UNFILTERED_FAMILY(debugLog, LOG_PREFIX_DEBUGLOG)

void CLogger::doNothing(log_level_t, const char*, int, const char*, const char*, ...) {}
// These take the same arguments as the filtered families, so a call can be switched over without
// changing its arguments, which are still evaluated.
void CLogger::doNothing(const std::string&, log_level_t, const char*, int, const char*) {}
void CLogger::doNothing(const char*, log_level_t, const char*, int, const char*) {}
void CLogger::doNothing(int, log_level_t, const char*, int, const char*) {}
void CLogger::doNothing(unsigned int, log_level_t, const char*, int, const char*) {}
void CLogger::doNothing(long, log_level_t, const char*, int, const char*) {}
void CLogger::doNothing(double, log_level_t, const char*, int, const char*) {}

} // namespace tools
} // namespace norvane
