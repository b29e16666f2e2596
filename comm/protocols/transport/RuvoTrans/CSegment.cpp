/*
 * Builds and reads segment packets, whose data can begin with a four-byte segment id. One
 * constructor puts an id in front of the message bytes; the other stores its data as given,
 * without adding an id. Writing goes through the base packet's size() and writePacket_(), while
 * getData() hands out the bytes behind the id.
 */
#include "comm/protocols/transport/RuvoTrans/CSegment.h"

#include <cstring>
#include <vector>

#include "tools/CLogger.h"

namespace norvane {
namespace protocols {

using tools::LOG_LEVEL_BASIC;

namespace {

// Writes the id high byte first, so 258 becomes 00 00 01 02; extractSegmentId() reverses this.
// Null data leaves just the id.
std::vector<uint8_t> withSegmentId(uint32_t segId, const uint8_t* data, uint8_t len)
{
    std::vector<uint8_t> bytes(PROTOCOL_V1_0_SEGMENT_ID_SIZE + (data != nullptr ? len : 0), 0);
    bytes[0] = static_cast<uint8_t>(segId >> 24);
    bytes[1] = static_cast<uint8_t>(segId >> 16);
    bytes[2] = static_cast<uint8_t>(segId >> 8);
    bytes[3] = static_cast<uint8_t>(segId);
    if (data != nullptr && len > 0) {
        memcpy(bytes.data() + PROTOCOL_V1_0_SEGMENT_ID_SIZE, data, len);
    }
    return bytes;
}

} // namespace

// The base starts without data, since the id must first be joined to the message bytes. The type
// is set afterwards because the base constructor zeroes that field.
CSegment::CSegment(seg_type_t segType, uint8_t taskId, controlflag_error_v1_0_t error, const uint8_t* data, uint8_t len,
                   interfaces::IHardwareAddr* address, uint32_t segId)
    : CPackage(taskId, CONTROLFLAG_TYPE_V1_0_SEGMENT, error, nullptr, 0, address), segmentId_(segId)
{
    controlflags_.typsteuerung = segType;
    // At most 251 message bytes fit beside the id.
    uint8_t count = len > PROTOCOL_V1_0_MAX_DATA_LENGTH_SEGMENT ? PROTOCOL_V1_0_MAX_DATA_LENGTH_SEGMENT : len;
    std::vector<uint8_t> bytes = withSegmentId(segId, data, count);
    setData_(bytes.data(), static_cast<int>(bytes.size()));
}

CSegment::CSegment(seg_type_t segType, uint8_t taskId, controlflag_error_v1_0_t error, const uint8_t* data, uint8_t len,
                   interfaces::IHardwareAddr* address)
    : CPackage(taskId, CONTROLFLAG_TYPE_V1_0_SEGMENT, error, data, len, address), segmentId_(0)
{
    controlflags_.typsteuerung = segType;
}

CSegment::~CSegment() {}

int CSegment::size()
{
    return CPackage::size();
}

int CSegment::serialize(char* buf, int len)
{
    if (buf == nullptr || len != size()) {
        tools::CLogger::getInstance()->error("CSegment::serializeData(): Wrong buffersize!", LOG_LEVEL_BASIC, __FILE__,
                                             __LINE__, __FUNCTION__);
        return -1;
    }
    writePacket_(buf);
    return 0;
}

uint8_t CSegment::segmentType() const
{
    return typeCtrl();
}

// Reads the id from the packet's bytes, not from segmentId_, which the constructor without an id
// sets to 0.
uint32_t CSegment::segmentId() const
{
    return extractSegmentId(
        data_, data_ != nullptr && dataLength_ >= PROTOCOL_V1_0_SEGMENT_ID_SIZE ? PROTOCOL_V1_0_SEGMENT_ID_SIZE : 0);
}

// 0xFFFFFFFF means no id could be read: the buffer is null or its length is not exactly that of an
// id.
uint32_t CSegment::extractSegmentId(const uint8_t* buf, int len)
{
    if (buf == nullptr || len != PROTOCOL_V1_0_SEGMENT_ID_SIZE) {
        return 0xFFFFFFFF;
    }
    return (static_cast<uint32_t>(buf[0]) << 24) | (static_cast<uint32_t>(buf[1]) << 16) |
           (static_cast<uint32_t>(buf[2]) << 8) | buf[3];
}

// len counts message bytes only: 14 stored bytes need a len of exactly 10.
int CSegment::getData(char* buf, int len)
{
    if (data_ == nullptr || dataLength_ == 0) {
        tools::CLogger::getInstance()->error("CSegment::getData(): no data available", LOG_LEVEL_BASIC, __FILE__,
                                             __LINE__, __FUNCTION__);
        return -1;
    }
    if (buf == nullptr || len < 0 || dataLength_ != len + PROTOCOL_V1_0_SEGMENT_ID_SIZE) {
        tools::CLogger::getInstance()->error("CSegment::getData(): wrong buffersize", LOG_LEVEL_BASIC, __FILE__,
                                             __LINE__, __FUNCTION__);
        return -1;
    }
    if (len > 0) {
        memcpy(buf, data_ + PROTOCOL_V1_0_SEGMENT_ID_SIZE, static_cast<size_t>(len));
    }
    return 0;
}

} // namespace protocols
} // namespace norvane
