#ifndef NORVANE_COMM_PROTOCOLS_APPLICATION_ASCIISERVICE_CASCIISYSMODE_H
#define NORVANE_COMM_PROTOCOLS_APPLICATION_ASCIISERVICE_CASCIISYSMODE_H

#include "comm/protocols/application/asciiservice/CAsciiServiceMsg.h"

namespace norvane {
namespace protocols {

// Switches the system mode of a device.
class CAsciiSysmode : public CAsciiServiceMsg {
public:
    explicit CAsciiSysmode(const char* sysmode);
    virtual ~CAsciiSysmode();
};

} // namespace protocols
} // namespace norvane

#endif
