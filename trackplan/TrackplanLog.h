#ifndef NORVANE_TRACKPLAN_TRACKPLANLOG_H
#define NORVANE_TRACKPLAN_TRACKPLANLOG_H

#include "tools/CLogger.h"

// Log lines of the layout model. Macros, so that each line names the file,
// line and function that wrote it.
#define TRACKPLAN_LOGGER_AT ::norvane::tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__

#define TRACKPLAN_LOG(...) LOGGER(TRACKPLAN_LOGGER_AT, __VA_ARGS__)
#define TRACKPLAN_LOG_LINE(text) LOGGER(text, TRACKPLAN_LOGGER_AT)
#define TRACKPLAN_ERROR(...) ::norvane::tools::CLogger::getInstance()->error(TRACKPLAN_LOGGER_AT, __VA_ARGS__)
#define TRACKPLAN_ERROR_LINE(text) ::norvane::tools::CLogger::getInstance()->error(text, TRACKPLAN_LOGGER_AT)
#define TRACKPLAN_WARNING(...) ::norvane::tools::CLogger::getInstance()->warning(TRACKPLAN_LOGGER_AT, __VA_ARGS__)

#endif
