#include "parameter/SharedName.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "parameter/Parameter.h"
#include "parameter/TProp.h"

using namespace norvane::parameter;

namespace {

TEST(SharedNameTest, EqualTextsAreKeptOnce)
{
    SharedName speed("speed");
    std::string again = std::string("spe") + "ed";
    SharedName other(again.c_str());
    EXPECT_STREQ(speed.get(), "speed");
    EXPECT_EQ(speed.get(), other.get());
    EXPECT_NE(speed.get(), SharedName("speedMax").get());
    // A null text is the empty name.
    SharedName none(nullptr);
    EXPECT_STREQ(none.get(), "");
    EXPECT_EQ(none.get(), SharedName("").get());
}

// Parameters and properties of the same name, however made, share its text;
// it lives as long as the last of them and needs no caller's buffer.
TEST(SharedNameTest, ObjectsShareNamesThatOutliveEachOfThem)
{
    char buffer[] = "brightness";
    std::unique_ptr<Parameter> first(new Parameter(buffer, NORVANE_PROP_TYPE_INTEGER, NORVANE_PAR_VISIBILITY_VISIBLE));
    std::unique_ptr<Parameter> second(new Parameter("brightness", NORVANE_PROP_TYPE_STRING,
                                                    NORVANE_PAR_VISIBILITY_VISIBLE));
    std::memset(buffer, 'x', std::strlen(buffer));
    EXPECT_EQ(first->name(), second->name());
    EXPECT_EQ(first->getP("value")->name(), second->getP("value")->name());
    EXPECT_EQ(first->getP("min")->name(), second->getP("min")->name());
    first.reset();
    EXPECT_STREQ(second->name(), "brightness");
    EXPECT_STREQ(second->getP("min")->name(), "min");

    std::unique_ptr<TProp<int>> original(new TProp<int>(std::string("only here").c_str()));
    TProp<int> copy(*original);
    TProp<int> assigned("elsewhere");
    assigned = *original;
    original.reset();
    EXPECT_STREQ(copy.name(), "only here");
    EXPECT_STREQ(assigned.name(), "only here");
    // An assignment gives up the name it carried before; the text is made
    // anew for the next one who asks.
    SharedName again("elsewhere");
    EXPECT_STREQ(again.get(), "elsewhere");
}

// Names from messages come and go in great numbers: each is given up with its
// last carrier, also while other threads of the process make and end names.
TEST(SharedNameTest, NamesComeAndGoFromSeveralThreads)
{
    const int THREADS = 4;
    const int ROUNDS = 2000;
    std::vector<std::thread> threads;
    std::vector<int> wrong(THREADS, 0);
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([t, &wrong] {
            for (int round = 0; round < ROUNDS; ++round) {
                std::string text = "name" + std::to_string(round % 50);
                SharedName name(text.c_str());
                SharedName copy(name);
                SharedName own(("thread" + std::to_string(t) + "-" + std::to_string(round)).c_str());
                copy = own;
                if (text != name.get() || std::strncmp(copy.get(), "thread", 6) != 0) {
                    ++wrong[t];
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong, std::vector<int>(THREADS, 0));
}

} // namespace
