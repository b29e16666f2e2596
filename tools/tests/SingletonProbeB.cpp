/*
 * Hands out the same two singletons as seen from probe B.
 */
#include "tools/CLogger.h"
#include "tools/tests/SingletonProbe.h"

void* loggerSeenByProbeB()
{
    return norvane::tools::CLogger::getInstance();
}

ProbeCounter* counterSeenByProbeB()
{
    return ProbeCounter::getInstance();
}
