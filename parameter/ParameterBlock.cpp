#include "parameter/ParameterBlock.h"

#include <new>

#include "parameter/Parameter.h"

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
    using Parameter::Parameter;

    static void* operator new(size_t, void* place) { return place; }
    // Only for a constructor that throws; the block takes its place back.
    static void operator delete(void*, void*) {}
    static void operator delete(void* place);
};

// Each parameter is preceded by the address of what its block shares, kept
// outside the object, so it is still there when the object has gone.
struct alignas(BlockParameter) Head {
    Shared* shared;
};

const size_t SHARED = (sizeof(Shared) + alignof(BlockParameter) - 1) / alignof(BlockParameter) *
                      alignof(BlockParameter);
const size_t SLOT = sizeof(Head) + sizeof(BlockParameter);

static_assert(alignof(BlockParameter) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
              "a block as operator new gives it aligns its parameters");
static_assert(sizeof(BlockParameter) % alignof(BlockParameter) == 0, "slots follow each other aligned");

void release(Shared* shared)
{
    if (--shared->alive == 0) {
        ::operator delete(shared);
    }
}

void BlockParameter::operator delete(void* place)
{
    release(reinterpret_cast<Head*>(static_cast<unsigned char*>(place) - sizeof(Head))->shared);
}

template <typename Name>
void makeBlock(const Name* names, size_t count, norvane_prop_t valueType, norvane_par_visibility_t visibility,
               IPar** made)
{
    if (count == 0) {
        return;
    }
    unsigned char* memory = static_cast<unsigned char*>(::operator new(SHARED + count * SLOT));
    // Counted alive from the start, so that a constructor that throws finds
    // the block held by those still to come, and hands it back through them.
    Shared* shared = new (memory) Shared{count};
    for (size_t i = 0; i < count; ++i) {
        unsigned char* slot = memory + SHARED + i * SLOT;
        new (slot) Head{shared};
        try {
            made[i] = new (slot + sizeof(Head)) BlockParameter(names[i], valueType, visibility);
        } catch (...) {
            for (size_t later = i; later < count; ++later) {
                release(shared);
            }
            for (size_t earlier = 0; earlier < i; ++earlier) {
                delete made[earlier];
            }
            throw;
        }
    }
}

} // namespace

void ParameterBlock::make(const char* const* names, size_t count, norvane_prop_t valueType,
                          norvane_par_visibility_t visibility, IPar** made)
{
    makeBlock(names, count, valueType, visibility, made);
}

void ParameterBlock::make(const SharedName* names, size_t count, norvane_prop_t valueType,
                          norvane_par_visibility_t visibility, IPar** made)
{
    makeBlock(names, count, valueType, visibility, made);
}

} // namespace parameter
} // namespace norvane
