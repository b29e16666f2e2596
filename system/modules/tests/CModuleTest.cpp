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

} // namespace
