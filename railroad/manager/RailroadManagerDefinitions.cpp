/*
 * Defines the two constant lookup tables that managers share, one from object type to owning
 * manager and one from manager type to short name. Both are filled during static initialization,
 * so a static object in another source file must not read them from its constructor.
 */
#include "railroad/manager/RailroadManagerDefinitions.h"

#include "railroad/railroadobjects/ObjectTypes.h"

// Locomotives and waggons map to the train manager, but a train itself maps to the plan manager.
// The map is const, so operator[] is unavailable and readers must handle a type without a row.
const responsible_map_t RailroadManagerDefinitions::responsibles = {
    {OBJECT_TYPE_TURNOUT, MANAGER_TYPE_PLAN},
    {OBJECT_TYPE_LOCOMOTIVE, MANAGER_TYPE_TRAIN},
    {OBJECT_TYPE_SIGNAL, MANAGER_TYPE_PLAN},
    {OBJECT_TYPE_ACCESSORY, MANAGER_TYPE_PLAN},
    {OBJECT_TYPE_TRACKPLANELEMENT, MANAGER_TYPE_PLAN},
    {OBJECT_TYPE_TRACKPLANMICROELEMENT, MANAGER_TYPE_PLAN},
    {OBJECT_TYPE_POWERSUPPLY, MANAGER_TYPE_PLAN},
    {OBJECT_TYPE_BLOCK, MANAGER_TYPE_PLAN},
    {OBJECT_TYPE_WAGGON, MANAGER_TYPE_TRAIN},
    {OBJECT_TYPE_TRAIN, MANAGER_TYPE_PLAN},
    {OBJECT_TYPE_MEASURE, MANAGER_TYPE_PLAN},
    {OBJECT_TYPE_LAYER, MANAGER_TYPE_PLAN},
    {OBJECT_TYPE_SENSOR, MANAGER_TYPE_PLAN},
    {OBJECT_TYPE_PLUG, MANAGER_TYPE_BASE},
    {OBJECT_TYPE_SETTINGS, MANAGER_TYPE_PLAN},
    {OBJECT_TYPE_CALIBRATION, MANAGER_TYPE_BASE},
};

const std::map<uint8_t, const char*> RailroadManagerDefinitions::manager_names = {
    {MANAGER_TYPE_WEB, "web"},         {MANAGER_TYPE_BASE, "base"},   {MANAGER_TYPE_BRAIN, "brain"},
    {MANAGER_TYPE_COMMUNICATOR, "com"}, {MANAGER_TYPE_TRAIN, "train"}, {MANAGER_TYPE_SERVICE, "service"},
    {MANAGER_TYPE_DATABASE, "db"},     {MANAGER_TYPE_I2CONSOLE, "i2c"}, {MANAGER_TYPE_PLAN, "plan"},
    {MANAGER_TYPE_UNKNOWN, "unknown"},
};

RailroadManagerDefinitions::RailroadManagerDefinitions() = default;

RailroadManagerDefinitions::~RailroadManagerDefinitions() = default;
