#ifndef NORVANE_COMM_PROTOCOLS_TRANSPORT_RUVOTRANS_CSTANDARD_H
#define NORVANE_COMM_PROTOCOLS_TRANSPORT_RUVOTRANS_CSTANDARD_H

#include "comm/protocols/transport/RuvoTrans/CPackage.h"

namespace norvane {
namespace protocols {

// A whole transport message of 1 to 255 bytes in one packet.
class CStandard : public CPackage {
public:
    CStandard(uint8_t taskId, controlflag_error_v1_0_t error, const uint8_t* data, uint8_t len,
              interfaces::IHardwareAddr* addr);
    virtual ~CStandard();
};

} // namespace protocols
} // namespace norvane

#endif
