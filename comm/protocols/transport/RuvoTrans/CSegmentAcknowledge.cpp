/*
 * Splits a segment id into four bytes and hands them to CAcknowledge as the data of the
 * acknowledgement.
 */
#include "comm/protocols/transport/RuvoTrans/CSegmentAcknowledge.h"

#include <array>

namespace norvane {
namespace protocols {

namespace {

std::array<uint8_t, PROTOCOL_V1_0_SEGMENT_ID_SIZE> idBytes(long segId)
{
    uint32_t id = static_cast<uint32_t>(segId);
    // Most significant byte first: id 258 gives 0, 0, 1, 2.
    return {static_cast<uint8_t>(id >> 24), static_cast<uint8_t>(id >> 16), static_cast<uint8_t>(id >> 8),
            static_cast<uint8_t>(id)};
}

} // namespace

// The temporary array lives just until the base constructor returns, so the pointer is good only
// that long.
CSegmentAcknowledge::CSegmentAcknowledge(int taskId, int typsteuerung, controlflag_error_v1_0_t error,
                                         interfaces::IHardwareAddr* addr, long segId)
    : CAcknowledge(taskId, typsteuerung, error, addr, idBytes(segId).data(), PROTOCOL_V1_0_SEGMENT_ID_SIZE)
{
}

CSegmentAcknowledge::~CSegmentAcknowledge() {}

} // namespace protocols
} // namespace norvane
