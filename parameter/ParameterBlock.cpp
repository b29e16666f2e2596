#include "parameter/ParameterBlock.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "parameter/Parameter.h"
#include "parameter/ParameterFactory.h"

namespace norvane {
namespace parameter {

namespace {

// What the parameters of one block share: how many of them are alive.
// Parameters are not shared between threads, so neither is the count.
struct Shared {
    size_t alive;
};

// A parameter made in a block: deleting it gives its place back to the block.
class BlockParameter final : public Parameter {
public:
    template <typename Name>
    BlockParameter(const Name& name, norvane_prop_t valueType, norvane_par_visibility_t visibility, size_t slot)
        : Parameter(name, valueType, visibility)
    {
        blockSlot_ = static_cast<uint8_t>(slot);
    }
    ~BlockParameter() override;

    static void* operator new(size_t, void* place) { return place; }
    // Only for a constructor that throws; the block takes its place back.
    static void operator delete(void*, void*) {}
    static void operator delete(void* place);
};

// A parameter keeps its slot in a byte: a block holds at most that many.
const size_t MOST = UINT8_MAX + 1;
// The shared count comes first, the parameters follow it side by side.
const size_t SHARED = (sizeof(Shared) + alignof(BlockParameter) - 1) / alignof(BlockParameter) *
                      alignof(BlockParameter);

static_assert(alignof(BlockParameter) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
              "a block as operator new gives it aligns its parameters");
static_assert(sizeof(BlockParameter) % alignof(BlockParameter) == 0, "slots follow each other aligned");

// The block whose last parameter is being deleted: found by the destructor
// while the parameter is whole, given back by operator delete once it has
// gone, right after in the same thread.
thread_local Shared* emptied = nullptr;

// Whether that was the last parameter of the block alive.
bool release(Shared* shared)
{
    return --shared->alive == 0;
}

BlockParameter::~BlockParameter()
{
    Shared* shared = reinterpret_cast<Shared*>(reinterpret_cast<unsigned char*>(this) -
                                               blockSlot_ * sizeof(BlockParameter) - SHARED);
    if (release(shared)) {
        emptied = shared;
    }
}

void BlockParameter::operator delete(void*)
{
    Shared* shared = emptied;
    emptied = nullptr;
    ::operator delete(shared);
}

// What one parameter of a block is made with; one of an unknown kind is
// not made.
template <typename Name>
struct Wanted {
    const Name& name;
    norvane_prop_t valueType;
    norvane_par_visibility_t visibility;
    bool made;
};

// Makes the wanted parameters from `first` up to `end`, `count` of them, in
// one block.
template <typename Want>
void makeBlock(size_t first, size_t end, size_t count, Want wanted, IPar** made)
{
    unsigned char* memory = static_cast<unsigned char*>(::operator new(SHARED + count * sizeof(BlockParameter)));
    // Counted alive from the start, so that a constructor that throws finds
    // the block held by those still to come, and hands it back through them.
    Shared* shared = new (memory) Shared{count};
    size_t slot = 0;
    for (size_t i = first; i < end; ++i) {
        auto want = wanted(i);
        if (!want.made) {
            made[i] = nullptr;
            continue;
        }
        try {
            made[i] = new (memory + SHARED + slot * sizeof(BlockParameter))
                BlockParameter(want.name, want.valueType, want.visibility, slot);
        } catch (...) {
            bool empty = false;
            for (size_t later = slot; later < count; ++later) {
                empty = release(shared);
            }
            if (empty) {
                ::operator delete(memory);
            }
            for (size_t earlier = first; earlier < i; ++earlier) {
                delete made[earlier];
            }
            throw;
        }
        ++slot;
    }
}

// Makes every wanted parameter below `count` into `made`, in as few blocks
// as their slots allow.
template <typename Want>
void makeBlocks(size_t count, Want wanted, IPar** made)
{
    size_t first = 0;
    try {
        while (first < count) {
            size_t end = first;
            size_t inBlock = 0;
            for (; end < count && inBlock < MOST; ++end) {
                inBlock += wanted(end).made ? 1 : 0;
            }
            if (inBlock > 0) {
                makeBlock(first, end, inBlock, wanted, made);
            } else {
                std::fill(made + first, made + end, nullptr);
            }
            first = end;
        }
    } catch (...) {
        // The blocks made before go with their parameters.
        for (size_t earlier = 0; earlier < first; ++earlier) {
            delete made[earlier];
        }
        throw;
    }
}

template <typename Name>
void makeNamed(const Name* names, size_t count, norvane_prop_t valueType, norvane_par_visibility_t visibility,
               IPar** made)
{
    makeBlocks(count, [&](size_t i) { return Wanted<Name>{names[i], valueType, visibility, true}; }, made);
}

} // namespace

void ParameterBlock::make(const char* const* names, size_t count, norvane_prop_t valueType,
                          norvane_par_visibility_t visibility, IPar** made)
{
    makeNamed(names, count, valueType, visibility, made);
}

void ParameterBlock::make(const SharedName* names, size_t count, norvane_prop_t valueType,
                          norvane_par_visibility_t visibility, IPar** made)
{
    makeNamed(names, count, valueType, visibility, made);
}

void ParameterBlock::make(const ParameterDefinition* definitions, size_t count, IPar** made)
{
    makeBlocks(
        count,
        [&](size_t i) {
            const norvane_prop_t valueType = ParameterFactory::getProperty(definitions[i].kind);
            return Wanted<SharedName>{definitions[i].name, valueType, definitions[i].visibility,
                                      valueType != NORVANE_PROP_TYPE_UNKNOWN};
        },
        made);
}

} // namespace parameter
} // namespace norvane
