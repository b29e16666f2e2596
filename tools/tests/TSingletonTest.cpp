/*
 * Checks that a TSingleton is one object for the program and both probe libraries, and that a
 * TGuard deletes the instance when its scope ends. Deletions are counted in a variable that is not
 * reset, so the expected numbers are running totals.
 */
#include "tools/singleton/TSingleton.h"

#include <gtest/gtest.h>

#include "tools/CLogger.h"
#include "tools/tests/SingletonProbe.h"

namespace {

int destroyed = 0;

class Counted : public TSingleton<Counted> {
public:
    virtual ~Counted() { ++destroyed; }

private:
    friend class TSingleton<Counted>;
    Counted() {}
};

TEST(TSingletonTest, OneInstancePerProcessAcrossSharedLibraries)
{
    EXPECT_EQ(loggerSeenByProbeA(), norvane::tools::CLogger::getInstance());
    EXPECT_EQ(loggerSeenByProbeB(), norvane::tools::CLogger::getInstance());

    // A singleton known only to headers is still one object for both libraries.
    counterSeenByProbeA()->value = 42;
    EXPECT_EQ(counterSeenByProbeB(), counterSeenByProbeA());
    EXPECT_EQ(ProbeCounter::getInstance()->value, 42);
}

TEST(TSingletonTest, GuardDeletesTheInstanceAndANewOneFollows)
{
    // existing() must not create the instance, so this has to come before the first getInstance().
    EXPECT_EQ(Counted::existing(), nullptr);
    Counted* first = Counted::getInstance();
    EXPECT_EQ(Counted::getInstance(), first);
    EXPECT_EQ(Counted::existing(), first);
    {
        TGuard<Counted> guard;
    }
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(Counted::existing(), nullptr);
    Counted::getInstance();
    {
        TGuard<Counted> guard;
    }
    EXPECT_EQ(destroyed, 2);
    {
        TGuard<Counted> nothingLeft;
    }
    // A guard that finds no instance deletes nothing, so the count stays at 2.
    EXPECT_EQ(destroyed, 2);
}

} // namespace
