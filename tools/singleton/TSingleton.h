#ifndef NORVANE_TOOLS_SINGLETON_TSINGLETON_H
#define NORVANE_TOOLS_SINGLETON_TSINGLETON_H

template <class T>
class TGuard;

// Lazy process-wide instance. The static member is a template member with
// default visibility, so the compiler emits it as a unique global symbol and
// the dynamic loader binds every shared library of a process to one copy.
template <class T>
class TSingleton {
public:
    static T* getInstance()
    {
        static TGuard<T> guard;
        if (instance__ == nullptr) {
            instance__ = new T();
        }
        return instance__;
    }

    // The instance if it has been made, else null; makes none. Cheaper than
    // getInstance() on paths that only read it.
    static T* existing() { return instance__; }

protected:
    TSingleton() {}

private:
    friend class TGuard<T>;
    static T* instance__;
};

template <class T>
T* TSingleton<T>::instance__ = nullptr;

#include "tools/singleton/TGuard.h"

#endif
