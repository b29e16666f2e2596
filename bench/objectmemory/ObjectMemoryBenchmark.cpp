// The heap an object takes in each manager's store that holds it: 10 000
// track elements and 1000 locomotives, each made as a store makes it from
// the full form of a SET, with the heap in use (mallinfo2) and the number of
// allocations counted before and after; printed as bytes and allocations per
// object, and as the ratio of bytes per object to its goal.

#include <json/json.h>
#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "bench/RunTimesReporter.h"
#include "comm/TRuvoObjectStorage.h"
#include "comm/commands/CCommand.h"
#include "railroad/railroadobjects/TRailroadCatalogueFactory.h"
#include "railroad/railroadobjects/TRailroadObjectFactory.h"

extern "C" void* __libc_malloc(size_t size);
extern "C" void __libc_free(void* memory);

namespace {

uint64_t allocations = 0;

} // namespace

void* operator new(size_t size)
{
    ++allocations;
    void* memory = __libc_malloc(size == 0 ? 1 : size);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    return memory;
}

void operator delete(void* memory) noexcept
{
    __libc_free(memory);
}

void operator delete(void* memory, size_t) noexcept
{
    __libc_free(memory);
}

using namespace norvane::railroadcontrol;
using norvane::TRailroadCatalogueFactory;
using norvane::TRailroadObjectFactory;
using norvane::bench::RunTimesReporter;

namespace {

const int ELEMENTS = 10000;
const int LOCOMOTIVES = 1000;
const double ELEMENT_GOAL = 4096.0;
const double LOCOMOTIVE_GOAL = 8192.0;

struct PerObject {
    double bytes;
    double allocations;
};

size_t heapInUse()
{
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The full form of a new object of the type as the facet T writes it.
template <typename T>
Json::Value fullForm(object_types_t type)
{
    T object = TRailroadObjectFactory<T>::getInstance()->getObject(static_cast<uint8_t>(type));
    Json::Value form;
    object->ruvoize(form, RUVOIZE_FULL);
    delete object;
    return form;
}

// Fills a store of the facet with `count` objects of the type from SETs of
// their full form and gives the heap they take.
template <typename T>
PerObject measure(object_types_t type, int count)
{
    TRuvoObjectStorage<T> store(TRailroadObjectFactory<T>::getInstance(),
                                TRailroadCatalogueFactory<T>::getInstance());
    CCommand command(CMD_TYPE_SET, static_cast<command_subject_t>(type), norvane::parameter::CONTAINER_TYPE_SINGLE);
    *command.content() = fullForm<T>(type);
    // One object first, so that what a store makes once is not counted.
    (*command.content())["id"] = count + 1;
    store.updateModel(&command);
    malloc_trim(0);
    const size_t heapBefore = heapInUse();
    const uint64_t allocationsBefore = allocations;
    for (int id = 1; id <= count; ++id) {
        (*command.content())["id"] = id;
        store.updateModel(&command);
    }
    const size_t heapAfter = heapInUse();
    const uint64_t allocationsAfter = allocations;
    for (T object : store.objects->elements) {
        delete object;
    }
    return PerObject{static_cast<double>(heapAfter - heapBefore) / count,
                     static_cast<double>(allocationsAfter - allocationsBefore) / count};
}

void report(const char* facet, const char* what, const PerObject& figures, double goal)
{
    std::printf("object memory: %s manager, %s: %.0f bytes and %.1f allocations per object\n", facet, what,
                figures.bytes, figures.allocations);
    RunTimesReporter::printRatio("object memory", (std::string(facet) + " manager, " + what + ": bytes / goal").c_str(),
                                 figures.bytes / goal);
}

} // namespace

int main()
{
    report("database", "track element", measure<IDatabaseObject*>(OBJECT_TYPE_TRACKPLANELEMENT, ELEMENTS), ELEMENT_GOAL);
    report("plan", "track element", measure<ITrackplanObject*>(OBJECT_TYPE_TRACKPLANELEMENT, ELEMENTS), ELEMENT_GOAL);
    report("web", "track element", measure<IWebObject*>(OBJECT_TYPE_TRACKPLANELEMENT, ELEMENTS), ELEMENT_GOAL);
    report("database", "locomotive", measure<IDatabaseObject*>(OBJECT_TYPE_LOCOMOTIVE, LOCOMOTIVES), LOCOMOTIVE_GOAL);
    report("web", "locomotive", measure<IWebObject*>(OBJECT_TYPE_LOCOMOTIVE, LOCOMOTIVES), LOCOMOTIVE_GOAL);
    report("train", "locomotive", measure<ITrainObject*>(OBJECT_TYPE_LOCOMOTIVE, LOCOMOTIVES), LOCOMOTIVE_GOAL);
    return 0;
}
