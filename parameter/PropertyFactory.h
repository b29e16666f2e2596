#ifndef NORVANE_PARAMETER_PROPERTYFACTORY_H
#define NORVANE_PARAMETER_PROPERTYFACTORY_H

#include <cstddef>

#include "parameter/IProp.h"
#include "parameter/SharedName.h"

namespace norvane {
namespace parameter {

// Makes the property class that a property type names.
class PropertyFactory {
public:
    // A new property the caller owns, or null (with a log line) for a type
    // other than text, integer, double and bool.
    static IProp* getInstance(const char* name, norvane_prop_t type);
    // -1 for null, else deletes the property and gives 0.
    static int deleteInstance(IProp* property);

    // The storage a property of the type needs (0 for an unknown type), and
    // its alignment.
    static size_t sizeOf(norvane_prop_t type);
    static size_t alignOf(norvane_prop_t type);
    // Makes the property in storage of sizeOf(type) bytes, aligned to
    // alignOf(type), that the caller provides: many properties in one block
    // (the columns of a database row) cost one allocation. Null for an
    // unknown type. The caller ends it with its destructor, never delete.
    static IProp* makeAt(void* storage, const char* name, norvane_prop_t type);
    static IProp* makeAt(void* storage, const SharedName& name, norvane_prop_t type);
};

} // namespace parameter
} // namespace norvane

#endif
