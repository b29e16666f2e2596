/*
 * Tells the packet type of an unparsed block by masking its control byte; no CRC is checked.
 */
#include "comm/protocols/transport/RuvoTrans/CRuvoRaw.h"

namespace norvane {
namespace protocols {

namespace {
const int CONTROL_BYTE = 1;
const int PACKET_TYPE_MASK = 0x07;
} // namespace

CRuvoRaw::CRuvoRaw() : CRawMessage() {}

CRuvoRaw::~CRuvoRaw() {}

int CRuvoRaw::type() const
{
    if (raw_ == nullptr || len_ <= CONTROL_BYTE) {
        return -1;
    }
    // A control byte of 0x0B gives 3.
    return static_cast<unsigned char>(raw_[CONTROL_BYTE]) & PACKET_TYPE_MASK;
}

} // namespace protocols
} // namespace norvane
