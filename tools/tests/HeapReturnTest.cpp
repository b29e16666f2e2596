#include "tools/HeapReturn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using norvane::tools::HeapReturn;

namespace {

// Steps: a number is work done, "L" a large load done, "q" a quiet moment;
// the quiet moments that gave memory back, by their place among the steps.
TEST(HeapReturnTest, GivesBackOnceAtTheFirstQuietMomentAfterABurst)
{
    const struct {
        std::vector<std::string> steps;
        std::vector<size_t> givenBackAt;
    } cases[] = {
        // Idle: nothing to give back, however often it is quiet.
        {{"q", "q", "q"}, {}},
        // Less than a burst in all.
        {{"2", "q", "q"}, {}},
        // A burst in pieces, then quiet: once only.
        {{"2", "1", "q", "q"}, {2}},
        // Quiet moments during the burst come too early.
        {{"1", "q", "1", "q", "1", "q", "q"}, {5}},
        // Each burst once.
        {{"5", "q", "3", "q", "q"}, {1, 3}},
        // What the return came after does not count towards the next.
        {{"4", "q", "2", "q"}, {1}},
        // A load counts as a burst, however little work came with it.
        {{"L", "q", "q"}, {1}},
        {{"1", "L", "1", "q", "2", "q"}, {3}},
    };
    for (const auto& c : cases) {
        int returns = 0;
        HeapReturn heap(3, [&returns] { ++returns; });
        std::vector<size_t> givenBackAt;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            if (c.steps[i] == "L") {
                heap.loaded();
            } else if (c.steps[i] != "q") {
                heap.worked(std::stoul(c.steps[i]));
            } else if (heap.quiet()) {
                givenBackAt.push_back(i);
            }
        }
        EXPECT_EQ(givenBackAt, c.givenBackAt) << ::testing::PrintToString(c.steps);
        EXPECT_EQ(returns, static_cast<int>(c.givenBackAt.size())) << ::testing::PrintToString(c.steps);
    }
}

} // namespace
