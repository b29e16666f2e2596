#ifndef NORVANE_PARAMETER_IPARAMETERISABLE_H
#define NORVANE_PARAMETER_IPARAMETERISABLE_H

#include <cstddef>

#include "parameter/ChangeWatch.h"
#include "parameter/IChangable.h"
#include "parameter/IPar.h"

namespace norvane {
namespace parameter {

// An object with named, typed parameters. Inherited virtually everywhere,
// so an object reached along several paths has one set of parameters.
class IParameterisable : public IChangable {
public:
    ~IParameterisable() override {}

    bool requested() override = 0;
    bool undeployed() override = 0;
    void acceptChange() override = 0;
    void refuseChange() override = 0;
    void deployChange() override = 0;

    virtual IPar* addPar(const char* name, norvane_par_t type, norvane_par_visibility_t visibility) = 0;
    virtual IPar* getPar(const char* name) = 0;
    virtual IPar* getPar(size_t index) = 0;
    virtual size_t countPar() const = 0;
    // Drawn anew on every change of the object's parameters or their values,
    // never the same for two objects.
    virtual unsigned long revision() const = 0;
    // Tells `watch` whenever the object gets a requested or undeployed
    // change while it had none (see CParameterContainer::watch); null stops.
    virtual void watchChanges(ChangeWatch* watch) = 0;

protected:
    IParameterisable() {}
};

} // namespace parameter
} // namespace norvane

#endif
