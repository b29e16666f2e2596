#include "parameter/ParameterNames.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "parameter/IPar.h"

namespace norvane {
namespace parameter {

namespace {

const size_t FIRST_SIZE = 8;
// Tables beyond this many slots come in whole cache lines of slots: there a
// power of two would leave the most unused.
const size_t EXACT_FROM = 64;
const size_t LINE = 8;

// Whether `count` names overfill a table of `size` slots: one kept for every
// object is worth more than the longer searches past seven eighths of it.
bool overfilled(size_t count, size_t size)
{
    return 8 * count > 7 * size;
}

// The slots of a table of `count` names.
size_t sizeFor(size_t count)
{
    if (count == 0) {
        return 0;
    }
    size_t size = FIRST_SIZE;
    while (overfilled(count, size)) {
        size = size < EXACT_FROM ? 2 * size : size + LINE;
    }
    return size;
}

// FNV-1a: names are short, and this is cheaper than a general hash.
const uint32_t HASH_BASIS = 2166136261u;

uint32_t hashed(uint32_t hash, char c)
{
    return (hash ^ static_cast<unsigned char>(c)) * 16777619u;
}

// The same over the addresses of a sequence of names.
const uint64_t SEQUENCE_BASIS = 14695981039346656037ull;

bool sameName(const char* one, const char* other)
{
    return one == other || (one != nullptr && other != nullptr && std::strcmp(one, other) == 0);
}

unsigned long nextSerial()
{
    static std::atomic<unsigned long> last(0);
    return ++last;
}

// The most names the tables of one chain of with() hold together: a list
// that grows one by one past it makes each further table anew.
const size_t CHAINED_NAMES = 8192;

// Below this many tables the register is not swept.
const size_t FIRST_SWEEP = 32;

// The tables in use by the hash of their names. Each entry holds a table
// weakly, so a table goes with the last list that has it; the entries of
// those gone are swept whenever the register has grown to twice its size
// after the last sweep. Lists are made on more than one thread.
struct Register {
    std::mutex lock;
    std::unordered_multimap<uint64_t, std::weak_ptr<const ParameterNames>> tables;
    size_t swept = 0;
};

// Never destroyed: tables in objects of static lifetime outlive any order of
// destruction.
Register& tableRegister()
{
    static Register* const shared = new Register();
    return *shared;
}

} // namespace

ParameterNames::ParameterNames()
    : slots__(), names__(), sequenceHash__(SEQUENCE_BASIS), serial__(nextSerial()), parent__(), chained__(0)
{
}

uint32_t ParameterNames::hashOf__(std::string_view name)
{
    uint32_t hash = HASH_BASIS;
    for (char c : name) {
        hash = hashed(hash, c);
    }
    return hash;
}

uint64_t ParameterNames::sequenceHashed__(uint64_t before, const char* name)
{
    return (before ^ static_cast<uint64_t>(reinterpret_cast<uintptr_t>(name))) * 1099511628211ull;
}

ParameterNames::Key ParameterNames::keyOf(std::string_view name)
{
    return Key{name, hashOf__(name)};
}

ParameterNames::Key ParameterNames::keyOf(const char* begin, const char* end)
{
    uint32_t hash = HASH_BASIS;
    const char* at = begin;
    for (; at != end && *at != '\0'; ++at) {
        hash = hashed(hash, *at);
    }
    return Key{std::string_view(begin, static_cast<size_t>(at - begin)), hash};
}

bool ParameterNames::isNamed(IPar* par, std::string_view name)
{
    const char* own = par->name();
    return own != nullptr && std::strncmp(own, name.data(), name.size()) == 0 && own[name.size()] == '\0';
}

size_t ParameterNames::find(const Key& key, size_t slot, IPar* const* pars) const
{
    if (slot == NONE) {
        return NONE;
    }
    for (size_t at = slot; slots__[at].place != 0; at = next__(at)) {
        if (slots__[at].hash == key.hash && isNamed(pars[slots__[at].place - 1], key.name)) {
            return slots__[at].place - 1;
        }
    }
    return NONE;
}

void ParameterNames::prefetchSlot(const Key& key) const
{
    if (!slots__.empty()) {
        __builtin_prefetch(&slots__[home__(key.hash, slots__.size())]);
    }
}

void ParameterNames::prefetchEntry(size_t slot, IPar* const* pars) const
{
    if (slot != NONE && slots__[slot].place != 0) {
        __builtin_prefetch(&pars[slots__[slot].place - 1]);
    }
}

void ParameterNames::prefetch(size_t slot, IPar* const* pars) const
{
    if (slot != NONE && slots__[slot].place != 0) {
        for (int line = 0; line < 4; ++line) {
            __builtin_prefetch(reinterpret_cast<const char*>(pars[slots__[slot].place - 1]) + 64 * line);
        }
    }
}

void ParameterNames::file__(const char* name, size_t place)
{
    if (name == nullptr) {
        return;
    }
    if (place >= UINT32_MAX) {
        // No list of parameters comes near; a table that lost the place
        // would answer wrongly.
        std::abort();
    }
    const uint32_t hash = hashOf__(name);
    size_t at = home__(hash, slots__.size());
    while (slots__[at].place != 0 && (slots__[at].hash != hash || !sameName(names__[slots__[at].place - 1], name))) {
        at = next__(at);
    }
    slots__[at] = Slot{hash, static_cast<uint32_t>(place + 1)};
}

void ParameterNames::resize__(size_t size)
{
    std::vector<Slot> old;
    old.swap(slots__);
    slots__.assign(size, Slot{0, 0});
    for (const Slot& slot : old) {
        if (slot.place == 0) {
            continue;
        }
        size_t at = home__(slot.hash, size);
        while (slots__[at].place != 0) {
            at = next__(at);
        }
        slots__[at] = slot;
    }
}

template <typename MadeFor, typename Make>
std::shared_ptr<const ParameterNames> ParameterNames::shared__(uint64_t hash, MadeFor madeFor, Make make)
{
    Register& shared = tableRegister();
    std::lock_guard<std::mutex> held(shared.lock);
    typedef std::unordered_multimap<uint64_t, std::weak_ptr<const ParameterNames>>::iterator entry_t;
    const std::pair<entry_t, entry_t> alike = shared.tables.equal_range(hash);
    // An entry of the hash whose table is gone takes the new one: lists of
    // one sequence that come and go leave no trail of entries.
    entry_t gone = shared.tables.end();
    for (entry_t entry = alike.first; entry != alike.second; ++entry) {
        std::shared_ptr<const ParameterNames> table = entry->second.lock();
        if (table == nullptr) {
            gone = entry;
        } else if (madeFor(*table)) {
            return table;
        }
    }
    // Not made by make_shared, which would keep the table's memory until the
    // register lets go of its entry.
    std::shared_ptr<ParameterNames> made(new ParameterNames());
    made->sequenceHash__ = hash;
    make(*made);
    if (gone != shared.tables.end()) {
        gone->second = made;
        return made;
    }
    shared.tables.emplace(hash, made);
    if (shared.tables.size() >= 2 * std::max(shared.swept, FIRST_SWEEP)) {
        for (entry_t entry = shared.tables.begin(); entry != shared.tables.end();) {
            entry = entry->second.expired() ? shared.tables.erase(entry) : std::next(entry);
        }
        shared.swept = shared.tables.size();
    }
    return made;
}

std::shared_ptr<const ParameterNames> ParameterNames::of(IPar* const* pars, size_t count)
{
    uint64_t hash = SEQUENCE_BASIS;
    for (size_t at = 0; at < count; ++at) {
        hash = sequenceHashed__(hash, pars[at]->name());
    }
    auto madeFor = [pars, count](const ParameterNames& table) {
        if (table.names__.size() != count) {
            return false;
        }
        for (size_t at = 0; at < count; ++at) {
            if (table.names__[at] != pars[at]->name()) {
                return false;
            }
        }
        return true;
    };
    return shared__(hash, madeFor, [pars, count](ParameterNames& table) {
        table.names__.resize(count);
        table.chained__ = count;
        for (size_t at = 0; at < count; ++at) {
            table.names__[at] = pars[at]->name();
        }
        table.resize__(sizeFor(count));
        // In the order of the list, so that of two of one name the later is
        // found.
        for (size_t at = 0; at < count; ++at) {
            table.file__(table.names__[at], at);
        }
    });
}

std::shared_ptr<const ParameterNames> ParameterNames::with(IPar* const* pars, size_t count) const
{
    const size_t before = names__.size();
    uint64_t hash = sequenceHash__;
    for (size_t at = before; at < count; ++at) {
        hash = sequenceHashed__(hash, pars[at]->name());
    }
    auto madeFor = [this, pars, count, before](const ParameterNames& table) {
        if (table.names__.size() != count ||
            (table.parent__.get() != this && !std::equal(names__.begin(), names__.end(), table.names__.begin()))) {
            return false;
        }
        for (size_t at = before; at < count; ++at) {
            if (table.names__[at] != pars[at]->name()) {
                return false;
            }
        }
        return true;
    };
    return shared__(hash, madeFor, [this, pars, count, before](ParameterNames& table) {
        table.names__.reserve(count);
        table.names__.assign(names__.begin(), names__.end());
        for (size_t at = before; at < count; ++at) {
            table.names__.push_back(pars[at]->name());
        }
        table.slots__ = slots__;
        const size_t size = sizeFor(count);
        if (size > table.slots__.size()) {
            table.resize__(size);
        }
        for (size_t at = before; at < count; ++at) {
            table.file__(table.names__[at], at);
        }
        table.chained__ = count;
        if (chained__ + count <= CHAINED_NAMES) {
            table.parent__ = shared_from_this();
            table.chained__ += chained__;
        }
    });
}

size_t ParameterNames::registered()
{
    Register& shared = tableRegister();
    std::lock_guard<std::mutex> held(shared.lock);
    return shared.tables.size();
}

size_t ParameterNames::inUse()
{
    Register& shared = tableRegister();
    std::lock_guard<std::mutex> held(shared.lock);
    return static_cast<size_t>(std::count_if(shared.tables.begin(), shared.tables.end(),
                                             [](const auto& entry) { return !entry.second.expired(); }));
}

} // namespace parameter
} // namespace norvane
