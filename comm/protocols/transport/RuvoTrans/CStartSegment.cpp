/*
 * Builds a SEG_TYPE_START segment without message bytes, passing the segment count in the place of
 * the segment id.
 */
#include "comm/protocols/transport/RuvoTrans/CStartSegment.h"

namespace norvane {
namespace protocols {

CStartSegment::CStartSegment(uint8_t taskId, controlflag_error_v1_0_t error, interfaces::IHardwareAddr* address,
                             uint32_t segId)
    : CSegment(SEG_TYPE_START, taskId, error, nullptr, 0, address, segId)
{
}

CStartSegment::~CStartSegment() {}

int CStartSegment::size()
{
    // Nothing follows the id, so the size is fixed: 6 + 4 + 2 = 12 bytes.
    return PROTOCOL_V1_0_HEADER_SIZE + PROTOCOL_V1_0_SEGMENT_ID_SIZE + PROTOCOL_V1_0_DATA_CRC_SIZE;
}

} // namespace protocols
} // namespace norvane
