#include "parameter/ParameterNames.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "parameter/IPar.h"

namespace norvane {
namespace parameter {

namespace {

const size_t FIRST_SIZE = 8;
// Room made ahead beyond this many slots comes in whole cache lines of
// slots: there a power of two would leave the most unused.
const size_t EXACT_FROM = 64;
const size_t LINE = 8;

// Whether `count` names overfill a table of `size` slots: one kept for every
// object is worth more than the longer searches past seven eighths of it.
bool overfilled(size_t count, size_t size)
{
    return 8 * count > 7 * size;
}

// FNV-1a: names are short, and this is cheaper than a general hash.
const uint32_t HASH_BASIS = 2166136261u;

uint32_t hashed(uint32_t hash, char c)
{
    return (hash ^ static_cast<unsigned char>(c)) * 16777619u;
}

unsigned long nextLayout()
{
    static std::atomic<unsigned long> last(0);
    return ++last;
}

} // namespace

ParameterNames::ParameterNames() : slots__(), count__(0), layout__(nextLayout()) {}

uint32_t ParameterNames::hashOf__(std::string_view name)
{
    uint32_t hash = HASH_BASIS;
    for (char c : name) {
        hash = hashed(hash, c);
    }
    return hash;
}

bool ParameterNames::named__(IPar* par, std::string_view name)
{
    const char* own = par->name();
    return own != nullptr && std::strncmp(own, name.data(), name.size()) == 0 && own[name.size()] == '\0';
}

size_t ParameterNames::slotOf__(std::string_view name, uint32_t hash) const
{
    uint32_t tag = hash & Slot::TAG_MASK;
    size_t at = home__(tag, slots__.size());
    while (!slots__[at].empty() && (slots__[at].tag() != tag || !named__(slots__[at].par(), name))) {
        at = next__(at);
    }
    return at;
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

IPar* ParameterNames::find(std::string_view name) const
{
    return find(keyOf(name));
}

IPar* ParameterNames::find(const Key& key) const
{
    if (count__ == 0) {
        return nullptr;
    }
    return slots__[slotOf__(key.name, key.hash)].par();
}

void ParameterNames::prefetchSlot(const Key& key) const
{
    if (count__ != 0) {
        __builtin_prefetch(&slots__[home__(key.hash & Slot::TAG_MASK, slots__.size())]);
    }
}

void ParameterNames::prefetch(const Key& key) const
{
    if (count__ == 0) {
        return;
    }
    uint32_t tag = key.hash & Slot::TAG_MASK;
    size_t at = home__(tag, slots__.size());
    while (!slots__[at].empty() && slots__[at].tag() != tag) {
        at = next__(at);
    }
    if (!slots__[at].empty()) {
        for (int line = 0; line < 4; ++line) {
            __builtin_prefetch(reinterpret_cast<const char*>(slots__[at].par()) + 64 * line);
        }
    }
}

void ParameterNames::put(IPar* par)
{
    const char* name = par->name();
    if (name == nullptr) {
        return;
    }
    if ((reinterpret_cast<uintptr_t>(par) & ~static_cast<uintptr_t>(Slot::POINTER_MASK)) != 0) {
        // No user-space address of this platform comes here; a table that
        // lost the parameter would answer wrongly.
        std::abort();
    }
    if (overfilled(count__ + 1, slots__.size())) {
        grow__();
    }
    uint32_t hash = hashOf__(name);
    Slot& slot = slots__[slotOf__(name, hash)];
    if (slot.empty()) {
        ++count__;
    }
    slot = Slot{hash, par};
    layout__ = nextLayout();
}

void ParameterNames::erase(std::string_view name)
{
    if (count__ == 0) {
        return;
    }
    size_t at = slotOf__(name, hashOf__(name));
    if (slots__[at].empty()) {
        return;
    }
    slots__[at].clear();
    --count__;
    layout__ = nextLayout();
    // The slots after it, up to the next free one, move back where their
    // search would miss them now.
    size_t free = at;
    for (size_t next = next__(at); !slots__[next].empty(); next = next__(next)) {
        size_t home = home__(slots__[next].tag(), slots__.size());
        bool reachable = free <= next ? (home <= free || home > next) : (home <= free && home > next);
        if (reachable) {
            slots__[free] = slots__[next];
            slots__[next].clear();
            free = next;
        }
    }
}

void ParameterNames::clear()
{
    slots__.clear();
    count__ = 0;
    layout__ = nextLayout();
}

void ParameterNames::renew()
{
    layout__ = nextLayout();
}

void ParameterNames::reserve(size_t count)
{
    size_t size = FIRST_SIZE;
    while (overfilled(count, size)) {
        size = size < EXACT_FROM ? 2 * size : size + LINE;
    }
    if (size > slots__.size()) {
        resize__(size);
    }
}

void ParameterNames::grow__()
{
    resize__(slots__.empty() ? FIRST_SIZE : 2 * slots__.size());
}

void ParameterNames::resize__(size_t size)
{
    std::vector<Slot> old;
    old.swap(slots__);
    slots__.assign(size, Slot());
    for (const Slot& slot : old) {
        if (slot.empty()) {
            continue;
        }
        size_t at = home__(slot.tag(), size);
        while (!slots__[at].empty()) {
            at = next__(at);
        }
        slots__[at] = slot;
    }
}

} // namespace parameter
} // namespace norvane
