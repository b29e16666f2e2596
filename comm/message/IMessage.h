#ifndef NORVANE_COMM_MESSAGE_IMESSAGE_H
#define NORVANE_COMM_MESSAGE_IMESSAGE_H

#include "comm/address/Address.h"
#include "comm/commands/ICommand.h"
#include "comm/message/ISerializable.h"

// The level a message belongs to; only the manager level is used.
enum communication_level_t {
    COMMUNICATION_LEVEL_HARDWARE = 0,
    COMMUNICATION_LEVEL_MANAGER = 1,
    COMMUNICATION_LEVEL_HIERARCHY = 2
};

namespace norvane {
namespace railroadcontrol {

// A message between manager processes: sender, receiver and a command as content.
class IMessage : public objecttree::conversion::ISerializable {
public:
    virtual ~IMessage() {}
    // The content: the command's JSON text.
    virtual const char* data() const = 0;
    virtual Address sender() const = 0;
    virtual Address receiver() const = 0;
    // A new command read from the content; the caller owns it.
    virtual ICommand* cmd() const = 0;

protected:
    IMessage() {}
};

} // namespace railroadcontrol
} // namespace norvane

#endif
