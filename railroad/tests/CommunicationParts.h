#ifndef NORVANE_RAILROAD_TESTS_COMMUNICATIONPARTS_H
#define NORVANE_RAILROAD_TESTS_COMMUNICATIONPARTS_H

#include <json/json.h>

#include <cstdint>
#include <string>

#include "comm/Serial.h"
#include "comm/address/Address.h"
#include "comm/commands/CCommand.h"
#include "comm/message/CManagerMessage.h"
#include "railroad/manager/CommunicationManager.h"
#include "testsupport/TestManagers.h"

namespace norvane {
namespace railroadcontrol {
namespace testmanagers {

// The communication manager, one loop turn at a time. Where it would wait
// for its inbox it only counts the wait, so that a turn always returns.
class TurnedCommunicationManager : public CommunicationManager {
public:
    explicit TurnedCommunicationManager(hardware::Brain* brain) : CommunicationManager(brain) {}
    void turn() { loopTurn_(); }

    int waits = 0;

protected:
    void awaitMessage_() override { ++waits; }
};

inline Address addressOn(const char* serial, uint8_t type)
{
    return Address(hardware::Serial(serial), type);
}

// A command whose text tells it from every other one of the test: a SET of
// object `id` with text beyond ASCII.
inline CCommand numbered(command_subject_t subject, int id)
{
    CCommand command(CMD_TYPE_SET, subject, parameter::CONTAINER_TYPE_SINGLE);
    (*command.content())["id"] = id;
    (*command.content())["type"] = subject;
    (*command.content())["parameter"]["name"]["value"] = "Weiche \xc3\xbc " + std::to_string(id);
    return command;
}

// What differs between a received message and the one its sender built:
// receiver, sender and content text must all be the same; "" when they are.
inline std::string differences(const IMessage& received, const Address& sender, const Address& receiver,
                               CCommand& sent)
{
    CManagerMessage expected(sender, receiver, &sent);
    std::string found;
    if (!(received.receiver() == expected.receiver())) {
        found += "receiver " + received.receiver().serialize() + " ";
    }
    if (!(received.sender() == expected.sender())) {
        found += "sender " + received.sender().serialize() + " ";
    }
    if (std::string(received.data()) != expected.data()) {
        found += "content " + std::string(received.data()) + " instead of " + expected.data();
    }
    return found;
}

} // namespace testmanagers
} // namespace railroadcontrol
} // namespace norvane

#endif
