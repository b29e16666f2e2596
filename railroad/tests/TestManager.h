#ifndef NORVANE_RAILROAD_TESTS_TESTMANAGER_H
#define NORVANE_RAILROAD_TESTS_TESTMANAGER_H

#include <json/json.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "comm/Serial.h"
#include "comm/commands/CCommand.h"
#include "comm/message/CManagerMessage.h"
#include "comm/postbox/CInbox.h"
#include "comm/postbox/COutbox.h"
#include "railroad/manager/RailroadManager.h"
#include "testsupport/ParsedJson.h"
#include "testsupport/TestManagers.h"

namespace norvane {
namespace railroadcontrol {
namespace testmanagers {

inline Address managerAddress(uint8_t type)
{
    return Address(hardware::Serial(testsupport::BOARD), type);
}

inline long idOf(IManagerObject* object)
{
    return object->id()->getP("value")->asInt();
}

// A manager on the template whose hooks record what reaches them and
// answer as the test says; it owns the objects of its store.
template <typename T>
class TestManager : public RailroadManager<T> {
public:
    typedef RailroadManager<T> Base;

    TestManager(manager_type_t type, hardware::Brain* brain) : Base(type, brain) {}

    ~TestManager() override
    {
        for (T object : this->objectstorage.objects->elements) {
            delete object;
        }
    }

    int task() override { return 0; }

    // One turn of the manager's loop: at most one message interpreted.
    void turn() { this->loopTurn_(); }

    int processNew_(T obj) override
    {
        calls.push_back("new " + std::to_string(idOf(obj)));
        return onNew ? onNew(obj) : 0;
    }

    int processUpdates_(T obj) override
    {
        calls.push_back("update " + std::to_string(idOf(obj)));
        return onUpdate ? onUpdate(obj) : 0;
    }

    int processAction_(const std::pair<int, std::vector<int>>& action) override
    {
        actions.push_back(action);
        return 0;
    }

    int processActionCmdContent_(const std::pair<int, Json::Value*>& action) override
    {
        actionContents.push_back(std::make_pair(action.first, *action.second));
        return 0;
    }

    using Base::checkTrainSetOnBlock_;
    using Base::isBossReady_;
    using Base::isDatabaseReady_;
    using Base::processUnprocessedObjects_;
    using Base::removeObject_;
    using Base::runSubtasks_;
    using Base::sendAction_;
    using Base::sendActionCmdContent_;
    using Base::sendNotificationToWeb_;
    using Base::sendNotificationToWebFormatted_;
    using Base::sendTo_;
    using Base::subtasks_;
    using Base::unprocessedObjects_;
    using Base::webNotifications_;

    std::function<int(T)> onNew;
    std::function<int(T)> onUpdate;
    // "new <id>" and "update <id>", in the order of the calls.
    std::vector<std::string> calls;
    std::vector<std::pair<int, std::vector<int>>> actions;
    std::vector<std::pair<int, Json::Value>> actionContents;
};

// The other managers around one manager under test: they write to its
// inbox and read what it sends through the queue "com".
class Peers {
public:
    explicit Peers(const char* managerQueue) : ownCom__(new CInbox("com")), com(*ownCom__), inbox(managerQueue) {}
    // The peers of a second manager under test in the same process: what
    // it sends is read through the queue "com" of `first`, as a process
    // opens that queue once.
    Peers(const char* managerQueue, Peers& first) : ownCom__(), com(first.com), inbox(managerQueue) {}

    // Writes a command from `sender` to the manager's inbox.
    void send(uint8_t sender, uint8_t receiver, ICommand* command)
    {
        if (inbox.connectionState() != COutbox::CONNECTED) {
            inbox.connect();
        }
        CManagerMessage message(managerAddress(sender), managerAddress(receiver), command);
        EXPECT_EQ(inbox.send(&message), COutbox::SEND_RESULT_SENT);
    }

    void send(uint8_t sender, uint8_t receiver, command_type_t type, int subject, container_type_t selector,
              const std::string& content = "null")
    {
        CCommand command(type, static_cast<command_subject_t>(subject), selector);
        *command.content() = testsupport::parsedJson(content);
        send(sender, receiver, &command);
    }

    // Everything sent so far, each as {"to": receiver, "from": sender,
    // "command": the command's JSON form}.
    std::vector<Json::Value> received()
    {
        std::vector<Json::Value> messages;
        for (;;) {
            std::unique_ptr<IMessage> message(com.receive());
            if (message == nullptr) {
                return messages;
            }
            Json::Value entry;
            entry["to"] = message->receiver().type();
            entry["from"] = message->sender().type();
            entry["command"] = testsupport::parsedJson(message->data());
            EXPECT_TRUE(message->receiver().serial() == hardware::Serial(testsupport::BOARD));
            messages.push_back(entry);
        }
    }

private:
    std::unique_ptr<CInbox> ownCom__;

public:
    CInbox& com;
    COutbox inbox;
};

} // namespace testmanagers
} // namespace railroadcontrol
} // namespace norvane

#endif
