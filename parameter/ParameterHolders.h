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
    ParameterHolders() : inline__(), count__(0), more__() {}
    ParameterHolders(const ParameterHolders&) = delete;
    ParameterHolders& operator=(const ParameterHolders&) = delete;

    CParameterContainer* const* begin() const { return more__.empty() ? inline__ : more__.data(); }
    CParameterContainer* const* end() const
    {
        return more__.empty() ? inline__ + count__ : more__.data() + more__.size();
    }
    bool empty() const { return begin() == end(); }

    void add(CParameterContainer* holder);
    // False when the container does not hold the parameter.
    bool remove(CParameterContainer* holder);

private:
    static const size_t INLINE = 2;

    CParameterContainer* inline__[INLINE];
    // How many of inline__ are held while the list is empty.
    size_t count__;
    std::vector<CParameterContainer*> more__;
};

} // namespace parameter
} // namespace norvane

#endif
