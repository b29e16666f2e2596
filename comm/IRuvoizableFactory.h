#ifndef NORVANE_COMM_IRUVOIZABLEFACTORY_H
#define NORVANE_COMM_IRUVOIZABLEFACTORY_H

#include <cstdint>

namespace norvane {
namespace railroadcontrol {

// Gives the object (or catalogue) of a type as a manager's facet T; null for
// a type it does not know.
template <typename T>
class IRuvoizableFactory {
public:
    virtual ~IRuvoizableFactory() {}
    virtual T getObject(uint8_t type) = 0;

protected:
    IRuvoizableFactory() {}
};

} // namespace railroadcontrol
} // namespace norvane

#endif
