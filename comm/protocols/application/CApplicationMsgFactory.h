#ifndef NORVANE_COMM_PROTOCOLS_APPLICATION_CAPPLICATIONMSGFACTORY_H
#define NORVANE_COMM_PROTOCOLS_APPLICATION_CAPPLICATIONMSGFACTORY_H

#include "comm/protocols/application/IApplicationMsg.h"

namespace norvane {
namespace protocols {

// Makes the empty message of a received protocol number.
class CApplicationMsgFactory {
public:
    // A new message owned by the caller; null for 0 and unknown numbers.
    static IApplicationMsg* getInstance(application_protocol_type_t type);
};

} // namespace protocols
} // namespace norvane

#endif
