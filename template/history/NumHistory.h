#ifndef NORVANE_TEMPLATE_HISTORY_NUMHISTORY_H
#define NORVANE_TEMPLATE_HISTORY_NUMHISTORY_H

#include <algorithm>

#include "template/history/History.h"

namespace norvane {

// A history of numbers that can tell their median. T needs ordering,
// addition, division by an int and construction from 0.
template <typename T>
class NumHistory : public History<T> {
public:
    ~NumHistory() override {}

    T median() const
    {
        // Sort a copy: the history itself must stay oldest first.
        std::vector<T> sorted(this->begin(), this->end());
        std::sort(sorted.begin(), sorted.end());
        const std::size_t n = sorted.size();
        if (n == 0) {
            return T(0);
        }
        if (n % 2 == 1) {
            return sorted[(n + 1) / 2 - 1];
        }
        return (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }
};

} // namespace norvane

#endif
