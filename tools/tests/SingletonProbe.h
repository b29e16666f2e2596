#ifndef NORVANE_TOOLS_TESTS_SINGLETONPROBE_H
#define NORVANE_TOOLS_TESTS_SINGLETONPROBE_H

#include "tools/singleton/TSingleton.h"

// A singleton defined only in headers, instantiated separately in each probe library.
class ProbeCounter : public TSingleton<ProbeCounter> {
public:
    int value = 0;

private:
    friend class TSingleton<ProbeCounter>;
    ProbeCounter() {}
};

void* loggerSeenByProbeA();
void* loggerSeenByProbeB();
ProbeCounter* counterSeenByProbeA();
ProbeCounter* counterSeenByProbeB();

#endif
