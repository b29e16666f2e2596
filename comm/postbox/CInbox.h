#ifndef NORVANE_COMM_POSTBOX_CINBOX_H
#define NORVANE_COMM_POSTBOX_CINBOX_H

#include "comm/message/IMessage.h"
#include "comm/postbox/CPostbox.h"

namespace norvane {
namespace railroadcontrol {

// A manager's own queue, which it creates and reads.
class CInbox : public CPostbox {
public:
    static constexpr int BUFFER_SIZE = 100000;

    explicit CInbox(const char* name);
    virtual ~CInbox();

    // The oldest waiting message, or null when none waits; never blocks. The
    // caller owns the message. A text that is no message gives a message with
    // default addresses and empty content.
    IMessage* receive();

private:
    char* buf__;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
