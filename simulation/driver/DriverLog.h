#ifndef NORVANE_SIMULATION_DRIVER_DRIVERLOG_H
#define NORVANE_SIMULATION_DRIVER_DRIVERLOG_H

#include "tools/CLogger.h"

// Log lines of the virtual driver. Macros, so that each line names the file,
// line and function that wrote it.
#define DRIVER_LOGGER_AT ::norvane::tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__

#define DRIVER_LOG(...) ::norvane::tools::CLogger::getInstance()->log(DRIVER_LOGGER_AT, __VA_ARGS__)
#define DRIVER_ERROR(...) ::norvane::tools::CLogger::getInstance()->error(DRIVER_LOGGER_AT, __VA_ARGS__)

#endif
