#ifndef NORVANE_RAILROAD_TESTS_LOCALCATALOGUES_H
#define NORVANE_RAILROAD_TESTS_LOCALCATALOGUES_H

#include <cstdint>

#include "comm/IRuvoizableFactory.h"
#include "railroad/railroadobjects/catalogues/AccessoryCatalogue.h"
#include "railroad/railroadobjects/catalogues/ElementTablesCatalogue.h"
#include "railroad/railroadobjects/catalogues/SettingsCatalogue.h"
#include "railroad/railroadobjects/catalogues/SignalCatalogue.h"
#include "railroad/railroadobjects/catalogues/TrackElementCatalogue.h"
#include "railroad/railroadobjects/catalogues/TurnoutCatalogue.h"

namespace norvane {
namespace railroadcontrol {
namespace testviews {

// A catalogue factory with catalogues of its own instead of the process's,
// so that two stores of one test process hold different catalogues, as two
// manager processes do.
template <typename T>
class LocalCatalogues : public IRuvoizableFactory<T> {
public:
    T getObject(uint8_t type) override
    {
        switch (type) {
        case CATALOGUE_TYPE_TURNOUTTYPES:
            return &turnouts;
        case CATALOGUE_TYPE_SIGNALTYPES:
            return &signals;
        case CATALOGUE_TYPE_ACCESSORYTYPES:
            return &accessories;
        case CATALOGUE_TYPE_TRACKPLANELEMENTTYPES:
            return &trackElements;
        case CATALOGUE_TYPE_ELEMENTTABLES:
            return &elementTables;
        case CATALOGUE_TYPE_SETTINGS:
            return &settings;
        default:
            return T();
        }
    }

    TurnoutCatalogue turnouts;
    SignalCatalogue signals;
    AccessoryCatalogue accessories;
    TrackElementCatalogue trackElements;
    ElementTablesCatalogue elementTables;
    SettingsCatalogue settings;
};

} // namespace testviews
} // namespace railroadcontrol
} // namespace norvane

#endif
