#ifndef NORVANE_PARAMETER_SHAREDTEXT_H
#define NORVANE_PARAMETER_SHAREDTEXT_H

#include <atomic>
#include <cstddef>

namespace norvane {
namespace parameter {

// A text value kept once however many holders copy it: a property's value,
// its request and its deployed value are mostly the same text, most texts
// are empty, and a text object of its own in each costs more than the
// value. The empty text takes no memory. A text keeps NUL bytes within it.
class SharedText {
public:
    SharedText() : block__(nullptr) {}
    SharedText(const char* text, size_t length);
    SharedText(const SharedText& other);
    SharedText(SharedText&& other) noexcept : block__(other.block__) { other.block__ = nullptr; }
    SharedText& operator=(const SharedText& other);
    SharedText& operator=(SharedText&& other) noexcept;
    ~SharedText() { release__(); }

    // Ends with a NUL after size() bytes.
    const char* c_str() const { return block__ != nullptr ? block__->text : ""; }
    size_t size() const { return block__ != nullptr ? block__->length : 0; }

    void assign(const char* text, size_t length);
    bool equals(const char* text, size_t length) const;

    bool operator==(const SharedText& other) const;
    bool operator!=(const SharedText& other) const { return !(*this == other); }
    // Byte-wise, a shorter text before a longer one it begins.
    bool operator<(const SharedText& other) const;

private:
    // Copies may go to other threads with the objects that hold them.
    struct Block {
        std::atomic<size_t> holders;
        size_t length;
        char text[1];
    };

    void release__();

    Block* block__;
};

} // namespace parameter
} // namespace norvane

#endif
