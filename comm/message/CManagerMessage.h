#ifndef NORVANE_COMM_MESSAGE_CMANAGERMESSAGE_H
#define NORVANE_COMM_MESSAGE_CMANAGERMESSAGE_H

#include "comm/message/CMessage.h"

namespace norvane {
namespace railroadcontrol {

// A message between managers, as the postboxes send it.
class CManagerMessage : public CMessage {
public:
    CManagerMessage(const Address& sender, const Address& receiver, ICommand* command);
    virtual ~CManagerMessage();
};

} // namespace railroadcontrol
} // namespace norvane

#endif
