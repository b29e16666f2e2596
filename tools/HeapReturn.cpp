/*
 * Adds up reported work and lets quiet call the give-back function once the sum reaches burst__.
 */
#include "tools/HeapReturn.h"

#include <malloc.h>

#include <algorithm>
#include <utility>

namespace norvane {
namespace tools {

HeapReturn::HeapReturn(uint64_t burst) : HeapReturn(burst, [] { malloc_trim(0); }) {}

HeapReturn::HeapReturn(uint64_t burst, give_back_t giveBack)
    : burst__(burst), giveBack__(std::move(giveBack)), sinceReturn__(0)
{
}

void HeapReturn::mapLargeBlocks(size_t bytes)
{
    // Setting the bound at all also stops the allocator from raising it by itself.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(bytes));
}

void HeapReturn::worked(uint64_t amount)
{
    sinceReturn__ += amount;
}

void HeapReturn::loaded()
{
    // Raises the sum to the threshold but never lowers it, so the next quiet call gives memory
    // back.
    sinceReturn__ = std::max(sinceReturn__, burst__);
}

bool HeapReturn::quiet()
{
    if (sinceReturn__ < burst__) {
        return false;
    }
    sinceReturn__ = 0;
    giveBack__();
    return true;
}

} // namespace tools
} // namespace norvane
