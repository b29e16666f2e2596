#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_CATALOGUES_ACCESSORYCATALOGUE_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_CATALOGUES_ACCESSORYCATALOGUE_H

#include "railroad/railroadobjects/catalogues/StateCatalogue.h"
#include "tools/singleton/TSingleton.h"

namespace norvane {
namespace railroadcontrol {

// The states of each accessory subtype; one per process.
class AccessoryCatalogue : public StateCatalogue, public TSingleton<AccessoryCatalogue> {
public:
    AccessoryCatalogue() : StateCatalogue(CATALOGUE_TYPE_ACCESSORYTYPES) {}

    const char* name() override { return "AccessoryCatalogue"; }
};

} // namespace railroadcontrol
} // namespace norvane

#endif
