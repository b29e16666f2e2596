/*
 * Converts device status messages between their wire bytes and fields. On the wire come the
 * information type, the component assembly, a two-byte time stamp for occupancy states only, and
 * then the data up to the end of the message. The type alone fixes the header length, so each
 * change of iType_ is followed by setTimeStampPresentAndOffsetData__() before the offset is used.
 * The object owns its data block, which setData_() replaces and the destructor frees.
 */
#include "comm/protocols/application/ruvo/RuvoAppMsg.h"

#include <cstring>

#include "tools/CLogger.h"
#include "tools/OwnedBytes.h"

namespace norvane {
namespace protocols {

using tools::LOG_LEVEL_BASIC;

namespace {
const int OFFSET_WITHOUT_TIME_STAMP = 2;
const int OFFSET_WITH_TIME_STAMP = 4;
} // namespace

RuvoAppMsg::RuvoAppMsg()
    : CApplicationMsg(APP_PROT_TYPE_RUVO),
      iType_(IT_UNKNOWN),
      componentAssembly_(CA_UNKNOWN),
      timeStamp_(-1),
      data_(nullptr),
      lengthUint8Data_(0),
      timeStampPresent__(false),
      offsetData__(OFFSET_WITHOUT_TIME_STAMP)
{
}

// Delegating first gives data_ and its length defined empty values, which the assignment needs
// because it replaces an existing block.
RuvoAppMsg::RuvoAppMsg(const RuvoAppMsg& other) : RuvoAppMsg()
{
    *this = other;
}

RuvoAppMsg::~RuvoAppMsg()
{
    delete[] data_;
}

RuvoAppMsg& RuvoAppMsg::operator=(const RuvoAppMsg& other)
{
    // Without this check setData_() would get the object's own block as both source and target.
    if (this == &other) {
        return *this;
    }
    iType_ = other.iType_;
    componentAssembly_ = other.componentAssembly_;
    timeStamp_ = other.timeStamp_;
    setTimeStampPresentAndOffsetData__();
    setData_(other.data_, other.lengthUint8Data_);
    return *this;
}

void RuvoAppMsg::setData_(const uint8_t* data, int len)
{
    tools::OwnedBytes::replace(data_, lengthUint8Data_, data, len);
}

void RuvoAppMsg::setTimeStampPresentAndOffsetData__()
{
    timeStampPresent__ = (iType_ == IT_OCC_STATE);
    offsetData__ = timeStampPresent__ ? OFFSET_WITH_TIME_STAMP : OFFSET_WITHOUT_TIME_STAMP;
}

void RuvoAppMsg::clear__()
{
    iType_ = IT_UNKNOWN;
    componentAssembly_ = CA_UNKNOWN;
    timeStamp_ = -1;
    setTimeStampPresentAndOffsetData__();
    setData_(nullptr, 0);
}

int RuvoAppMsg::deserialize(char* buf, int len)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(buf);
    if (bytes == nullptr || len < OFFSET_WITHOUT_TIME_STAMP) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "device status message too short: %d bytes", len);
        clear__();
        return -1;
    }
    iType_ = static_cast<information_type_t>(bytes[0]);
    componentAssembly_ = static_cast<component_assembly_t>(bytes[1]);
    setTimeStampPresentAndOffsetData__();
    // This second check has to wait for the type. The three bytes 1, 0, 0x12 pass the first one,
    // but an occupancy state needs four.
    if (len < offsetData__) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
               "device status message without its time stamp: %d bytes", len);
        clear__();
        return -1;
    }
    // The high byte comes first: 0x12, 0x34 gives 0x1234, which is 4660.
    timeStamp_ = timeStampPresent__ ? ((bytes[2] << 8) | bytes[3]) : -1;
    setData_(bytes + offsetData__, len - offsetData__);
    return 0;
}

int RuvoAppMsg::serialize(char* buf, int len)
{
    // The length must match size() exactly; a larger buffer is refused too.
    if (buf == nullptr || len != size()) {
        return -1;
    }
    buf[0] = static_cast<char>(iType_);
    buf[1] = static_cast<char>(componentAssembly_);
    if (timeStampPresent__) {
        buf[2] = static_cast<char>((timeStamp_ >> 8) & 0xFF);
        buf[3] = static_cast<char>(timeStamp_ & 0xFF);
    }
    // Without data, data_ may be null, which memcpy must not be given even for zero bytes.
    if (lengthUint8Data_ > 0) {
        memcpy(buf + offsetData__, data_, static_cast<size_t>(lengthUint8Data_));
    }
    return 0;
}

long RuvoAppMsg::size()
{
    return lengthUint8Data_ + offsetData__;
}

// A message with only a header deserializes successfully but counts as invalid here.
bool RuvoAppMsg::isValid()
{
    return lengthUint8Data_ > 0;
}

std::string RuvoAppMsg::print()
{
    std::string text = " " + std::to_string(componentAssembly_) + " " + std::to_string(iType_) + " ";
    if (timeStampPresent__) {
        text += std::to_string(timeStamp_) + " ";
    }
    for (int i = 0; i < lengthUint8Data_; ++i) {
        uint8_t b = data_[i];
        // Bytes above 0x5D, lower-case letters and braces among them, print as numbers, so 0x7B
        // becomes {123}.
        if (b >= 0x20 && b <= 0x5D) {
            text += static_cast<char>(b);
        } else {
            text += "{" + std::to_string(b) + "}";
        }
    }
    return text;
}

const char* RuvoAppMsg::c_str()
{
    // The member keeps the text alive after the return; the next call replaces it and can
    // invalidate the earlier pointer.
    printed__ = print();
    return printed__.c_str();
}

RuvoAppMsg::information_type_t RuvoAppMsg::informationType() const
{
    return iType_;
}

RuvoAppMsg::component_assembly_t RuvoAppMsg::componentAssembly() const
{
    return componentAssembly_;
}

int RuvoAppMsg::getTimeStamp() const
{
    return timeStamp_;
}

bool RuvoAppMsg::isTimeStampPresent() const
{
    return timeStampPresent__;
}

const uint8_t* RuvoAppMsg::data() const
{
    return data_;
}

int RuvoAppMsg::getDataSize() const
{
    return lengthUint8Data_;
}

int RuvoAppMsg::getOffsetDataSize() const
{
    return offsetData__;
}

void RuvoAppMsg::setContent(information_type_t type, component_assembly_t assembly, const uint8_t* data, int len,
                            int timeStamp)
{
    iType_ = type;
    componentAssembly_ = assembly;
    setTimeStampPresentAndOffsetData__();
    // Only the low 16 bits fit on the wire, so the default of -1 becomes 65535 for an occupancy
    // state.
    timeStamp_ = timeStampPresent__ ? (timeStamp & 0xFFFF) : -1;
    setData_(data, len);
}

} // namespace protocols
} // namespace norvane
