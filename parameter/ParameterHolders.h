#ifndef NORVANE_PARAMETER_PARAMETERHOLDERS_H
#define NORVANE_PARAMETER_PARAMETERHOLDERS_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace norvane {
namespace parameter {

class CParameterContainer;

// The containers that hold one parameter, in the order they took it. Nearly
// every parameter has one holder: it lies in the parameter itself, so making
// a parameter costs no list of its own. More go to a list, which then holds
// them all.
class ParameterHolders {
public:
    ParameterHolders() : held__(nullptr) {}
    ~ParameterHolders() { delete list__(); }
    ParameterHolders(const ParameterHolders&) = delete;
    ParameterHolders& operator=(const ParameterHolders&) = delete;

    CParameterContainer* const* begin() const
    {
        std::vector<CParameterContainer*>* list = list__();
        return list == nullptr ? &held__ : list->data();
    }
    CParameterContainer* const* end() const
    {
        std::vector<CParameterContainer*>* list = list__();
        if (list != nullptr) {
            return list->data() + list->size();
        }
        return &held__ + (held__ == nullptr ? 0 : 1);
    }
    bool empty() const { return begin() == end(); }

    void add(CParameterContainer* holder);
    // False when the container does not hold the parameter.
    bool remove(CParameterContainer* holder);

private:
    static const uintptr_t LIST = 1;

    std::vector<CParameterContainer*>* list__() const
    {
        const uintptr_t held = reinterpret_cast<uintptr_t>(held__);
        return (held & LIST) != 0 ? reinterpret_cast<std::vector<CParameterContainer*>*>(held & ~LIST) : nullptr;
    }

    // The one holder, or, once a second comes, a list that holds them all:
    // its address marked in its lowest bit, which no container's address
    // has set.
    CParameterContainer* held__;
};

} // namespace parameter
} // namespace norvane

#endif
