#ifndef NORVANE_RAILROAD_MANAGER_WEB_WEBOBJECTVALUES_H
#define NORVANE_RAILROAD_MANAGER_WEB_WEBOBJECTVALUES_H

#include "comm/IManagerObject.h"

namespace norvane {
namespace railroadcontrol {

// The current values of an object's parameters as the web manager reads
// them: a parameter the object lacks reads as absent or 0.
class WebObjectValues {
public:
    // The "value" property of the named parameter, or null.
    static parameter::IProp* valueOf(IManagerObject* obj, const char* name);
    static int intOf(IManagerObject* obj, const char* name);
    static int typeOf(IManagerObject* obj);
    static int idOf(IManagerObject* obj);
    // True when the named parameter has a pending change request.
    static bool requested(IManagerObject* obj, const char* name);
    // True when the named parameter holds an accepted value not yet deployed.
    static bool undeployed(IManagerObject* obj, const char* name);
    // Sets the current value of the named parameter, when the object has it.
    template <typename V>
    static void set(IManagerObject* obj, const char* name, V value)
    {
        parameter::IProp* property = valueOf(obj, name);
        if (property != nullptr) {
            property->set(value);
        }
    }
};

} // namespace railroadcontrol
} // namespace norvane

#endif
