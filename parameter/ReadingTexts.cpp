#include "parameter/ReadingTexts.h"

#include <mutex>
#include <unordered_map>

namespace norvane {
namespace parameter {

namespace {

// The threads of a process (tests, tools) may read properties at once; an
// entry stays where it is while others come and go.
struct Table {
    std::mutex lock;
    std::unordered_map<const void*, ReadingTexts> texts;
};

// Never destroyed: properties of static lifetime may end after it would.
Table& table()
{
    static Table* const shared = new Table();
    return *shared;
}

} // namespace

ReadingTexts& ReadingTexts::of(const void* property)
{
    Table& shared = table();
    std::lock_guard<std::mutex> held(shared.lock);
    return shared.texts[property];
}

void ReadingTexts::forget(const void* property)
{
    Table& shared = table();
    std::lock_guard<std::mutex> held(shared.lock);
    shared.texts.erase(property);
}

} // namespace parameter
} // namespace norvane
