/*
 * Holds one device address with an owned heap copy of a data block and turns the pair into a flat
 * byte buffer and back. deserialize mirrors serialize and refills the object through setData, so
 * copying and ownership are handled in one place. data__ is null exactly while length__ is 0.
 */
#include "system/interfaces/i2c/I2cMessage.h"

#include <cstring>

namespace norvane {
namespace interfaces {

I2cMessage::I2cMessage() : address__(0), data__(nullptr), length__(0) {}

I2cMessage::~I2cMessage()
{
    delete[] data__;
}

void I2cMessage::setAddress(int address)
{
    if (address >= 1 && address <= 127) {
        address__ = static_cast<uint8_t>(address);
    }
}

uint8_t I2cMessage::address() const
{
    return address__;
}

void I2cMessage::setData(const uint8_t* data, int length)
{
    if (data == nullptr || length <= 0) {
        return;
    }
    // Copying before the old block is freed keeps a source inside the current data readable, and a
    // throwing new leaves the message unchanged.
    uint8_t* copy = new uint8_t[length];
    std::memcpy(copy, data, static_cast<size_t>(length));
    delete[] data__;
    data__ = copy;
    length__ = length;
}

int I2cMessage::getData(uint8_t* buffer, int size) const
{
    if (buffer == nullptr || size < length__) {
        return 0;
    }
    if (length__ > 0) {
        std::memcpy(buffer, data__, static_cast<size_t>(length__));
    }
    return length__;
}

int I2cMessage::length() const
{
    return length__;
}

int I2cMessage::serializedLength() const
{
    return length__ + 1;
}

int I2cMessage::serialize(uint8_t* buffer, int size) const
{
    if (buffer == nullptr || size < serializedLength()) {
        return 0;
    }
    buffer[0] = address__;
    if (length__ > 0) {
        std::memcpy(buffer + 1, data__, static_cast<size_t>(length__));
    }
    return serializedLength();
}

int I2cMessage::deserialize(const uint8_t* buffer, int length)
{
    if (buffer == nullptr || length < 1) {
        return -1;
    }
    address__ = buffer[0];
    // setData ignores a length of 0, so without this reset a one-byte buffer would leave the
    // previous data in place.
    delete[] data__;
    data__ = nullptr;
    length__ = 0;
    setData(buffer + 1, length - 1);
    return 0;
}

} // namespace interfaces
} // namespace norvane
