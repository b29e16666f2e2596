/*
 * Hands out the logger and the counter as seen from probe A.
 */
#include "tools/CLogger.h"
#include "tools/tests/SingletonProbe.h"

void* loggerSeenByProbeA()
{
    return norvane::tools::CLogger::getInstance();
}

ProbeCounter* counterSeenByProbeA()
{
    return ProbeCounter::getInstance();
}
