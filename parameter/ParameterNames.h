#ifndef NORVANE_PARAMETER_PARAMETERNAMES_H
#define NORVANE_PARAMETER_PARAMETERNAMES_H

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace norvane {
namespace parameter {

class IPar;

// Parameters by name in one flat hash table. Objects are updated by
// parameter name many times a turn: a lookup reads one slot of this table
// and the parameter's own name, and compares names only where the hashes
// agree. A parameter's name is taken to stay as it was when it was filed.
class ParameterNames {
public:
    // A name with its hash, for asking about one name more than once.
    struct Key {
        std::string_view name;
        uint32_t hash;
    };

    ParameterNames();

    static Key keyOf(std::string_view name);
    // The key of the text from `begin` up to `end` or its first NUL, which
    // ends a name as it ends a parameter's own name; measured while hashed.
    static Key keyOf(const char* begin, const char* end);

    // The parameter filed under the name; null when none.
    IPar* find(std::string_view name) const;
    IPar* find(const Key& key) const;
    // Files the parameter under its name, in place of one filed there before.
    void put(IPar* par);
    void erase(std::string_view name);
    // Makes room for that many names at once, so that filing them grows
    // the table no more.
    void reserve(size_t count);
    // Asks the memory for the slot where the search for the name starts,
    // so that prefetch() reads it from the cache a little later.
    void prefetchSlot(const Key& key) const;
    // Asks the memory for the first cache lines of the parameter that is
    // likely filed under the name, without reading it.
    void prefetch(const Key& key) const;
    void clear();
    // Draws the layout anew without filing a name: for a table filled later.
    void renew();

    // Drawn anew whenever a name is filed or leaves, never the same for two
    // tables but for a copy, which finds what its original finds.
    unsigned long layout() const { return layout__; }

private:
    // A parameter and the low 16 bits of its name's hash in 8 bytes: the
    // table of an object with a hundred parameters then fits in a kilobyte.
    // User-space addresses leave the top 16 bits of a pointer free.
    class Slot {
    public:
        Slot() : bits__(0) {}
        Slot(uint32_t hash, IPar* par)
            : bits__(static_cast<uint64_t>(hash & TAG_MASK) << TAG_SHIFT | reinterpret_cast<uintptr_t>(par))
        {
        }
        IPar* par() const { return reinterpret_cast<IPar*>(static_cast<uintptr_t>(bits__ & POINTER_MASK)); }
        uint32_t tag() const { return static_cast<uint32_t>(bits__ >> TAG_SHIFT); }
        bool empty() const { return (bits__ & POINTER_MASK) == 0; }
        void clear() { bits__ = 0; }

        static const unsigned TAG_SHIFT = 48;
        static const unsigned TAG_BITS = 16;
        static const uint32_t TAG_MASK = (uint32_t(1) << TAG_BITS) - 1;
        static const uint64_t POINTER_MASK = (uint64_t(1) << TAG_SHIFT) - 1;

    private:
        uint64_t bits__;
    };

    static uint32_t hashOf__(std::string_view name);
    // Where the search for a tag starts in a table of `size` slots. In a
    // power-of-two table its low bits, which spread names that differ in
    // their last letter over different slots; in a large table made ahead
    // for a count, no larger than the count needs, the tag scaled to it.
    static size_t home__(uint32_t tag, size_t size)
    {
        if ((size & (size - 1)) == 0) {
            return tag & (size - 1);
        }
        return static_cast<size_t>((static_cast<uint64_t>(tag) * size) >> Slot::TAG_BITS);
    }
    // The slot after `at`, the first after the last.
    size_t next__(size_t at) const { return at + 1 == slots__.size() ? 0 : at + 1; }
    static bool named__(IPar* par, std::string_view name);
    // The slot of the name, or the free slot where it would go.
    size_t slotOf__(std::string_view name, uint32_t hash) const;
    void grow__();
    void resize__(size_t size);

    // Linear probing in a table at most seven eighths full: an object's
    // table then spans fewer cache lines. A table grown one name at a time
    // doubles; room made ahead for more names than fill a power-of-two table
    // of half a kilobyte is no larger than the count needs, to a cache line
    // of slots.
    std::vector<Slot> slots__;
    size_t count__;
    unsigned long layout__;
};

} // namespace parameter
} // namespace norvane

#endif
