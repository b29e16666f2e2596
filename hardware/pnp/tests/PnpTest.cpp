/*
 * Checks that a Pnp without a serial holds SERIAL_NULL and fails to read one.
 */
#include <gtest/gtest.h>

#include "hardware/pnp/Pnp.h"
#include "hardware/pnp/PnpContainer.h"

namespace norvane {
namespace hardware {
namespace {

TEST(PnpTest, KnownOnlyByItsSerial)
{
    Pnp unknown;
    Pnp known(Serial("PL01000000000001"));
    EXPECT_EQ(unknown.readSerial(), -1);
    EXPECT_EQ(unknown.serial().getAsStr(), SERIAL_NULL);
    EXPECT_EQ(known.serial().getAsStr(), "PL01000000000001");

    PnpContainer plugs;
    plugs[known.serial()] = nullptr;
    // A separately built Serial finds the entry, so keys match by value, not identity.
    EXPECT_EQ(plugs.count(Serial("PL01000000000001")), 1u);
}

} // namespace
} // namespace hardware
} // namespace norvane
