#ifndef NORVANE_PARAMETER_PARAMETERHANDLE_H
#define NORVANE_PARAMETER_PARAMETERHANDLE_H

#include <cstddef>

#include "parameter/IPar.h"
#include "parameter/IProp.h"
#include "parameter/Parameterisable.h"

namespace norvane {
namespace parameter {

// A parameter of an object by name, for code that asks an object for the
// same names on every change: the handle looks the name up again only when
// the object's parameters were added to or removed since it last did, and
// otherwise answers with the parameter at the place it found then. It may
// be asked about any object: objects of one layout find a name at the same
// place, each its own parameter there.
class ParameterHandle {
public:
    // The name is kept, not copied: a literal.
    explicit ParameterHandle(const char* name);

    const char* name() const { return name__; }

    // What owner.getPar(name) gives.
    IPar* get(Parameterisable& owner)
    {
        CParameterContainer& pars = owner.parameter_;
        if (pars.layout() != layout__) {
            lookUp__(pars);
        }
        return place__ < pars.elements.size() ? pars.elements[place__] : nullptr;
    }
    // What owner.getValueP(name) gives.
    IProp* value(Parameterisable& owner)
    {
        IPar* par = get(owner);
        return par == nullptr ? nullptr : par->getValueP();
    }

private:
    void lookUp__(CParameterContainer& pars);

    const char* name__;
    // The owner's layout when the name was looked up, no layout being 0,
    // and the place where it was found (ParameterNames::NONE for none).
    unsigned long layout__;
    size_t place__;
};

} // namespace parameter
} // namespace norvane

#endif
