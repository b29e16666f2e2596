/*
 * Checks which addresses a message accepts and that its serialised form can be read back into
 * another message.
 */
#include "system/interfaces/i2c/I2cMessage.h"

#include <gtest/gtest.h>

using norvane::interfaces::I2cMessage;

namespace {

TEST(I2cMessageTest, AddressOutsideOneTo127IsIgnored)
{
    I2cMessage message;
    message.setAddress(17);
    // -1 would become 255 if it were narrowed to a byte before the range check.
    for (int refused : {0, 128, -1, 255}) {
        message.setAddress(refused);
        EXPECT_EQ(message.address(), 17) << refused;
    }
    message.setAddress(127);
    EXPECT_EQ(message.address(), 127);
}

TEST(I2cMessageTest, SerialisedFormIsAddressThenData)
{
    const uint8_t data[] = {1, 2, 3};
    I2cMessage message;
    message.setAddress(0x22);
    message.setData(data, 3);
    // Both calls are ignored, so the three bytes stay and the serialised length is 3 + 1 = 4.
    message.setData(nullptr, 2);
    message.setData(data, 0);
    EXPECT_EQ(message.serializedLength(), 4);

    uint8_t small[3];
    EXPECT_EQ(message.serialize(small, 3), 0);
    EXPECT_EQ(message.getData(small, 2), 0);
    uint8_t wire[4];
    ASSERT_EQ(message.serialize(wire, 4), 4);
    EXPECT_EQ(wire[0], 0x22);
    EXPECT_EQ(wire[3], 3);

    I2cMessage copy;
    EXPECT_EQ(copy.deserialize(wire, 0), -1);
    EXPECT_EQ(copy.deserialize(wire, 4), 0);
    EXPECT_EQ(copy.address(), 0x22);
    uint8_t back[8];
    ASSERT_EQ(copy.getData(back, 8), 3);
    EXPECT_EQ(back[0], 1);
    EXPECT_EQ(back[2], 3);
    // The copy still holds three bytes here, so length 0 shows that an address-only buffer clears
    // them.
    EXPECT_EQ(copy.deserialize(wire, 1), 0);
    EXPECT_EQ(copy.length(), 0);
}

} // namespace
