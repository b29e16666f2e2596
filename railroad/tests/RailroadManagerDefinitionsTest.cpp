/*
 * Pins two constant tables: which manager is responsible for each object type, and the name of
 * each manager's queue. Both are compared entry by entry with a written-out copy, so an added,
 * dropped or reassigned entry shows up here. The numeric values matter as well, because a lookup
 * that finds nothing yields zero and zero is itself a manager.
 */
#include <gtest/gtest.h>

#include "railroad/manager/RailroadManagerDefinitions.h"
#include "railroad/railroadobjects/ObjectTypes.h"
#include "railroad/railroadobjects/TableLookup.h"

using norvane::railroadcontrol::lookupOrEmpty;

TEST(RailroadManagerDefinitionsTest, EveryObjectTypeHasItsOwner)
{
    EXPECT_EQ(RailroadManagerDefinitions::responsibles,
              (responsible_map_t{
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
              }));
    // These three types have no entry. The empty result is zero, which equals MANAGER_TYPE_WEB, so
    // a caller can't tell "no owner" from "web" by the value alone.
    for (uint8_t unowned : {OBJECT_TYPE_UNKNOWN, OBJECT_TYPE_TRACKPLAN, OBJECT_TYPE_DECODER}) {
        EXPECT_EQ(lookupOrEmpty(RailroadManagerDefinitions::responsibles, unowned), MANAGER_TYPE_WEB) << int(unowned);
    }
    // Counted after the lookups: still the 16 entries listed above, so asking for an absent type
    // has added none.
    EXPECT_EQ(RailroadManagerDefinitions::responsibles.size(), 16u);
}

TEST(RailroadManagerDefinitionsTest, ManagerNamesAreTheQueueNames)
{
    const char* const names[10] = {"web", "base", "brain", "com", "train", "service", "db", "i2c", "plan", "unknown"};
    ASSERT_EQ(RailroadManagerDefinitions::manager_names.size(), 10u);
    // Runs over the values 0 to 9, which also index the names. The type is printed as int because
    // a uint8_t would come out as a character.
    for (uint8_t type = MANAGER_TYPE_WEB; type <= MANAGER_TYPE_UNKNOWN; ++type) {
        EXPECT_STREQ(RailroadManagerDefinitions::manager_names.at(type), names[type]) << int(type);
    }
}
