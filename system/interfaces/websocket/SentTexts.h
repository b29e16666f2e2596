#ifndef NORVANE_SYSTEM_INTERFACES_WEBSOCKET_SENTTEXTS_H
#define NORVANE_SYSTEM_INTERFACES_WEBSOCKET_SENTTEXTS_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace norvane {
namespace interfaces {

// The texts sent to the browsers, numbered in the order they were sent, each
// held once however many browsers still have to write it, and only until
// the last of them has taken it.
class SentTexts {
public:
    using Text = std::shared_ptr<const std::string>;

    SentTexts();

    void add(const char* data, size_t length);
    // The number the next text gets: how many were sent so far.
    uint64_t end() const { return first__ + texts__.size(); }
    // The number of the oldest text held.
    uint64_t begin() const { return first__; }
    // Text `number`, from begin() to end() - 1.
    const Text& at(uint64_t number) const { return texts__[number - first__]; }
    // Lets go of the texts before `number`.
    void releaseBefore(uint64_t number);
    size_t bytes() const { return bytes__; }

private:
    std::deque<Text> texts__;
    uint64_t first__;
    size_t bytes__;
};

} // namespace interfaces
} // namespace norvane

#endif
