#ifndef NORVANE_COMM_PROTOCOLS_TRANSPORT_RUVOTRANS_CSEGMENT_H
#define NORVANE_COMM_PROTOCOLS_TRANSPORT_RUVOTRANS_CSEGMENT_H

#include "comm/protocols/transport/RuvoTrans/CPackage.h"

namespace norvane {
namespace protocols {

// A data segment of a long message: a 4-byte segment id, then up to 251
// message bytes.
class CSegment : public CPackage {
public:
    CSegment(seg_type_t segType, uint8_t taskId, controlflag_error_v1_0_t error, const uint8_t* data, uint8_t len,
             interfaces::IHardwareAddr* address, uint32_t segId);
    virtual ~CSegment();

    int serialize(char* buf, int len) override;
    int size() override;

    uint8_t segmentType() const;
    // Data bytes 0 to 3, most significant first; 0xFFFFFFFF without them.
    uint32_t segmentId() const;
    static uint32_t extractSegmentId(const uint8_t* buf, int len);
    // Copies the `len` message bytes after the id.
    int getData(char* buf, int len);

protected:
    // A segment whose data are `data` as they are, without a segment id.
    CSegment(seg_type_t segType, uint8_t taskId, controlflag_error_v1_0_t error, const uint8_t* data, uint8_t len,
             interfaces::IHardwareAddr* address);

    uint32_t segmentId_;
};

} // namespace protocols
} // namespace norvane

#endif
