#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_CATALOGUETYPES_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_CATALOGUETYPES_H

#include <map>

#include "railroad/railroadobjects/ObjectTypes.h"

enum catalogue_types_t : int {
    CATALOGUE_TYPE_UNKNOWN = 0,
    CATALOGUE_TYPE_TURNOUTTYPES = 1,
    CATALOGUE_TYPE_SIGNALTYPES = 2,
    CATALOGUE_TYPE_ACCESSORYTYPES = 3,
    CATALOGUE_TYPE_TRACKPLANELEMENTTYPES = 4,
    CATALOGUE_TYPE_ELEMENTTABLES = 5,
    CATALOGUE_TYPE_SETTINGS = 6,
    CATALOGUE_TYPE_TRAINMEMBERS = 7,
    CATALOGUE_TYPE_TYPECOUNTS = 8
};

// The catalogue that describes the possible kinds of an object type; the
// other object types have none.
extern const std::map<object_types_t, catalogue_types_t> object_catalogue_map;

#endif
