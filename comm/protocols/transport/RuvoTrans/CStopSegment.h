#ifndef NORVANE_COMM_PROTOCOLS_TRANSPORT_RUVOTRANS_CSTOPSEGMENT_H
#define NORVANE_COMM_PROTOCOLS_TRANSPORT_RUVOTRANS_CSTOPSEGMENT_H

#include "comm/protocols/transport/RuvoTrans/CSegment.h"

namespace norvane {
namespace protocols {

// Closes a long message; its 2 data bytes hold the CRC-16 of the whole
// transport message, high byte first.
class CStopSegment : public CSegment {
public:
    CStopSegment(uint16_t crc16, uint8_t taskId, controlflag_error_v1_0_t error, interfaces::IHardwareAddr* address);
    virtual ~CStopSegment();

    int serialize(char* buf, int len) override;
    // The data part: the two CRC bytes and the packet's CRC-16 over them.
    int deserialize(char* buf, int len) override;
    int size() override;

    uint16_t crc() const;
    // The same reading on any received packet; 0 without two data bytes.
    static uint16_t crc(const CPackage& packet);

private:
    uint16_t crc__;
};

} // namespace protocols
} // namespace norvane

#endif
