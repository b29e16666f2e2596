#ifndef NORVANE_PARAMETER_PARAMETERHOLDERS_H
#define NORVANE_PARAMETER_PARAMETERHOLDERS_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace norvane {
namespace parameter {

class CParameterContainer;

// The containers that hold one parameter, in the order they took it. Nearly
// every parameter has one holder, sometimes a copy of it for a while: those
// lie in the parameter itself, so making a parameter costs no list of its
// own. More go to a list, which then holds them all.
class ParameterHolders {
public:
    ParameterHolders() : inline__() {}
    ~ParameterHolders() { delete list__(); }
    ParameterHolders(const ParameterHolders&) = delete;
    ParameterHolders& operator=(const ParameterHolders&) = delete;

    CParameterContainer* const* begin() const
    {
        std::vector<CParameterContainer*>* list = list__();
        return list == nullptr ? inline__ : list->data();
    }
    CParameterContainer* const* end() const
    {
        std::vector<CParameterContainer*>* list = list__();
        if (list != nullptr) {
            return list->data() + list->size();
        }
        return inline__ + (inline__[0] == nullptr ? 0 : inline__[1] == nullptr ? 1 : 2);
    }
    bool empty() const { return begin() == end(); }

    void add(CParameterContainer* holder);
    // False when the container does not hold the parameter.
    bool remove(CParameterContainer* holder);

private:
    static const uintptr_t LIST = 1;

    std::vector<CParameterContainer*>* list__() const
    {
        const uintptr_t second = reinterpret_cast<uintptr_t>(inline__[1]);
        return (second & LIST) != 0 ? reinterpret_cast<std::vector<CParameterContainer*>*>(second & ~LIST) : nullptr;
    }

    // Two holders lie here, filled from the front. A third makes a list,
    // which then holds them all: its address takes the second place, marked
    // in its lowest bit, which no container's address has set.
    CParameterContainer* inline__[2];
};

} // namespace parameter
} // namespace norvane

#endif
