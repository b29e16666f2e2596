#ifndef NORVANE_TOOLS_HEAPRETURN_H
#define NORVANE_TOOLS_HEAPRETURN_H

#include <cstddef>
#include <cstdint>
#include <functional>

namespace norvane {
namespace tools {

// Gives the free pages of the heap back to the system once a burst of work
// is over. A start-up read or a flood of messages frees most of what it made,
// but the allocator keeps those pages for the process, scattered between the
// objects that stay. One return per burst, at the first quiet moment after
// it: never in its midst, and nothing at all while the process idles.
class HeapReturn {
public:
    typedef std::function<void()> give_back_t;

    // Work (messages taken or sent) after which the next quiet moment gives
    // memory back.
    static const uint64_t BURST = 4096;
    // The allocator's first bound for blocks mapped for themselves.
    static const size_t LARGE_BLOCK = 128 * 1024;

    // Gives back with the allocator's trim once `burst` work was done.
    explicit HeapReturn(uint64_t burst = BURST);
    HeapReturn(uint64_t burst, give_back_t giveBack);

    // Blocks of at least `bytes` are mapped for themselves from now on, so
    // that each goes back to the system when it is freed; by default the
    // allocator raises that bound to the largest block freed so far, which
    // leaves a large text written once (a whole state) in the heap.
    static void mapLargeBlocks(size_t bytes = LARGE_BLOCK);

    void worked(uint64_t amount);
    // A large load is done (a plan built): as after a burst.
    void loaded();
    // Nothing waits to be done: gives memory back when a burst came before;
    // whether it did.
    bool quiet();

private:
    uint64_t burst__;
    give_back_t giveBack__;
    uint64_t sinceReturn__;
};

} // namespace tools
} // namespace norvane

#endif
