#include "system/modules/CModule.h"

#include <gtest/gtest.h>

using norvane::modules::CModule;
using norvane::modules::IModule;

namespace {

class CountingModule : public CModule {
public:
    int run() override { return ++runs; }
    int runs = 0;
};

TEST(CModuleTest, LifeCycleThroughTheInterface)
{
    CountingModule module;
    IModule* asInterface = &module;
    EXPECT_EQ(asInterface->init(), 0);
    EXPECT_EQ(asInterface->run(), 1);
    EXPECT_EQ(asInterface->run(), 2);
    module.task(7);
    EXPECT_EQ(asInterface->stop(), 0);
    EXPECT_EQ(module.runs, 2);
}

// A process-like interface that is also a module, as the manager interface is.
class IRunnable : public virtual IModule {
public:
    int run() override = 0;
};

class ModuleTwice : public CModule, public virtual IRunnable {
public:
    int init() override { return 7; }
    int run() override { return 11; }
};

TEST(CModuleTest, ModuleThroughTwoBasesIsOneModule)
{
    ModuleTwice module;
    // One module: both ways lead to the same object and the same operations.
    IModule* throughModule = static_cast<CModule*>(&module);
    IModule* throughRunnable = static_cast<IRunnable*>(&module);
    EXPECT_EQ(throughModule, throughRunnable);
    EXPECT_EQ(throughModule->init(), 7);
    EXPECT_EQ(throughRunnable->run(), 11);
    EXPECT_EQ(throughRunnable->stop(), 0);
}

} // namespace
