#ifndef NORVANE_COMM_PROTOCOLS_TRANSPORT_RUVOTRANS_CSTARTSEGMENT_H
#define NORVANE_COMM_PROTOCOLS_TRANSPORT_RUVOTRANS_CSTARTSEGMENT_H

#include "comm/protocols/transport/RuvoTrans/CSegment.h"

namespace norvane {
namespace protocols {

// Opens a long message; its 4 data bytes hold the number of data segments.
class CStartSegment : public CSegment {
public:
    CStartSegment(uint8_t taskId, controlflag_error_v1_0_t error, interfaces::IHardwareAddr* address, uint32_t segId);
    virtual ~CStartSegment();

    int size() override;
};

} // namespace protocols
} // namespace norvane

#endif
