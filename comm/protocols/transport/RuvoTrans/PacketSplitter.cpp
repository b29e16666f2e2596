/*
 * Turns a byte string into the packets that carry it, choosing by length between a single standard
 * packet and a sequence of start, data and stop segments. The packets of one call share the task
 * id and the address.
 */
#include "comm/protocols/transport/RuvoTrans/PacketSplitter.h"

#include "comm/protocols/transport/RuvoTrans/CSegment.h"
#include "comm/protocols/transport/RuvoTrans/CStandard.h"
#include "comm/protocols/transport/RuvoTrans/CStartSegment.h"
#include "comm/protocols/transport/RuvoTrans/CStopSegment.h"

namespace norvane {
namespace protocols {

std::vector<CPackage*> PacketSplitter::split(const uint8_t* bytes, int len, uint8_t taskId,
                                             interfaces::IHardwareAddr* addr)
{
    std::vector<CPackage*> packets;
    if (bytes == nullptr || len < 1) {
        return packets;
    }
    if (len <= PROTOCOL_V1_0_MAX_DATA_LENGTH_STANDARD) {
        packets.push_back(new CStandard(taskId, CONTROLFLAG_ERROR_V1_0_NONE, bytes, static_cast<uint8_t>(len), addr));
        return packets;
    }
    // Taken over the uncut message, so it covers the message bytes alone and no segment ids.
    uint16_t crc = common::crc::CCrc16Calculator().calculate(bytes, static_cast<uint32_t>(len));
    // Rounds up: 600 bytes give (600 + 250) / 251 = 3 data segments, so five packets with start
    // and stop.
    uint32_t segments = static_cast<uint32_t>((len + PROTOCOL_V1_0_MAX_DATA_LENGTH_SEGMENT - 1) /
                                              PROTOCOL_V1_0_MAX_DATA_LENGTH_SEGMENT);
    packets.push_back(new CStartSegment(taskId, CONTROLFLAG_ERROR_V1_0_NONE, addr, segments));
    for (uint32_t i = 0; i < segments; ++i) {
        int offset = static_cast<int>(i) * PROTOCOL_V1_0_MAX_DATA_LENGTH_SEGMENT;
        // The last segment takes the rest: 600 bytes give offsets 0, 251 and 502 with counts 251,
        // 251 and 98. No count exceeds 251, so the cast to uint8_t loses nothing.
        int count =
            len - offset < PROTOCOL_V1_0_MAX_DATA_LENGTH_SEGMENT ? len - offset : PROTOCOL_V1_0_MAX_DATA_LENGTH_SEGMENT;
        packets.push_back(new CSegment(SEG_TYPE_STANDARD, taskId, CONTROLFLAG_ERROR_V1_0_NONE, bytes + offset,
                                       static_cast<uint8_t>(count), addr, i));
    }
    packets.push_back(new CStopSegment(crc, taskId, CONTROLFLAG_ERROR_V1_0_NONE, addr));
    return packets;
}

} // namespace protocols
} // namespace norvane
