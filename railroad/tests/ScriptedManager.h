#ifndef NORVANE_RAILROAD_TESTS_SCRIPTEDMANAGER_H
#define NORVANE_RAILROAD_TESTS_SCRIPTEDMANAGER_H

#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "hardware/CManager.h"
#include "railroad/manager/RailroadManagerDefinitions.h"
#include "railroad/tests/CommunicationParts.h"

namespace norvane {
namespace railroadcontrol {
namespace testmanagers {

// The address of a manager of the test's board.
inline Address managerAt(uint8_t type)
{
    return addressOn(testsupport::BOARD, type);
}

// A manager of the test on the manager base: hands every received message to
// `onMessage`, gives `onTurn` every turn, and turns until `finished` holds
// and its outbox is empty. Failures are gathered in `failures`.
class ScriptedManager : public CManager {
public:
    explicit ScriptedManager(manager_type_t type)
        : CManager(hardware::Serial(testsupport::BOARD), static_cast<uint8_t>(type),
                   RailroadManagerDefinitions::manager_names.at(type), false)
    {
    }

    int interpreter() override
    {
        onMessage(*rxMsg_);
        return 0;
    }

    int task() override
    {
        if (onTurn) {
            onTurn();
        }
        usleep(100);
        return 0;
    }

    void subscribe() override {}
    void unsubscribe() override {}

    std::string runUntil(const std::function<bool()>& finished)
    {
        while (!finished() || interoffice_.numOutMessages() != 0) {
            loopTurn_();
        }
        return failures;
    }

    // As above, but gives up after `limit` of wall time with a failure line,
    // so that a test in the test's own process cannot hang.
    std::string runUntil(const std::function<bool()>& finished, std::chrono::milliseconds limit)
    {
        const std::chrono::steady_clock::time_point end = std::chrono::steady_clock::now() + limit;
        while (!finished() || interoffice_.numOutMessages() != 0) {
            if (std::chrono::steady_clock::now() >= end) {
                fail("not finished within " + std::to_string(limit.count()) + " ms");
                break;
            }
            loopTurn_();
        }
        return failures;
    }

    void send(manager_type_t receiver, CCommand command)
    {
        if (interoffice_.send(address_, managerAt(receiver), &command) != 0) {
            fail("could not send to " + std::to_string(receiver));
        }
    }

    bool outboxEmpty() const { return interoffice_.numOutMessages() == 0; }

    // Records a failure; the first few are enough to tell what went wrong.
    void fail(const std::string& what)
    {
        if (failures.size() < 2000) {
            failures += what + "\n";
        }
    }

    // Checks a received message against the one its sender built.
    void expectMessage(const IMessage& received, manager_type_t sender, CCommand sent)
    {
        std::string found = differences(received, managerAt(sender), address_, sent);
        if (!found.empty()) {
            fail(found);
        }
    }

    std::function<void(const IMessage&)> onMessage;
    std::function<void()> onTurn;
    std::string failures;
};

// The messages one manager expects from another, in their order.
class Expected {
public:
    Expected(manager_type_t sender, std::vector<CCommand> commands) : sender(sender), commands__(std::move(commands))
    {
    }

    // Checks the next message from this sender; false for one from another.
    bool take(ScriptedManager& manager, const IMessage& message)
    {
        if (message.sender().type() != sender) {
            return false;
        }
        if (next__ >= commands__.size()) {
            manager.fail("more messages than expected from " + std::to_string(sender));
        } else {
            manager.expectMessage(message, sender, commands__[next__++]);
        }
        return true;
    }

    bool complete() const { return next__ == commands__.size(); }

    const manager_type_t sender;

private:
    std::vector<CCommand> commands__;
    size_t next__ = 0;
};

} // namespace testmanagers
} // namespace railroadcontrol
} // namespace norvane

#endif
