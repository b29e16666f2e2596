#ifndef NORVANE_COMM_PROTOCOLS_APPLICATION_ASCIISERVICE_CASCIISERVICEI2CHOST_H
#define NORVANE_COMM_PROTOCOLS_APPLICATION_ASCIISERVICE_CASCIISERVICEI2CHOST_H

#include <cstdint>

#include "comm/protocols/application/asciiservice/CAsciiServiceMsg.h"

namespace norvane {
namespace protocols {

// Sets or resets the I2C address an I2C host answers on.
class CAsciiServiceI2cHost : public CAsciiServiceMsg {
public:
    enum option_t { SET = 0, RST = 1 };

    CAsciiServiceI2cHost(option_t option, uint8_t address);
    virtual ~CAsciiServiceI2cHost();

private:
    static const char* const optionstring__[2];
};

} // namespace protocols
} // namespace norvane

#endif
