#ifndef NORVANE_PARAMETER_PROPERTYCLASSES_H
#define NORVANE_PARAMETER_PROPERTYCLASSES_H

#include <type_traits>

#include "parameter/TProp.h"

namespace norvane {
namespace parameter {

// The property class that a property type names, for a property living in
// `Place` (OwnPlace, ValuePlace).
class PropertyClasses {
public:
    // Calls `use` with a null pointer to the class; false for a type no
    // property class has.
    template <typename Place, typename F>
    static bool with(norvane_prop_t type, F use)
    {
        switch (type) {
        case NORVANE_PROP_TYPE_STRING:
            use(static_cast<TProp<const char*, Place>*>(nullptr));
            return true;
        case NORVANE_PROP_TYPE_INTEGER:
            use(static_cast<TProp<int, Place>*>(nullptr));
            return true;
        case NORVANE_PROP_TYPE_DOUBLE:
            use(static_cast<TProp<double, Place>*>(nullptr));
            return true;
        case NORVANE_PROP_TYPE_BOOL:
            use(static_cast<TProp<bool, Place>*>(nullptr));
            return true;
        default:
            return false;
        }
    }

    template <typename P>
    using ClassOf = typename std::remove_pointer<P>::type;
};

} // namespace parameter
} // namespace norvane

#endif
