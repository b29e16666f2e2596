#ifndef NORVANE_PARAMETER_PROPERTYFACTORY_H
#define NORVANE_PARAMETER_PROPERTYFACTORY_H

#include "parameter/IProp.h"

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
};

} // namespace parameter
} // namespace norvane

#endif
