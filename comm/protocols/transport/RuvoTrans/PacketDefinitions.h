#ifndef NORVANE_COMM_PROTOCOLS_TRANSPORT_RUVOTRANS_PACKETDEFINITIONS_H
#define NORVANE_COMM_PROTOCOLS_TRANSPORT_RUVOTRANS_PACKETDEFINITIONS_H

#include <cstdint>

// Version 1 of the device packet protocol: a 6-byte header with a CRC-8,
// then up to 255 data bytes with a CRC-16, most significant byte first.
#define PROTOCOL_VERSION 1
#define PROTOCOL_V1_0_MAX_DATA_LENGTH_STANDARD 255
#define PROTOCOL_V1_0_MAX_DATA_LENGTH_SEGMENT 251
#define PROTOCOL_V1_0_HEADER_SIZE 6
#define PROTOCOL_V1_0_DATA_CRC_SIZE 2
#define PROTOCOL_V1_0_SEGMENT_ID_SIZE 4

namespace norvane {
namespace protocols {

enum controlflag_type_v1_0_t : uint8_t {
    CONTROLFLAG_TYPE_V1_0_STANDARD = 0,
    CONTROLFLAG_TYPE_V1_0_SEGMENT = 1,
    CONTROLFLAG_TYPE_V1_0_ACKNOWLEDGE = 2,
    CONTROLFLAG_TYPE_V1_0_RESERVED2 = 3,
    CONTROLFLAG_TYPE_V1_0_RESERVED3 = 4,
    CONTROLFLAG_TYPE_V1_0_RESERVED4 = 5,
    CONTROLFLAG_TYPE_V1_0_RESERVED5 = 6,
    CONTROLFLAG_TYPE_V1_0_RESERVED6 = 7
};

// The type control of segments.
enum seg_type_t : uint8_t { SEG_TYPE_STANDARD = 0, SEG_TYPE_START = 1, SEG_TYPE_STOP = 2 };

enum controlflag_error_v1_0_t : uint8_t {
    CONTROLFLAG_ERROR_V1_0_NONE = 0,
    CONTROLFLAG_ERROR_V1_0_COMMUNICATION = 1,
    CONTROLFLAG_ERROR_V1_0_ANY = 2,
    CONTROLFLAG_ERROR_V1_0_RESERVED = 3
};

// The control byte, from its least significant bit: packet type (3 bits),
// type control (3 bits), error (2 bits). Converted explicitly so the wire
// form does not depend on how the compiler lays out bit fields.
struct controlflags_v1_0_t {
    controlflag_type_v1_0_t pakettyp;
    uint8_t typsteuerung;
    controlflag_error_v1_0_t fehler;

    uint8_t toByte() const
    {
        return static_cast<uint8_t>((pakettyp & 0x07) | ((typsteuerung & 0x07) << 3) | ((fehler & 0x03) << 6));
    }

    static controlflags_v1_0_t fromByte(uint8_t b)
    {
        controlflags_v1_0_t flags;
        flags.pakettyp = static_cast<controlflag_type_v1_0_t>(b & 0x07);
        flags.typsteuerung = static_cast<uint8_t>((b >> 3) & 0x07);
        flags.fehler = static_cast<controlflag_error_v1_0_t>((b >> 6) & 0x03);
        return flags;
    }
};

} // namespace protocols
} // namespace norvane

#endif
