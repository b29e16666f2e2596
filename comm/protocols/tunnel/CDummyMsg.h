#ifndef NORVANE_COMM_PROTOCOLS_TUNNEL_CDUMMYMSG_H
#define NORVANE_COMM_PROTOCOLS_TUNNEL_CDUMMYMSG_H

#include "comm/protocols/transport/CTransportMsg.h"

namespace norvane {
namespace protocols {

// A transport message without framing; whatever arrives is read as an
// ASCII service message.
class CDummyMsg : public CTransportMsg {
public:
    CDummyMsg();
    // Releases neither the message nor the address.
    virtual ~CDummyMsg();

    int deserialize(char* buf, int len) override;
};

} // namespace protocols
} // namespace norvane

#endif
