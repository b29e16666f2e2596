#ifndef NORVANE_COMM_MESSAGE_TVALUE_H
#define NORVANE_COMM_MESSAGE_TVALUE_H

#include <cstring>
#include <string>
#include <utility>

namespace norvane {
namespace objecttree {

// Plain value holder.
template <class T>
class TValue {
public:
    TValue() : value__() {}
    explicit TValue(const T& value) : value__(value) {}
    virtual ~TValue() {}

    void set(const T& value) { value__ = value; }
    const T& get() const { return value__; }
    bool operator==(const T& other) const { return value__ == other; }

private:
    T value__;
};

// Text holder: keeps its own copy of the text, so the caller's buffer may go
// away after `set`. Copies copy the text.
template <>
class TValue<const char*> {
public:
    TValue() : text__() {}
    explicit TValue(const char* text) : text__(text == nullptr ? "" : text) {}
    virtual ~TValue() {}

    // A null pointer leaves the text as it was.
    void set(const char* text)
    {
        if (text != nullptr) {
            text__ = text;
        }
    }
    // Takes the text over without copying it.
    void set(std::string&& text) { text__ = std::move(text); }
    const char* get() const { return text__.c_str(); }
    // Length in bytes, without the terminating zero.
    size_t length() const { return text__.size(); }
    bool operator==(const char* other) const { return other != nullptr && std::strcmp(text__.c_str(), other) == 0; }

private:
    std::string text__;
};

} // namespace objecttree
} // namespace norvane

#endif
