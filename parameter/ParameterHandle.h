#ifndef NORVANE_PARAMETER_PARAMETERHANDLE_H
#define NORVANE_PARAMETER_PARAMETERHANDLE_H

#include "parameter/IPar.h"
#include "parameter/IProp.h"
#include "parameter/Parameterisable.h"

namespace norvane {
namespace parameter {

// A parameter of an object by name, for code that asks an object for the
// same names on every change: the handle looks the name up again only when
// the object's parameters were added to or removed since it last did, and
// otherwise answers with what it found then. It may be asked about any
// object: two objects share a layout only when they find the same.
class ParameterHandle {
public:
    // The name is kept, not copied: a literal.
    explicit ParameterHandle(const char* name);

    const char* name() const { return name__; }

    // What owner.getPar(name) gives.
    IPar* get(Parameterisable& owner)
    {
        if (owner.layout() != layout__) {
            lookUp__(owner);
        }
        return par__;
    }
    // What owner.getValueP(name) gives.
    IProp* value(Parameterisable& owner)
    {
        IPar* par = get(owner);
        return par == nullptr ? nullptr : par->getValueP();
    }

private:
    void lookUp__(Parameterisable& owner);

    const char* name__;
    // The owner's layout when the parameter was looked up; no layout is 0.
    unsigned long layout__;
    IPar* par__;
};

} // namespace parameter
} // namespace norvane

#endif
