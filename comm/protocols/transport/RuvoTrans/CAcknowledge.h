#ifndef NORVANE_COMM_PROTOCOLS_TRANSPORT_RUVOTRANS_CACKNOWLEDGE_H
#define NORVANE_COMM_PROTOCOLS_TRANSPORT_RUVOTRANS_CACKNOWLEDGE_H

#include "comm/protocols/transport/RuvoTrans/CPackage.h"

namespace norvane {
namespace protocols {

// Confirms a packet: its task id and type control, no data.
class CAcknowledge : public CPackage {
public:
    CAcknowledge(int taskId, int typsteuerung, controlflag_error_v1_0_t error, interfaces::IHardwareAddr* addr);
    virtual ~CAcknowledge();

protected:
    CAcknowledge(int taskId, int typsteuerung, controlflag_error_v1_0_t error, interfaces::IHardwareAddr* addr,
                 const uint8_t* data, uint8_t len);
};

} // namespace protocols
} // namespace norvane

#endif
