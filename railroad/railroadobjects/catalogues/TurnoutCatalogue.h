#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_CATALOGUES_TURNOUTCATALOGUE_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_CATALOGUES_TURNOUTCATALOGUE_H

#include "railroad/railroadobjects/catalogues/StateCatalogue.h"
#include "tools/singleton/TSingleton.h"

namespace norvane {
namespace railroadcontrol {

// The states of each turnout subtype; one per process.
class TurnoutCatalogue : public StateCatalogue, public TSingleton<TurnoutCatalogue> {
public:
    TurnoutCatalogue() : StateCatalogue(CATALOGUE_TYPE_TURNOUTTYPES) {}

    const char* name() override { return "TurnoutCatalogue"; }
};

} // namespace railroadcontrol
} // namespace norvane

#endif
