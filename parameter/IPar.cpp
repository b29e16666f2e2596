/*
 * Passes a parameter's news to each container in holders__, which then updates its own list, count
 * or revision; a parameter that no container holds tells nobody.
 */
#include "parameter/IPar.h"

#include "parameter/CParameterContainer.h"

namespace norvane {
namespace parameter {

void IPar::tellHolders_(bool undeployed)
{
    for (CParameterContainer* holder : holders__) {
        holder->parameterChanged__(this, undeployed);
    }
}

void IPar::tellHoldersRequested_(bool requested)
{
    for (CParameterContainer* holder : holders__) {
        holder->parameterRequested__(this, requested);
    }
}

void IPar::tellHoldersRevised_()
{
    for (CParameterContainer* holder : holders__) {
        holder->revise__();
    }
}

} // namespace parameter
} // namespace norvane
