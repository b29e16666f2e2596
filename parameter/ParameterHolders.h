#ifndef NORVANE_PARAMETER_PARAMETERHOLDERS_H
#define NORVANE_PARAMETER_PARAMETERHOLDERS_H

#include <cstddef>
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
    ParameterHolders() : inline__(), more__(nullptr) {}
    ~ParameterHolders() { delete more__; }
    ParameterHolders(const ParameterHolders&) = delete;
    ParameterHolders& operator=(const ParameterHolders&) = delete;

    CParameterContainer* const* begin() const { return more__ == nullptr ? inline__ : more__->data(); }
    CParameterContainer* const* end() const
    {
        if (more__ != nullptr) {
            return more__->data() + more__->size();
        }
        return inline__ + (inline__[0] == nullptr ? 0 : inline__[1] == nullptr ? 1 : 2);
    }
    bool empty() const { return begin() == end(); }

    void add(CParameterContainer* holder);
    // False when the container does not hold the parameter.
    bool remove(CParameterContainer* holder);

private:
    static const size_t INLINE = 2;

    // Filled from the front while there is no list; those after the last
    // holder are null.
    CParameterContainer* inline__[INLINE];
    // Made when a third holder comes; then it holds them all.
    std::vector<CParameterContainer*>* more__;
};

} // namespace parameter
} // namespace norvane

#endif
