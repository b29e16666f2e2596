#ifndef NORVANE_SYSTEM_MODULES_IMODULE_H
#define NORVANE_SYSTEM_MODULES_IMODULE_H

namespace norvane {
namespace modules {

// Life cycle of a module: prepare, run, stop.
class IModule {
public:
    virtual ~IModule() {}
    virtual int init() = 0;
    virtual int stop() = 0;
    virtual int run() = 0;

protected:
    IModule() {}
};

} // namespace modules
} // namespace norvane

#endif
