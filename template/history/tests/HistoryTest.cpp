/*
 * Checks the bound of a history and the median of its entries by appending values one at a time.
 */
#include "template/history/History.h"
#include "template/history/NumHistory.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(HistoryTest, AppendingBeyondTenDropsTheOldest)
{
    norvane::History<int> history;
    for (int value = 1; value <= 12; ++value) {
        history.push_back(value);
    }
    EXPECT_EQ(history, (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST(HistoryTest, MedianOfTheEntries)
{
    const struct {
        std::vector<int> values;
        int median;
    } cases[] = {
        {{}, 0},
        {{5}, 5},
        {{3, 1, 2}, 2},
        {{1, 2}, 1},
        {{4, 1, 3, 2}, 2},
        {{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 1}, 55},
    };
    // The last case appends eleven values, so the first 10 drops out; sorted, the middle two are
    // 50 and 60, giving 55. For {1, 2} the int division 3 / 2 gives 1.
    for (const auto& c : cases) {
        norvane::NumHistory<int> history;
        for (int value : c.values) {
            history.push_back(value);
        }
        const std::vector<int> before(history.begin(), history.end());
        EXPECT_EQ(history.median(), c.median);
        EXPECT_EQ(std::vector<int>(history.begin(), history.end()), before) << "median must not reorder";
    }
}

} // namespace
