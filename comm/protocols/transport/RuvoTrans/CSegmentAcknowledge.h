#ifndef NORVANE_COMM_PROTOCOLS_TRANSPORT_RUVOTRANS_CSEGMENTACKNOWLEDGE_H
#define NORVANE_COMM_PROTOCOLS_TRANSPORT_RUVOTRANS_CSEGMENTACKNOWLEDGE_H

#include "comm/protocols/transport/RuvoTrans/CAcknowledge.h"

namespace norvane {
namespace protocols {

// Confirms a data segment: 4 data bytes hold its segment id.
class CSegmentAcknowledge : public CAcknowledge {
public:
    CSegmentAcknowledge(int taskId, int typsteuerung, controlflag_error_v1_0_t error, interfaces::IHardwareAddr* addr,
                        long segId);
    virtual ~CSegmentAcknowledge();
};

} // namespace protocols
} // namespace norvane

#endif
