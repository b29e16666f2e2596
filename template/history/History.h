#ifndef NORVANE_TEMPLATE_HISTORY_HISTORY_H
#define NORVANE_TEMPLATE_HISTORY_HISTORY_H

#include <vector>

namespace norvane {

// The latest entries of something, oldest first (index 0). Appending beyond
// the bound drops the oldest entry, so a history never grows past it.
template <typename T>
class History : public std::vector<T> {
public:
    History() : size__(10) {}
    virtual ~History() {}

    void push_back(T entry)
    {
        std::vector<T>::push_back(entry);
        if (this->size() > size__) {
            this->erase(this->begin());
        }
    }

private:
    unsigned int size__;
};

} // namespace norvane

#endif
