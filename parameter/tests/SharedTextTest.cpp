#include "parameter/SharedText.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using norvane::parameter::SharedText;

namespace {

SharedText text(const std::string& bytes)
{
    return SharedText(bytes.data(), bytes.size());
}

// Texts compare and order as the byte strings they hold, NUL bytes and
// all, whether they share their text or hold equal ones of their own.
TEST(SharedTextTest, ComparesAndOrdersAsItsBytes)
{
    const std::string nul("a\0b", 3);
    const std::string nulLater("a\0c", 3);
    struct Case {
        std::string left;
        std::string right;
    };
    const Case cases[] = {
        {"", ""}, {"", "a"}, {"a", "b"}, {"ab", "abc"}, {"abc", "abd"}, {nul, "a"}, {nul, nulLater}, {"\xff", "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left + " / " + c.right);
        const SharedText left = text(c.left);
        const SharedText right = text(c.right);
        EXPECT_EQ(left == right, c.left == c.right);
        EXPECT_EQ(left < right, c.left < c.right);
        EXPECT_EQ(right < left, c.right < c.left);
        EXPECT_EQ(std::string(left.c_str(), left.size()), c.left);
        EXPECT_EQ(left.c_str()[left.size()], '\0');
        EXPECT_TRUE(left.equals(c.left.data(), c.left.size()));
    }
}

// A copy holds the very text of its original until either is given
// another; assigning the text already held keeps it; the empty text holds
// nothing.
TEST(SharedTextTest, CopiesShareTheirTextUntilOneChanges)
{
    SharedText original("route", 5);
    SharedText copy(original);
    EXPECT_EQ(copy.c_str(), original.c_str());
    const char* held = original.c_str();
    original.assign("route", 5);
    EXPECT_EQ(original.c_str(), held);
    original.assign("other", 5);
    EXPECT_STREQ(copy.c_str(), "route");
    EXPECT_STREQ(original.c_str(), "other");

    SharedText moved(std::move(copy));
    EXPECT_STREQ(moved.c_str(), "route");
    copy = moved;
    EXPECT_EQ(copy.c_str(), moved.c_str());
    copy.assign("", 0);
    EXPECT_EQ(copy.size(), 0u);
    EXPECT_STREQ(copy.c_str(), "");
    EXPECT_TRUE(copy == SharedText());
}

// Copies of one text made and dropped in several threads at once leave it
// whole (the sanitizers see any text freed while held).
TEST(SharedTextTest, CopiesComeAndGoFromSeveralThreads)
{
    const SharedText shared("signal aspect", 13);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&shared] {
            for (int i = 0; i < 10000; ++i) {
                SharedText copy(shared);
                SharedText other;
                other = copy;
                ASSERT_STREQ(other.c_str(), "signal aspect");
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_STREQ(shared.c_str(), "signal aspect");
}

} // namespace
