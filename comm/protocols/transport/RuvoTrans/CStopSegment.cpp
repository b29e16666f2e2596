/*
 * Builds and reads the segment that ends a long message. Two checksums are in play: the CRC-16 of
 * the whole message, carried as data, and the packet's own CRC-16 over just those two data bytes.
 */
#include "comm/protocols/transport/RuvoTrans/CStopSegment.h"

#include <cstring>

namespace norvane {
namespace protocols {

namespace {
const int STOP_DATA_SIZE = 2;
}

// Uses the base constructor without a segment id and stores the data afterwards; 0x1234 goes in as
// 0x12, 0x34.
CStopSegment::CStopSegment(uint16_t crc16, uint8_t taskId, controlflag_error_v1_0_t error,
                           interfaces::IHardwareAddr* address)
    : CSegment(SEG_TYPE_STOP, taskId, error, nullptr, 0, address), crc__(crc16)
{
    const uint8_t bytes[STOP_DATA_SIZE] = {static_cast<uint8_t>(crc16 >> 8), static_cast<uint8_t>(crc16 & 0xFF)};
    setData_(bytes, STOP_DATA_SIZE);
}

CStopSegment::~CStopSegment() {}

int CStopSegment::size()
{
    return PROTOCOL_V1_0_HEADER_SIZE + STOP_DATA_SIZE + PROTOCOL_V1_0_DATA_CRC_SIZE;
}

int CStopSegment::serialize(char* buf, int len)
{
    if (buf == nullptr || len < size()) {
        return -1;
    }
    writePacket_(buf);
    return 0;
}

// Wants exactly four bytes. The fields are filled before the packet CRC is compared, so after a
// mismatch they hold the received values despite the -1.
int CStopSegment::deserialize(char* buf, int len)
{
    if (buf == nullptr || len != STOP_DATA_SIZE + PROTOCOL_V1_0_DATA_CRC_SIZE) {
        return -1;
    }
    const uint8_t* in = reinterpret_cast<const uint8_t*>(buf);
    crc__ = static_cast<uint16_t>((in[0] << 8) | in[1]);
    uint16_t packetCrc = static_cast<uint16_t>((in[2] << 8) | in[3]);
    setData_(in, STOP_DATA_SIZE);
    return crc16_.calculate(in, STOP_DATA_SIZE) == packetCrc ? 0 : -1;
}

uint16_t CStopSegment::crc() const
{
    return crc(*this);
}

// A message CRC can itself be 0, so a result of 0 does not prove that the data bytes are absent.
uint16_t CStopSegment::crc(const CPackage& packet)
{
    if (packet.data() == nullptr || packet.dataLength() < STOP_DATA_SIZE) {
        return 0;
    }
    return static_cast<uint16_t>((packet.data()[0] << 8) | packet.data()[1]);
}

} // namespace protocols
} // namespace norvane
