#ifndef NORVANE_TOOLS_SINGLETON_TGUARD_H
#define NORVANE_TOOLS_SINGLETON_TGUARD_H

#include "tools/singleton/TSingleton.h"

// Deletes the process-wide instance of T when the process exits.
template <class T>
class TGuard {
public:
    ~TGuard()
    {
        if (TSingleton<T>::instance__ != nullptr) {
            delete TSingleton<T>::instance__;
            TSingleton<T>::instance__ = nullptr;
        }
    }
};

#endif
