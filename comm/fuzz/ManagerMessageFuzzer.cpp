// Feeds the bytes of one queue message, as a manager's inbox receives them
// from another process, to the message, address and command readers, and
// writes what they read back out. Whatever the bytes are, the process goes
// on, and a message this system writes reads back to the same text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <json/json.h>

#include "comm/address/Address.h"
#include "comm/commands/CCommand.h"
#include "comm/message/CJsonText.h"
#include "comm/message/CManagerMessage.h"
#include "comm/message/CMessage.h"
#include "comm/postbox/COutbox.h"
#include "system/interfaces/msgqueue/CMessageQueue.h"
#include "testsupport/FuzzInput.h"

using namespace norvane::railroadcontrol;

namespace {

// Keeps results alive so the work is not optimised away.
volatile size_t sink;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "ManagerMessageFuzzer: %s\n", what);
    std::abort();
}

// The message as the next manager receives it when this one passes it on.
std::unique_ptr<CMessage> passedOn(const CMessage& message)
{
    std::unique_ptr<CMessage> received(new CMessage());
    received->deserialize(message.serialize().c_str());
    return received;
}

void useAddress(const Address& address)
{
    sink = sink + address.type() + address.serializedLength() + address.serial().isValid() +
           static_cast<size_t>(address.serial().itemNumber());
}

// The command a message carries and the same command sent on in a message
// of this manager's own.
void useCommand(const CMessage& message, bool mustArriveUnchanged)
{
    std::unique_ptr<ICommand> command(message.cmd());
    Json::Value written;
    command->ruvoize(written, RUVOIZE_FULL);
    sink = sink + command->type() + command->subject() + command->selector() + command->content()->size();

    CManagerMessage forwarded(message.receiver(), message.sender(), command.get());
    std::unique_ptr<ICommand> arrived(forwarded.cmd());
    Json::Value again;
    arrived->ruvoize(again, RUVOIZE_FULL);
    if (mustArriveUnchanged && again != written) {
        fail("a command sent on arrives as another command");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    norvane::testsupport::quietLogger();
    // The inbox takes at most one queue message's bytes and reads them as a
    // zero-terminated text.
    std::string text(reinterpret_cast<const char*>(data),
                     std::min(size, static_cast<size_t>(norvane::interfaces::my_message::MAX_LENGTH)));

    CMessage message;
    message.deserialize(text.c_str());
    useAddress(message.sender());
    useAddress(message.receiver());
    sink = sink + COutbox::summary(message, static_cast<size_t>(message.serializedLength())).size();
    useCommand(message, false);

    // Texts on the queues come from this system's JSON writer, which writes
    // each byte that is no UTF-8 as U+FFFD: raw bytes that no writer sends
    // may change on the first pass, never after it.
    std::unique_ptr<CMessage> sent = passedOn(message);
    if (passedOn(*sent)->serialize() != sent->serialize()) {
        fail("a message this system wrote reads back to another text");
    }
    useCommand(*sent, true);

    // A blank in front sends the text through the JSON library instead of
    // the reader of this system's own form: both must read the same.
    std::string blank = " " + text;
    CMessage throughLibrary;
    throughLibrary.deserialize(blank.c_str());
    if (throughLibrary.serialize() != message.serialize()) {
        fail("the message reader and the JSON library read the same text differently");
    }
    CMessage checked;
    CMessage checkedThroughLibrary;
    if (checked.deserializeInRange(text.c_str()) != checkedThroughLibrary.deserializeInRange(blank.c_str()) ||
        checked.serialize() != checkedThroughLibrary.serialize()) {
        fail("the message reader and the JSON library refuse differently");
    }

    // The same bytes as an address's and as a command's text on their own.
    Address address;
    address.deserialize(text.c_str());
    useAddress(address);
    Address addressThroughLibrary;
    addressThroughLibrary.deserialize(blank.c_str());
    if (!(addressThroughLibrary == address)) {
        fail("the address reader and the JSON library read the same text differently");
    }
    Json::Value root;
    if (CJsonText::parse(text.c_str(), root)) {
        CCommand command;
        sink = sink + command.deruvoize(root);
    }
    return 0;
}
