#ifndef NORVANE_PARAMETER_PARAMETERNAMES_H
#define NORVANE_PARAMETER_PARAMETERNAMES_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace norvane {
namespace parameter {

class IPar;

// The places of the names of one list of parameters, in one flat hash
// table. Objects are updated by parameter name many times a turn: a lookup
// reads one slot of this table, the list's entry at the slot's place and the
// parameter's own name, and compares names only where the hashes agree.
//
// Every object of a kind lists the same names in the same order, so a table
// is made once for a sequence of names and shared, unchanged, by every list
// of that sequence: a process-wide register keeps the tables in use. Names
// are shared texts, so the sequence is told by the names' addresses; a list
// whose names are equal texts at other addresses just gets a table of its
// own. A parameter's name is taken to stay as it was when it was filed.
class ParameterNames : public std::enable_shared_from_this<ParameterNames> {
public:
    // A name with its hash, for asking about one name more than once.
    struct Key {
        std::string_view name;
        uint32_t hash;
    };

    // No place: the name is not filed.
    static constexpr size_t NONE = static_cast<size_t>(-1);

    static Key keyOf(std::string_view name);
    // The key of the text from `begin` up to `end` or its first NUL, which
    // ends a name as it ends a parameter's own name; measured while hashed.
    static Key keyOf(const char* begin, const char* end);

    // Whether the parameter's own name is that text.
    static bool isNamed(IPar* par, std::string_view name);

    // The table of the names of the `count` parameters in that order, of
    // two of one name the later filed.
    static std::shared_ptr<const ParameterNames> of(IPar* const* pars, size_t count);
    // The table of this one's names followed by those of pars[size()] up to
    // the last of the `count` parameters, whose first size() hold this
    // table's names.
    std::shared_ptr<const ParameterNames> with(IPar* const* pars, size_t count) const;

    // The place in `pars`, the list this table was made for, of the
    // parameter filed under the name; NONE when none.
    size_t find(std::string_view name, IPar* const* pars) const { return find(keyOf(name), pars); }
    size_t find(const Key& key, IPar* const* pars) const { return find(key, probe(key), pars); }
    // The same, the search going on from the slot probe() gave for the key.
    size_t find(const Key& key, size_t slot, IPar* const* pars) const;

    // Asks the memory for the slot where the search for the name starts,
    // so that probe() reads it from the cache a little later.
    void prefetchSlot(const Key& key) const;
    // The first slot of a name of the key's hash, or the free slot that ends
    // the search; NONE in a table of no names.
    size_t probe(const Key& key) const
    {
        if (slots__.empty()) {
            return NONE;
        }
        size_t at = home__(key.hash, slots__.size());
        while (slots__[at].place != 0 && slots__[at].hash != key.hash) {
            at = next__(at);
        }
        return at;
    }
    // Asks the memory for the list's entry of the parameter likely found
    // from that slot, and prefetch() then for that parameter's first cache
    // lines, without reading it.
    void prefetchEntry(size_t slot, IPar* const* pars) const;
    void prefetch(size_t slot, IPar* const* pars) const;

    // How many names it was made of, those of one name each counted.
    size_t size() const { return names__.size(); }
    // A number no other table had or will have: what was found by name in a
    // list is found again for as long as its table stays.
    unsigned long serial() const { return serial__; }

    // How many tables the register holds, and how many of them are in use.
    static size_t registered();
    static size_t inUse();

    ParameterNames(const ParameterNames&) = delete;
    ParameterNames& operator=(const ParameterNames&) = delete;

private:
    // A place and the hash of the name filed there in 8 bytes: the table of
    // an object with a hundred parameters then fits in a kilobyte. The place
    // is counted from 1, so that a slot of 0 is free.
    struct Slot {
        uint32_t hash;
        uint32_t place;
    };
    static const unsigned TAG_BITS = 16;
    static const uint32_t TAG_MASK = (uint32_t(1) << TAG_BITS) - 1;

    ParameterNames();

    static uint32_t hashOf__(std::string_view name);
    // Where the search for a hash starts in a table of `size` slots: its low
    // bits in a power-of-two table, which spread names that differ in their
    // last letter over different slots; in a larger table, no larger than
    // its count needs, those bits scaled to it.
    static size_t home__(uint32_t hash, size_t size)
    {
        uint32_t tag = hash & TAG_MASK;
        if ((size & (size - 1)) == 0) {
            return tag & (size - 1);
        }
        return static_cast<size_t>((static_cast<uint64_t>(tag) * size) >> TAG_BITS);
    }
    // The slot after `at`, the first after the last.
    size_t next__(size_t at) const { return at + 1 == slots__.size() ? 0 : at + 1; }
    // The hash of a sequence of names that ends with `name`, from the hash
    // of the names before it.
    static uint64_t sequenceHashed__(uint64_t before, const char* name);
    // Files the name at its place, in place of an earlier one of its text.
    void file__(const char* name, size_t place);
    // Files every name again in a table of `size` slots.
    void resize__(size_t size);
    // The table of the sequence of names whose hash is `hash`: the one in
    // the register of which `madeFor` holds, or else the one `make` fills
    // (its names and slots), registered.
    template <typename MadeFor, typename Make>
    static std::shared_ptr<const ParameterNames> shared__(uint64_t hash, MadeFor madeFor, Make make);

    // Linear probing in a table at most seven eighths full, no larger than
    // its count needs: a power of two up to half a kilobyte, beyond that a
    // whole number of cache lines.
    std::vector<Slot> slots__;
    std::vector<const char*> names__;
    uint64_t sequenceHash__;
    unsigned long serial__;
    // The table this one was made from by with(), kept while this one is:
    // objects of a kind file their names while they are made and add more
    // after, and each of them then finds every table of the way in the
    // register, made by the first. How many names the tables of the chain
    // hold together: a chain keeps no more than a bounded number alive.
    std::shared_ptr<const ParameterNames> parent__;
    size_t chained__;
};

} // namespace parameter
} // namespace norvane

#endif
