#ifndef NORVANE_PARAMETER_PARAMETERFACTORY_H
#define NORVANE_PARAMETER_PARAMETERFACTORY_H

#include <cstddef>

#include "parameter/IPar.h"
#include "parameter/ParameterDefinition.h"
#include "parameter/SharedName.h"

namespace norvane {
namespace parameter {

// Makes parameters by kind; the kind decides the type of "value".
class ParameterFactory {
public:
    // The property type of a kind's "value"; UNKNOWN for a kind outside the table.
    static norvane_prop_t getProperty(norvane_par_t kind);
    // A new parameter the caller owns, or null for a kind outside the table.
    static IPar* getInstance(const char* name, norvane_par_t kind, norvane_par_visibility_t visibility);
    // New parameters of one kind, one for each of the `count` names, into
    // `made`; made together, so they cost one allocation. False, making
    // none, for a kind outside the table.
    static bool getInstances(const char* const* names, size_t count, norvane_par_t kind,
                             norvane_par_visibility_t visibility, IPar** made);
    static bool getInstances(const SharedName* names, size_t count, norvane_par_t kind,
                             norvane_par_visibility_t visibility, IPar** made);
    // New parameters, one for each of the `count` definitions, into `made`, made
    // together as above; null for a definition whose kind is outside the table.
    static void getInstances(const ParameterDefinition* definitions, size_t count, IPar** made);
    // Deletes a parameter that no parameter container holds any more; one
    // still held is left to its containers (with an error line). Always 0.
    static int deleteInstance(IPar* par);
};

} // namespace parameter
} // namespace norvane

#endif
