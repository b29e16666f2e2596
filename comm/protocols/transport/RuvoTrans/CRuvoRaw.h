#ifndef NORVANE_COMM_PROTOCOLS_TRANSPORT_RUVOTRANS_CRUVORAW_H
#define NORVANE_COMM_PROTOCOLS_TRANSPORT_RUVOTRANS_CRUVORAW_H

#include "comm/protocols/raw/CRawMessage.h"

namespace norvane {
namespace protocols {

// A block read from the bus seen as a device packet before it is parsed.
class CRuvoRaw : public CRawMessage {
public:
    CRuvoRaw();
    virtual ~CRuvoRaw();

    // The packet type of the block (bits 0 to 2 of its control byte), or -1
    // when the block is too short to hold one.
    int type() const;
};

} // namespace protocols
} // namespace norvane

#endif
