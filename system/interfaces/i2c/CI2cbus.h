#ifndef NORVANE_SYSTEM_INTERFACES_I2C_CI2CBUS_H
#define NORVANE_SYSTEM_INTERFACES_I2C_CI2CBUS_H

// The character device of one I2C bus, found by number or adapter name.
class CI2cbus {
public:
    explicit CI2cbus(const char* bus);
    virtual ~CI2cbus();

    // The open descriptor, or a negative value.
    int busOpen();
    int busClose();
    // Selects the device of the following transfers: 0, or -1 when the bus
    // refused it; after a refusal no transfer runs until a selection succeeds,
    // so nothing reaches the device selected before.
    int setAddress(long address);
    // Bytes written or read by one transfer, or -1.
    int busWrite(const char* data, int count);
    int busRead(char* data, int count);

    int busNumber() const;

private:
    int i2cbus__;
    int file__;
    bool selectionFailed__;
};

#endif
