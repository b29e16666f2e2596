#ifndef NORVANE_COMM_PROTOCOLS_APPLICATION_ASCIISERVICE_CASCIISERVICEPING_H
#define NORVANE_COMM_PROTOCOLS_APPLICATION_ASCIISERVICE_CASCIISERVICEPING_H

#include "comm/protocols/application/asciiservice/CAsciiServiceMsg.h"

namespace norvane {
namespace protocols {

// The ping a device answers with its init information.
class CAsciiServicePing : public CAsciiServiceMsg {
public:
    CAsciiServicePing();
    virtual ~CAsciiServicePing();
};

} // namespace protocols
} // namespace norvane

#endif
