/*
 * Writes item views to a test database and reads them back, using the fixture's helpers for the
 * round trip, for creating an item and for fetching rows. The first test sends a signal, an
 * accessory and a sensor through their views and remove procedures, the second looks at single
 * columns of a new signal, and the third checks the table that lists the element kinds.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "railroad/railroadobjects/views/AccessoryView.h"
#include "railroad/railroadobjects/views/SensorSwitchView.h"
#include "railroad/railroadobjects/views/SignalView.h"
#include "railroad/tests/ViewDatabaseTest.h"

using namespace norvane;
using namespace norvane::railroadcontrol;
using norvane::database::CDataset;

namespace {

// A quote and a backslash are data, never statement text.
const char* const TRICKY_NAME = "O'Brien \\ \"Süd\"; DROP TABLE signals; --";

using ItemsDatabaseTest = testviews::ViewDatabaseTest;

} // namespace

TEST_F(ItemsDatabaseTest, EveryKindReadsBackEqualAndIsRemoved)
{
    // The fields are given values that mostly differ from each other, so that two swapped columns
    // would show up when the row is compared.
    SignalView signal;
    signal.setPar("name", TRICKY_NAME);
    signal.setPar("subtype", 52);
    signal.setPar("plugID", 3);
    signal.setPar("current", 40);
    signal.setPar("digitalProtocol", 5);
    signal.setPar("digitalSlot", 2);
    signal.setPar("digitalAddress", 17);
    signal.setPar("voltage", 12);
    signal.setPar("invert", 1);
    signal.setPar("lightType", 2);
    signal.setPar("elementID", 9);
    roundTrip(signal, "v_signals", "removeSignal", 15);

    AccessoryView accessory;
    accessory.setPar("name", TRICKY_NAME);
    accessory.setPar("subtype", 13);
    accessory.setPar("mode", 1);
    // 2.5, 0.25 and 4.5 have exact binary forms, so rounding cannot upset the comparison.
    accessory.setPar("fadeUpOnce", 2.5);
    accessory.setPar("fadeDownOnce", 0.25);
    accessory.setPar("fadeUpPer", 10);
    accessory.setPar("fadeDownPer", 20);
    accessory.setPar("period", 4.5);
    accessory.setPar("speed", 70.0);
    accessory.setPar("pwm", 600);
    accessory.setPar("voltage", 18);
    accessory.setPar("elementID", 4);
    roundTrip(accessory, "v_accessories", "removeAccessory", 24);

    SensorSwitchView sensor;
    sensor.setPar("name", TRICKY_NAME);
    sensor.setPar("direction", 1);
    sensor.setPar("subtype", 3);
    sensor.setPar("pulseBreak", 200);
    sensor.setPar("plugID", 6);
    sensor.setPar("channel", 4);
    sensor.setPar("elementID", 11);
    roundTrip(sensor, "v_sensors", "removeSensor", 8);
}

TEST_F(ItemsDatabaseTest, NewSignalStoresFormDesignAndNoFade)
{
    SignalView signal;
    signal.setPar("subtype", 5);
    signal.setPar("signalDesign", 2);
    int id = create(signal);
    // The row is looked up by this id, so the test ends here if none was given.
    ASSERT_GT(id, 0);
    std::unique_ptr<CDataset> row = rowOf("v_signals", id);
    ASSERT_NE(row, nullptr);
    // The view was set to design 2, yet the new row holds 1. The subtype of 5, by contrast,
    // arrives as it was set.
    EXPECT_EQ(row->find("signalDesign", parameter::FIND_CRITERIA_NAME)->asInt(), 1);
    EXPECT_EQ(row->find("fadeSpeed", parameter::FIND_CRITERIA_NAME)->asInt(), 0);
    EXPECT_EQ(row->find("subtype", parameter::FIND_CRITERIA_NAME)->asInt(), 5);
}

TEST_F(ItemsDatabaseTest, ItemKindsAreListedAmongTheElementTables)
{
    // The three alternatives exclude each other. With one row for each kind the count is 3, and a
    // type listed under another view name does not count.
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM elementTables WHERE (type = 3 AND viewName = 'v_signals') OR "
                    "(type = 4 AND viewName = 'v_accessories') OR (type = 16 AND viewName = 'v_sensors')"),
              3);
}
