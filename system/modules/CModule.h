#ifndef NORVANE_SYSTEM_MODULES_CMODULE_H
#define NORVANE_SYSTEM_MODULES_CMODULE_H

#include "system/modules/IModule.h"

namespace norvane {
namespace modules {

// A module that needs no preparation and nothing to stop; run() is its own.
class CModule : public IModule {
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
