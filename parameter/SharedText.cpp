/*
 * Keeps a text in a counted heap block that copies share, so copying changes only the count. An
 * empty text has no block. A filled block is never rewritten: assign builds a new one and releases
 * the old, so other holders keep their text.
 */
#include "parameter/SharedText.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace norvane {
namespace parameter {

SharedText::SharedText(const char* text, size_t length) : block__(nullptr)
{
    assign(text, length);
}

SharedText::SharedText(const SharedText& other) : block__(other.block__)
{
    if (block__ != nullptr) {
        block__->holders.fetch_add(1, std::memory_order_relaxed);
    }
}

SharedText& SharedText::operator=(const SharedText& other)
{
    if (block__ != other.block__) {
        if (other.block__ != nullptr) {
            other.block__->holders.fetch_add(1, std::memory_order_relaxed);
        }
        release__();
        block__ = other.block__;
    }
    return *this;
}

SharedText& SharedText::operator=(SharedText&& other) noexcept
{
    // Moving onto itself would release the block and lose the text.
    if (this != &other) {
        release__();
        block__ = other.block__;
        other.block__ = nullptr;
    }
    return *this;
}

void SharedText::assign(const char* text, size_t length)
{
    // An equal text keeps the block, still shared and without allocating.
    if (equals(text, length)) {
        return;
    }
    Block* made = nullptr;
    if (length > 0) {
        made = static_cast<Block*>(::operator new(offsetof(Block, text) + length + 1));
        new (&made->holders) std::atomic<size_t>(1);
        made->length = length;
        std::memcpy(made->text, text, length);
        made->text[length] = '\0';
    }
    // Released only after copying, since text may point into the old block.
    release__();
    block__ = made;
}

bool SharedText::equals(const char* text, size_t length) const
{
    return size() == length && (length == 0 || std::memcmp(block__->text, text, length) == 0);
}

bool SharedText::operator==(const SharedText& other) const
{
    return block__ == other.block__ || equals(other.c_str(), other.size());
}

bool SharedText::operator<(const SharedText& other) const
{
    // Bytes decide first, then length: "ab" against "abc" compares 2 equal bytes, and 2 < 3 puts
    // "ab" first.
    const size_t common = std::min(size(), other.size());
    const int order = common == 0 ? 0 : std::memcmp(c_str(), other.c_str(), common);
    return order < 0 || (order == 0 && size() < other.size());
}

void SharedText::release__()
{
    // fetch_sub gives the count before the decrement, so 1 means this was the last holder, which
    // alone frees the block.
    if (block__ != nullptr && block__->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        block__->holders.~atomic();
        ::operator delete(block__);
    }
    block__ = nullptr;
}

} // namespace parameter
} // namespace norvane
