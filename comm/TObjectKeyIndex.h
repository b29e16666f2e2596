#ifndef NORVANE_COMM_TOBJECTKEYINDEX_H
#define NORVANE_COMM_TOBJECTKEYINDEX_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace norvane {
namespace railroadcontrol {

// For each key of a store's elements, the first element in list order and
// how many elements have the key. Every received command looks its object
// up here: the slots lie in one flat table, so a lookup mostly reads one
// cache line instead of following a hash map's bucket and nodes.
template <typename T>
class TObjectKeyIndex {
public:
    struct Slot {
        uint64_t key;
        T first;
        // 0 marks a free slot.
        size_t count;
    };

    TObjectKeyIndex() : slots__(), used__(0), shift__(64) {}

    // The key's slot; null when no element has the key.
    Slot* find(uint64_t key)
    {
        if (used__ == 0) {
            return nullptr;
        }
        Slot& slot = slots__[slotOf__(key)];
        return slot.count > 0 ? &slot : nullptr;
    }

    // Counts one more element of the key, which comes first when it is the
    // key's only one; gives the key's count.
    size_t add(uint64_t key, T element)
    {
        if (2 * (used__ + 1) > slots__.size()) {
            grow__();
        }
        Slot& slot = slots__[slotOf__(key)];
        if (slot.count == 0) {
            slot = Slot{key, element, 0};
            ++used__;
        }
        return ++slot.count;
    }

    // Frees the slot, which find() gave.
    void erase(Slot* slot)
    {
        size_t mask = slots__.size() - 1;
        size_t free = static_cast<size_t>(slot - slots__.data());
        slots__[free].count = 0;
        --used__;
        // The slots after it, up to the next free one, move back where their
        // search would miss them now.
        for (size_t next = (free + 1) & mask; slots__[next].count > 0; next = (next + 1) & mask) {
            size_t home = homeOf__(slots__[next].key);
            bool reachable = free <= next ? (home <= free || home > next) : (home <= free && home > next);
            if (reachable) {
                slots__[free] = slots__[next];
                slots__[next].count = 0;
                free = next;
            }
        }
    }

    void clear()
    {
        slots__.clear();
        used__ = 0;
    }

private:
    // Ids and types are small numbers in the key's two halves: a
    // multiplication spreads them over the table's upper bits.
    size_t homeOf__(uint64_t key) const
    {
        return static_cast<size_t>((key * 0x9e3779b97f4a7c15ull) >> shift__);
    }

    // The key's slot, or the free slot where it would go.
    size_t slotOf__(uint64_t key) const
    {
        size_t mask = slots__.size() - 1;
        size_t at = homeOf__(key);
        while (slots__[at].count > 0 && slots__[at].key != key) {
            at = (at + 1) & mask;
        }
        return at;
    }

    // Doubles the table, which stays at most half full.
    void grow__()
    {
        std::vector<Slot> old;
        old.swap(slots__);
        size_t size = old.empty() ? FIRST_SIZE : 2 * old.size();
        slots__.assign(size, Slot{0, T(), 0});
        shift__ = 64;
        for (size_t s = size; s > 1; s >>= 1) {
            --shift__;
        }
        used__ = 0;
        for (const Slot& slot : old) {
            if (slot.count > 0) {
                slots__[slotOf__(slot.key)] = slot;
                ++used__;
            }
        }
    }

    static const size_t FIRST_SIZE = 16;

    std::vector<Slot> slots__;
    size_t used__;
    // 64 less the number of bits of a place in the table.
    unsigned shift__;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
