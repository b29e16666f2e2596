/*
 * Keeps an ordered array of parameter pointers that starts in the inline slots and moves to the
 * heap when they run out. data__ points at whichever array is in use, so comparing it with
 * inline__ tells whether there is one to delete; the parameters themselves are not deleted here.
 */
#include "parameter/UndeployedParameters.h"

#include <algorithm>

namespace norvane {
namespace parameter {

UndeployedParameters::UndeployedParameters() : inline__(), data__(inline__), size__(0), capacity__(INLINE) {}

UndeployedParameters::~UndeployedParameters()
{
    if (data__ != inline__) {
        delete[] data__;
    }
}

size_t UndeployedParameters::indexOf(const IPar* par) const
{
    return static_cast<size_t>(std::find(begin(), end(), par) - begin());
}

void UndeployedParameters::insert(size_t at, IPar* par)
{
    if (size__ == capacity__) {
        grow__(capacity__ * 2);
    }
    // Copies from the back because the ranges overlap: with size 3 and at 1, slot 2 moves to 3
    // before slot 1 moves to 2.
    std::copy_backward(data__ + at, data__ + size__, data__ + size__ + 1);
    data__[at] = par;
    ++size__;
}

void UndeployedParameters::reserve(size_t count)
{
    if (count > capacity__) {
        grow__(count);
    }
}

void UndeployedParameters::grow__(size_t capacity)
{
    IPar** grown = new IPar*[capacity];
    std::copy(data__, data__ + size__, grown);
    if (data__ != inline__) {
        delete[] data__;
    }
    data__ = grown;
    capacity__ = capacity;
}

void UndeployedParameters::erase(size_t at)
{
    std::copy(data__ + at + 1, data__ + size__, data__ + at);
    --size__;
    if (size__ == 0) {
        clear();
    }
}

void UndeployedParameters::clear()
{
    // A list grown by a whole object's form is given back once it is
    // deployed: most objects then stay unchanged for a long time.
    if (data__ != inline__) {
        delete[] data__;
        data__ = inline__;
        // Must shrink along with data__, or a later insert() would write past the inline slots.
        capacity__ = INLINE;
    }
    size__ = 0;
}

} // namespace parameter
} // namespace norvane
