#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_CATALOGUES_SIGNALCATALOGUE_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_CATALOGUES_SIGNALCATALOGUE_H

#include "railroad/railroadobjects/catalogues/StateCatalogue.h"
#include "tools/singleton/TSingleton.h"

namespace norvane {
namespace railroadcontrol {

// The states of each signal subtype; one per process.
class SignalCatalogue : public StateCatalogue, public TSingleton<SignalCatalogue> {
public:
    SignalCatalogue() : StateCatalogue(CATALOGUE_TYPE_SIGNALTYPES) {}

    const char* name() override { return "SignalCatalogue"; }
};

} // namespace railroadcontrol
} // namespace norvane

#endif
