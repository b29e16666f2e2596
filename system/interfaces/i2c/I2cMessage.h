#ifndef NORVANE_SYSTEM_INTERFACES_I2C_I2CMESSAGE_H
#define NORVANE_SYSTEM_INTERFACES_I2C_I2CMESSAGE_H

#include <cstdint>

namespace norvane {
namespace interfaces {

// A device address with a block of data; serialised as the address byte
// followed by the data.
class I2cMessage {
public:
    I2cMessage();
    virtual ~I2cMessage();

    // Accepts 1 to 127; other values leave the address unchanged.
    void setAddress(int address);
    uint8_t address() const;
    // Replaces the data by a copy; a null pointer or length 0 is ignored.
    void setData(const uint8_t* data, int length);
    // Copies the data; its length, or 0 when `size` is too small.
    int getData(uint8_t* buffer, int size) const;
    int length() const;

    int serializedLength() const;
    // Bytes written, or 0 when the buffer is too small.
    int serialize(uint8_t* buffer, int size) const;
    // First byte the address, the rest the data; -1 for an empty buffer.
    int deserialize(const uint8_t* buffer, int length);

    I2cMessage(const I2cMessage&) = delete;
    I2cMessage& operator=(const I2cMessage&) = delete;

private:
    uint8_t address__;
    uint8_t* data__;
    int length__;
};

} // namespace interfaces
} // namespace norvane

#endif
