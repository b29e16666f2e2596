#ifndef NORVANE_COMM_PROTOCOLS_TRANSPORT_RUVOTRANS_PACKETSPLITTER_H
#define NORVANE_COMM_PROTOCOLS_TRANSPORT_RUVOTRANS_PACKETSPLITTER_H

#include <cstdint>
#include <vector>

#include "comm/protocols/transport/RuvoTrans/CPackage.h"

namespace norvane {
namespace protocols {

// Cuts a serialized transport message into packets: one standard packet up
// to 255 bytes, otherwise a start segment, data segments of 251 bytes and a
// stop segment with the CRC-16 of the whole message.
class PacketSplitter {
public:
    // New packets owned by the caller, in sending order; empty for `len` < 1.
    static std::vector<CPackage*> split(const uint8_t* bytes, int len, uint8_t taskId, interfaces::IHardwareAddr* addr);
};

} // namespace protocols
} // namespace norvane

#endif
