#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_TRAILROADCATALOGUEFACTORY_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_TRAILROADCATALOGUEFACTORY_H

#include <cstdint>

#include "comm/IRuvoizableFactory.h"
#include "railroad/railroadobjects/CatalogueTypes.h"
#include "railroad/railroadobjects/catalogues/AccessoryCatalogue.h"
#include "railroad/railroadobjects/catalogues/ElementTablesCatalogue.h"
#include "railroad/railroadobjects/catalogues/SettingsCatalogue.h"
#include "railroad/railroadobjects/catalogues/SignalCatalogue.h"
#include "railroad/railroadobjects/catalogues/TrackElementCatalogue.h"
#include "railroad/railroadobjects/catalogues/TurnoutCatalogue.h"
#include "tools/CLogger.h"
#include "tools/singleton/TSingleton.h"

namespace norvane {

// Gives the process's catalogue of a catalogue type as the facet T of the
// manager that asks; the catalogue stays with its singleton. One per facet
// and process.
template <typename T>
class TRailroadCatalogueFactory : public railroadcontrol::IRuvoizableFactory<T>,
                                  public TSingleton<TRailroadCatalogueFactory<T>> {
public:
    TRailroadCatalogueFactory() {}
    ~TRailroadCatalogueFactory() override {}

    // Null, with a log line, for a type without a catalogue: 0, 7 and 8
    // upwards.
    T getObject(uint8_t type) override
    {
        using namespace railroadcontrol;
        switch (type) {
        case CATALOGUE_TYPE_TURNOUTTYPES:
            return TSingleton<TurnoutCatalogue>::getInstance();
        case CATALOGUE_TYPE_SIGNALTYPES:
            return TSingleton<SignalCatalogue>::getInstance();
        case CATALOGUE_TYPE_ACCESSORYTYPES:
            return TSingleton<AccessoryCatalogue>::getInstance();
        case CATALOGUE_TYPE_TRACKPLANELEMENTTYPES:
            return TSingleton<TrackElementCatalogue>::getInstance();
        case CATALOGUE_TYPE_ELEMENTTABLES:
            return TSingleton<ElementTablesCatalogue>::getInstance();
        case CATALOGUE_TYPE_SETTINGS:
            return TSingleton<SettingsCatalogue>::getInstance();
        default:
            LOGGER("Cataloguetype not known!", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            LOGGER(static_cast<int>(type), tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            return T();
        }
    }
};

} // namespace norvane

#endif
