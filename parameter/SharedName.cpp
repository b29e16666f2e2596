#include "parameter/SharedName.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <string_view>
#include <unordered_map>

namespace norvane {
namespace parameter {

namespace {

// A shared text: how many names carry it, then the text with its NUL. A
// name copied or given up while others still carry the text changes the
// count alone; only the first and the last carrier take the pool's lock.
struct Entry {
    std::atomic<size_t> carriers;
    char text[1];
};

Entry* entryOf(const char* text)
{
    return reinterpret_cast<Entry*>(const_cast<char*>(text) - offsetof(Entry, text));
}

// The texts by content. Parameters belong to one thread each, but the
// threads of a process (tests, tools) may make them at once.
struct Pool {
    std::mutex lock;
    std::unordered_map<std::string_view, Entry*> entries;
};

// Never destroyed: names in objects of static lifetime outlive any order of
// destruction.
Pool& pool()
{
    static Pool* const shared = new Pool();
    return *shared;
}

const char* share(const char* text)
{
    std::string_view wanted(text != nullptr ? text : "");
    Pool& shared = pool();
    std::lock_guard<std::mutex> held(shared.lock);
    std::unordered_map<std::string_view, Entry*>::iterator found = shared.entries.find(wanted);
    if (found != shared.entries.end()) {
        found->second->carriers.fetch_add(1, std::memory_order_relaxed);
        return found->second->text;
    }
    Entry* entry = static_cast<Entry*>(::operator new(offsetof(Entry, text) + wanted.size() + 1));
    new (&entry->carriers) std::atomic<size_t>(1);
    std::memcpy(entry->text, wanted.data(), wanted.size());
    entry->text[wanted.size()] = '\0';
    shared.entries.emplace(std::string_view(entry->text, wanted.size()), entry);
    return entry->text;
}

// The caller carries the text already, so it cannot go meanwhile.
void carryAgain(const char* text)
{
    entryOf(text)->carriers.fetch_add(1, std::memory_order_relaxed);
}

void giveUp(const char* text)
{
    Entry* entry = entryOf(text);
    size_t carriers = entry->carriers.load(std::memory_order_relaxed);
    while (carriers > 1) {
        if (entry->carriers.compare_exchange_weak(carriers, carriers - 1, std::memory_order_acq_rel)) {
            return;
        }
    }
    // Perhaps the last carrier: decided under the lock, where no one can
    // find the text and carry it meanwhile.
    Pool& shared = pool();
    std::lock_guard<std::mutex> held(shared.lock);
    if (entry->carriers.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        shared.entries.erase(std::string_view(entry->text));
        entry->carriers.~atomic();
        ::operator delete(entry);
    }
}

} // namespace

SharedName::SharedName(const char* text) : text__(share(text)) {}

SharedName::SharedName(const SharedName& other) : text__(other.text__)
{
    carryAgain(text__);
}

SharedName& SharedName::operator=(const SharedName& other)
{
    if (text__ != other.text__) {
        carryAgain(other.text__);
        giveUp(text__);
        text__ = other.text__;
    }
    return *this;
}

SharedName::~SharedName()
{
    giveUp(text__);
}

} // namespace parameter
} // namespace norvane
