#ifndef NORVANE_COMM_MESSAGE_CMESSAGE_H
#define NORVANE_COMM_MESSAGE_CMESSAGE_H

#include <string>

#include "comm/message/IMessage.h"
#include "comm/message/TValue.h"

namespace norvane {
namespace railroadcontrol {

// A message and its text on the queue: {"content":"...","receiver":"...","sender":"..."},
// whose three members are JSON texts themselves (the command and the two
// addresses), written compactly with a final line feed.
class CMessage : public IMessage {
public:
    // Default addresses and empty content; filled by `deserialize`.
    CMessage();
    // The content is the command's JSON; the command is not kept.
    CMessage(const Address& sender, const Address& receiver, communication_level_t level, ICommand* command);
    virtual ~CMessage();

    const char* data() const override;
    Address sender() const override;
    Address receiver() const override;
    ICommand* cmd() const override;
    communication_level_t level() const;

    std::string serialize() const override;
    // Text that is no message object leaves the message as it was, after a log line.
    void deserialize(const char* text) override;
    // As deserialize, for text from another process: an address whose manager
    // id is outside 0..255 refuses the whole message (false, after a log
    // line; the message stays as it was).
    bool deserializeInRange(const char* text);
    int serializedLength() const override;

private:
    bool read__(const char* text, bool refuseOutOfRange);

    Address sender__;
    Address receiver__;
    communication_level_t level__;
    objecttree::TValue<const char*> data__;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
