#ifndef NORVANE_COMM_PROTOCOLS_APPLICATION_IAPPLICATIONMSG_H
#define NORVANE_COMM_PROTOCOLS_APPLICATION_IAPPLICATIONMSG_H

#include <string>

namespace norvane {
namespace protocols {

// The byte in front of every application message on the device bus. The
// fixed underlying type keeps any received byte a valid value.
enum application_protocol_type_t : int {
    APP_PROT_TYPE_UNKNOWN = 0,
    APP_PROT_TYPE_ASCII_SERVICE = 1,
    APP_PROT_TYPE_BINARY_ASCII_SERVICE = 2,
    APP_PROT_TYPE_BINARY = 3,
    APP_PROT_TYPE_RUVO = 4,
    APP_PROT_TYPE_EEPROM_PGM = 5,
    APP_PROT_TYPE_BINARY_EEPROM_SERVICE = 6
};

// What a controller component and a device's firmware say to each other.
class IApplicationMsg {
public:
    virtual ~IApplicationMsg() {}
    // Writes the message without its protocol byte; `len` must be size().
    virtual int serialize(char* buf, int len) = 0;
    // Takes the message from `len` bytes without the protocol byte.
    virtual int deserialize(char* buf, int len) = 0;
    virtual long size() = 0;
    virtual const char* c_str() = 0;
    virtual std::string print() = 0;
    virtual bool isValid() = 0;
    virtual application_protocol_type_t getAppProtType() = 0;

protected:
    IApplicationMsg() {}
};

} // namespace protocols
} // namespace norvane

#endif
