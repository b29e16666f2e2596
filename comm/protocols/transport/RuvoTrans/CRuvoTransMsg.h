#ifndef NORVANE_COMM_PROTOCOLS_TRANSPORT_RUVOTRANS_CRUVOTRANSMSG_H
#define NORVANE_COMM_PROTOCOLS_TRANSPORT_RUVOTRANS_CRUVOTRANSMSG_H

#include <cstdint>

#include "comm/protocols/transport/CTransportMsg.h"

namespace norvane {
namespace protocols {

// A transport message of the packet transport, with its task id.
class CRuvoTransMsg : public CTransportMsg {
public:
    CRuvoTransMsg(uint8_t id, application_protocol_type_t type);
    virtual ~CRuvoTransMsg();

    uint8_t taskId() const;

private:
    uint8_t taskId__;
};

} // namespace protocols
} // namespace norvane

#endif
