#ifndef NORVANE_PARAMETER_ELEMENTLIST_H
#define NORVANE_PARAMETER_ELEMENTLIST_H

#include <deque>
#include <vector>

namespace norvane {
namespace parameter {

class IPar;

// The list in which an object container keeps its elements in order.
template <typename T>
struct ElementList {
    typedef std::deque<T> type;
};

// Every object has a container of parameters: their list is one piece of
// memory of their size, where a double-ended queue takes a block of half a
// kilobyte and its map for the first element already.
template <>
struct ElementList<IPar*> {
    typedef std::vector<IPar*> type;
};

} // namespace parameter
} // namespace norvane

#endif
