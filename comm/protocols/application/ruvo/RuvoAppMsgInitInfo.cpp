#include "comm/protocols/application/ruvo/RuvoAppMsgInitInfo.h"

namespace norvane {
namespace protocols {

RuvoAppMsgInitInfo::RuvoAppMsgInitInfo()
{
    const uint8_t zeros[MIN_DATA_SIZE] = {};
    setContent(IT_INIT_INFO, BRICK, zeros, MIN_DATA_SIZE);
}

RuvoAppMsgInitInfo::RuvoAppMsgInitInfo(RuvoAppMsg* aMsg)
{
    // The data count decides, not the message size: an occupancy message has
    // a longer header and would leave the view short of its bytes.
    if (aMsg != nullptr && aMsg->getDataSize() >= MIN_DATA_SIZE) {
        setContent(IT_INIT_INFO, BRICK, aMsg->data(), aMsg->getDataSize());
    } else {
        setContent(IT_INIT_INFO, BRICK, nullptr, 0);
    }
}

RuvoAppMsgInitInfo::~RuvoAppMsgInitInfo() {}

int RuvoAppMsgInitInfo::byte__(int index) const
{
    return index < lengthUint8Data_ ? data_[index] : 0;
}

int RuvoAppMsgInitInfo::hwType() const
{
    return byte__(0);
}

int RuvoAppMsgInitInfo::hwSubtype() const
{
    return byte__(1);
}

int RuvoAppMsgInitInfo::resetCause() const
{
    return byte__(2);
}

int RuvoAppMsgInitInfo::hwRevision() const
{
    return byte__(8);
}

int RuvoAppMsgInitInfo::hwReserved() const
{
    return byte__(9);
}

int RuvoAppMsgInitInfo::firmwareVersion() const
{
    if (lengthUint8Data_ < MIN_DATA_SIZE) {
        return 0;
    }
    return (byte__(7) << 12) | (byte__(6) << 8) | (byte__(5) << 4) | byte__(4);
}

} // namespace protocols
} // namespace norvane
