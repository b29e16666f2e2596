#ifndef NORVANE_SIMULATION_RECENTHISTORY_H
#define NORVANE_SIMULATION_RECENTHISTORY_H

#include <cstddef>
#include <utility>
#include <vector>

namespace norvane {
namespace simulation {

// What a device model received, for rigs that look back over their last
// steps: the latest entries only, so a device that runs for hours keeps a
// bounded record. Once twice `kept` entries are held, all but the latest
// `kept` go; the vector never grows beyond its first reserve.
template <typename T>
class RecentHistory {
public:
    explicit RecentHistory(size_t kept) : kept__(kept), count__(0) { items__.reserve(2 * kept__); }

    void add(T item)
    {
        if (items__.size() >= 2 * kept__) {
            items__.erase(items__.begin(), items__.end() - static_cast<std::ptrdiff_t>(kept__));
        }
        items__.push_back(std::move(item));
        ++count__;
    }

    // The entries held, oldest first: at least the latest `kept` of them.
    const std::vector<T>& items() const { return items__; }
    // Every entry ever added, also those no longer held.
    size_t count() const { return count__; }
    void clear() { items__.clear(); }

private:
    size_t kept__;
    size_t count__;
    std::vector<T> items__;
};

} // namespace simulation
} // namespace norvane

#endif
