#ifndef NORVANE_SYSTEM_MODULES_CMODULE_H
#define NORVANE_SYSTEM_MODULES_CMODULE_H

#include "system/modules/IModule.h"

namespace norvane {
namespace modules {

// A module that needs no preparation and nothing to stop; run() is its own.
// The module interface is a virtual base, so that a class that is a module
// through several of its bases (a manager) still is one module.
class CModule : public virtual IModule {
public:
    virtual ~CModule();
    int init() override;
    int stop() override;
    void task(int);

protected:
    CModule();
};

} // namespace modules
} // namespace norvane

#endif
