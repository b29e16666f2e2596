// The communication manager within the test's process, turn by turn: where
// each message goes, what it logs, and the order of messages that had to wait.
#include <gtest/gtest.h>
#include <sys/msg.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "comm/commands/CCommandFactory.h"
#include "comm/postbox/CInbox.h"
#include "comm/postbox/COutbox.h"
#include "railroad/railroadobjects/TRailroadObjectFactory.h"
#include "railroad/tests/CommunicationParts.h"
#include "railroad/tests/ForkedCommunicationManager.h"
#include "railroad/tests/ManagerBoard.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/ContextSwitches.h"
#include "testsupport/InstantDelay.h"
#include "testsupport/ManualClock.h"
#include "tools/Configuration.h"
#include "system/interfaces/msgqueue/CMessageQueue.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testmanagers;
using norvane::testsupport::BOARD;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::InstantDelay;
using norvane::testsupport::InstalledClock;

namespace {

const char* const OTHER_BOARD = "RUVO0001ABCD0777";
const command_subject_t TURNOUT = 1;

// The texts of the log lines in `log`, without their prefixes.
std::vector<std::string> logTexts(const std::string& log)
{
    std::vector<std::string> texts;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        std::string line = log.substr(start, end == std::string::npos ? std::string::npos : end - start);
        size_t text = line.find("(): ");
        texts.push_back(text == std::string::npos ? line : line.substr(text + 4));
        start = end == std::string::npos ? log.size() : end + 1;
    }
    return texts;
}

// The text that follows "RECEIVER NOT FOUND" in the log, "" when that is not logged.
std::string notFoundName(const std::string& log)
{
    std::vector<std::string> texts = logTexts(log);
    for (size_t i = 0; i + 1 < texts.size(); ++i) {
        if (texts[i] == "RECEIVER NOT FOUND") {
            return texts[i + 1];
        }
    }
    return "";
}

class CommunicationManagerTest : public ::testing::Test {
protected:
    CommunicationManagerTest() : com(board.brain()), toCom("com") { toCom.connect(); }

    // Puts a message from the web manager into the queue "com".
    void post(const Address& receiver, CCommand command)
    {
        CManagerMessage message(addressOn(BOARD, MANAGER_TYPE_WEB), receiver, &command);
        ASSERT_EQ(toCom.send(&message), COutbox::SEND_RESULT_SENT);
    }

    void turns(int count)
    {
        for (int turn = 0; turn < count; ++turn) {
            com.turn();
        }
    }

    // The ids of the messages waiting in an inbox, oldest first; each must
    // have come from the web manager to `receiver` unchanged.
    std::vector<int> arrived(CInbox& inbox, const Address& receiver)
    {
        std::vector<int> ids;
        for (std::unique_ptr<IMessage> message(inbox.receive()); message != nullptr; message.reset(inbox.receive())) {
            std::unique_ptr<ICommand> command(message->cmd());
            int id = (*command->content())["id"].asInt();
            CCommand sent = numbered(TURNOUT, id);
            EXPECT_EQ(differences(*message, addressOn(BOARD, MANAGER_TYPE_WEB), receiver, sent), "") << id;
            ids.push_back(id);
        }
        return ids;
    }

    ManagerBoard board;
    TurnedCommunicationManager com;
    COutbox toCom;
};

TEST_F(CommunicationManagerTest, RoutesByManagerIdWhateverTheSerialAndDropsWhatHasNoOutbox)
{
    std::map<uint8_t, std::unique_ptr<CInbox>> inboxes;
    for (uint8_t destination : {MANAGER_TYPE_WEB, MANAGER_TYPE_BASE, MANAGER_TYPE_TRAIN, MANAGER_TYPE_DATABASE,
                                MANAGER_TYPE_PLAN}) {
        inboxes[destination].reset(new CInbox(RailroadManagerDefinitions::manager_names.at(destination)));
    }
    turns(2); // the outboxes connect

    // The name logged after "RECEIVER NOT FOUND"; "" for a message that is
    // delivered (to its manager's queue) or dropped without a word.
    struct Case {
        uint8_t type;
        const char* serial;
        const char* notFound;
    } const cases[] = {
        {MANAGER_TYPE_WEB, BOARD, ""},           {MANAGER_TYPE_WEB, OTHER_BOARD, ""},
        {MANAGER_TYPE_BASE, BOARD, ""},          {MANAGER_TYPE_BASE, OTHER_BOARD, ""},
        {MANAGER_TYPE_BRAIN, BOARD, "brain"},    {MANAGER_TYPE_COMMUNICATOR, BOARD, ""},
        {MANAGER_TYPE_COMMUNICATOR, OTHER_BOARD, "com"},
        {MANAGER_TYPE_TRAIN, BOARD, ""},         {MANAGER_TYPE_TRAIN, OTHER_BOARD, ""},
        {MANAGER_TYPE_SERVICE, BOARD, "service"}, {MANAGER_TYPE_DATABASE, BOARD, ""},
        {MANAGER_TYPE_DATABASE, OTHER_BOARD, ""}, {MANAGER_TYPE_I2CONSOLE, BOARD, "i2c"},
        {MANAGER_TYPE_PLAN, BOARD, ""},          {MANAGER_TYPE_PLAN, OTHER_BOARD, ""},
        {MANAGER_TYPE_UNKNOWN, OTHER_BOARD, "unknown"},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " on " + c.serial);
        Address receiver = addressOn(c.serial, c.type);
        post(receiver, numbered(TURNOUT, ++id));
        std::string log = capturedOutput([&] { turns(2); });

        EXPECT_EQ(notFoundName(log), c.notFound) << log;
        if (c.type == MANAGER_TYPE_COMMUNICATOR && std::string(c.serial) == BOARD) {
            EXPECT_EQ(log, "");
        }
        for (auto& inbox : inboxes) {
            std::vector<int> expected;
            if (inbox.first == c.type) {
                expected.push_back(id);
            }
            EXPECT_EQ(arrived(*inbox.second, receiver), expected) << inbox.second->name.get();
        }
    }
}

TEST_F(CommunicationManagerTest, MessagesWaitInOrderForAQueueToOpenWithoutHoldingUpOthers)
{
    CInbox web("web");
    post(addressOn(BOARD, MANAGER_TYPE_PLAN), numbered(TURNOUT, 1));
    post(addressOn(BOARD, MANAGER_TYPE_PLAN), numbered(TURNOUT, 2));
    post(addressOn(BOARD, MANAGER_TYPE_WEB), numbered(TURNOUT, 3));
    post(addressOn(BOARD, MANAGER_TYPE_PLAN), numbered(TURNOUT, 4));
    turns(10);
    EXPECT_EQ(arrived(web, addressOn(BOARD, MANAGER_TYPE_WEB)), std::vector<int>{3});

    // The plan manager comes up; once its outbox is connected and the first
    // waiting message has left, a new message for it still queues up behind
    // those that waited longer.
    CInbox plan("plan");
    turns(1);
    post(addressOn(BOARD, MANAGER_TYPE_PLAN), numbered(TURNOUT, 5));
    turns(10);
    EXPECT_EQ(arrived(plan, addressOn(BOARD, MANAGER_TYPE_PLAN)), (std::vector<int>{1, 2, 4, 5}));
}

// A manager's message to itself is its stop mark: it is passed back, and
// once its queue has gone with the manager, what still comes for it is told
// once as a warning of the stop. A queue gone without a mark is an error.
TEST_F(CommunicationManagerTest, AfterItsStopMarkAManagersGoneQueueIsAWarningOfTheStop)
{
    struct Case {
        uint8_t manager;
        bool marked;
    } const cases[] = {{MANAGER_TYPE_WEB, true}, {MANAGER_TYPE_PLAN, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marked ? "marked" : "not marked");
        const Address manager = addressOn(BOARD, c.manager);
        std::unique_ptr<CInbox> inbox(new CInbox(RailroadManagerDefinitions::manager_names.at(c.manager)));
        capturedOutput([&] { turns(2); });
        if (c.marked) {
            CCommand markCommand(CMD_TYPE_NDEF, 0, norvane::parameter::CONTAINER_TYPE_NDEF);
            CManagerMessage mark(manager, manager, &markCommand);
            ASSERT_EQ(toCom.send(&mark), COutbox::SEND_RESULT_SENT);
            capturedOutput([&] { turns(2); });
            std::unique_ptr<IMessage> back(inbox->receive());
            ASSERT_NE(back, nullptr);
            EXPECT_TRUE(back->sender() == manager);
        }
        inbox.reset();
        post(manager, numbered(TURNOUT, 1));
        post(manager, numbered(TURNOUT, 2));
        std::string log = capturedOutput([&] { turns(2); });
        EXPECT_EQ(log.find("<3>") == std::string::npos, c.marked) << log;
        EXPECT_EQ(log.find("refuses messages during the stop") != std::string::npos, c.marked) << log;
    }
}

TEST_F(CommunicationManagerTest, ATurnForwardsABurstUpToItsBoundAndPausesOnlyWhileMessagesWaitForAQueue)
{
    std::vector<long> pauses;
    InstantDelay delay([&](long microseconds) { pauses.push_back(microseconds); });
    CInbox web("web");
    turns(1); // the outboxes connect, nothing moves: the turn waits for "com"
    EXPECT_TRUE(pauses.empty());
    EXPECT_EQ(com.waits, 1);

    // 1200 messages in "com", every third one for the web manager: the first
    // turn forwards 1000 of them, the next the rest, without a pause or a
    // wait; the plan manager's wait for its queue.
    for (int id = 1; id <= 1200; ++id) {
        post(addressOn(BOARD, id % 3 == 0 ? MANAGER_TYPE_WEB : MANAGER_TYPE_PLAN), numbered(TURNOUT, id));
    }
    turns(1);
    std::vector<int> toWeb = arrived(web, addressOn(BOARD, MANAGER_TYPE_WEB));
    ASSERT_EQ(toWeb.size(), 333u);
    EXPECT_EQ(toWeb.front(), 3);
    EXPECT_EQ(toWeb.back(), 999);
    turns(1);
    toWeb = arrived(web, addressOn(BOARD, MANAGER_TYPE_WEB));
    ASSERT_EQ(toWeb.size(), 67u);
    EXPECT_EQ(toWeb.front(), 1002);
    EXPECT_EQ(toWeb.back(), 1200);
    EXPECT_TRUE(pauses.empty());
    EXPECT_EQ(com.waits, 1);
    // A turn that moves nothing while the plan manager's messages wait for
    // its queue pauses instead of waiting for "com", which might stay quiet.
    turns(3);
    EXPECT_EQ(pauses, (std::vector<long>{100, 100, 100}));
    EXPECT_EQ(com.waits, 1);

    // The plan manager's queue opens: its 800 waiting messages leave in one
    // turn, in the order they were sent; then nothing waits any more.
    CInbox plan("plan");
    pauses.clear();
    turns(1);
    EXPECT_TRUE(pauses.empty());
    std::vector<int> toPlan = arrived(plan, addressOn(BOARD, MANAGER_TYPE_PLAN));
    ASSERT_EQ(toPlan.size(), 800u);
    for (size_t i = 1; i < toPlan.size(); ++i) {
        ASSERT_LT(toPlan[i - 1], toPlan[i]);
    }
    EXPECT_EQ(toPlan.back(), 1199);
    turns(1);
    EXPECT_TRUE(pauses.empty());
    EXPECT_EQ(com.waits, 2);
}

// In its own process and loop: idle, it waits for its inbox without waking;
// a message that comes after the quiet goes on at once, and the stop signal
// ends the wait.
TEST(CommunicationManagerProcessTest, IdleItSleepsUntilAMessageComesAndTheStopSignalEndsItsWait)
{
    using Clock = std::chrono::steady_clock;
    ManagerBoard board;
    CInbox plan("plan");
    std::unique_ptr<norvane::testsupport::Child> com = startCommunicationManager(board.brain());
    ASSERT_TRUE(com->started());
    COutbox toCom("com");
    const Clock::time_point patience = Clock::now() + std::chrono::seconds(30);
    while (toCom.connect() != 0 && Clock::now() < patience) {
        usleep(1000);
    }
    ASSERT_EQ(toCom.connectionState(), COutbox::CONNECTED);
    usleep(50000); // it has made its outboxes and waits

    const long before = norvane::testsupport::voluntaryContextSwitches(com->pid());
    usleep(300000);
    // A pause of 100 µs per turn would have woken it a thousand times.
    EXPECT_LE(norvane::testsupport::voluntaryContextSwitches(com->pid()) - before, 5);

    CCommand command = numbered(TURNOUT, 7);
    CManagerMessage message(addressOn(BOARD, MANAGER_TYPE_WEB), addressOn(BOARD, MANAGER_TYPE_PLAN), &command);
    ASSERT_EQ(toCom.send(&message), COutbox::SEND_RESULT_SENT);
    std::unique_ptr<IMessage> arrived;
    while (arrived == nullptr && Clock::now() < patience) {
        arrived.reset(plan.receive());
        usleep(arrived == nullptr ? 1000 : 0);
    }
    ASSERT_NE(arrived, nullptr);
    EXPECT_EQ(differences(*arrived, addressOn(BOARD, MANAGER_TYPE_WEB), addressOn(BOARD, MANAGER_TYPE_PLAN), command),
              "");

    usleep(50000);
    const Clock::time_point stopped = Clock::now();
    com->stop();
    EXPECT_EQ(com->report(), "");
    EXPECT_LT(Clock::now() - stopped, std::chrono::seconds(1));
}

// The web manager's answer to a GET at start-up: one SET per object in full
// form, 10000 of them, to a plan manager that takes 20 per second. The
// waiting list fills up to its bound (10000 messages here), and the
// receiver keeps taking: nothing is lost, nothing comes out of order.
TEST(CommunicationManagerStartUpTest, AStartUpOfTenThousandObjectsToASlowReceiverLosesNothing)
{
    ManagerBoard board("postbox_waiting_max = 10000\n");
    InstalledClock clock(100, 0);
    InstantDelay delay;
    TurnedCommunicationManager com(board.brain());
    COutbox toCom("com");
    ASSERT_EQ(toCom.connect(), 0);
    CInbox plan("plan");
    int planQueue = msgget(norvane::interfaces::CMessageQueue::keyFor("plan"), 0);
    msqid_ds status;
    ASSERT_EQ(msgctl(planQueue, IPC_STAT, &status), 0);
    status.msg_qbytes = 20000;
    ASSERT_EQ(msgctl(planQueue, IPC_SET, &status), 0);

    const object_types_t kinds[] = {OBJECT_TYPE_TURNOUT, OBJECT_TYPE_SIGNAL, OBJECT_TYPE_ACCESSORY, OBJECT_TYPE_BLOCK};
    std::vector<std::unique_ptr<IWebObject>> objects;
    for (object_types_t kind : kinds) {
        objects.emplace_back(norvane::TRailroadObjectFactory<IWebObject*>::getInstance()->getObject(kind));
        norvane::parameter::IPar* name = objects.back()->getPar("name");
        if (name != nullptr) {
            name->getP("value")->set("Einfahrt Nord \xc3\xbc");
        }
    }
    const int OBJECTS = 10000;
    std::vector<int> ids;
    std::string log = capturedOutput([&] {
        for (int id = 1; id <= OBJECTS; ++id) {
            IWebObject* object = objects[static_cast<size_t>(id) % objects.size()].get();
            object->id()->getP("value")->set(id);
            std::unique_ptr<ICommand> set(CCommandFactory::getInstance(
                CMD_TYPE_SET, static_cast<command_subject_t>(kinds[static_cast<size_t>(id) % objects.size()]),
                norvane::parameter::CONTAINER_TYPE_SINGLE, object, RUVOIZE_FULL));
            CManagerMessage message(addressOn(BOARD, MANAGER_TYPE_WEB), addressOn(BOARD, MANAGER_TYPE_PLAN), set.get());
            ASSERT_EQ(toCom.send(&message), COutbox::SEND_RESULT_SENT);
            if (id % 100 == 0) {
                com.turn();
            }
        }
        for (int second = 0; second < 2 * OBJECTS / 20 && ids.size() < static_cast<size_t>(OBJECTS); ++second) {
            for (int taken = 0; taken < 20; ++taken) {
                std::unique_ptr<IMessage> message(plan.receive());
                if (message == nullptr) {
                    break;
                }
                std::unique_ptr<ICommand> command(message->cmd());
                ids.push_back((*command->content())["id"].asInt());
            }
            clock.advance(1, 0);
            com.turn();
        }
    });
    EXPECT_FALSE(norvane::testsupport::contains(log, "refused")) << log;
    ASSERT_EQ(ids.size(), static_cast<size_t>(OBJECTS));
    for (int i = 0; i < OBJECTS; ++i) {
        ASSERT_EQ(ids[static_cast<size_t>(i)], i + 1);
    }
}

// What waits for a receiver by default: the full forms of 20000 objects of
// the largest kind, their names as long as the database keeps them.
TEST(CommunicationManagerStartUpTest, TheDefaultByteBoundHoldsAStartUpOfTwentyThousandObjectsOfAnyKind)
{
    const long bound = norvane::tools::Configuration::getInstance()->getInteger(
        norvane::tools::Configuration::KEY_POSTBOX_WAITING_BYTES_MAX);
    int kinds = 0;
    for (int type = 0; type <= UINT8_MAX; ++type) {
        std::unique_ptr<IWebObject> object(
            norvane::TRailroadObjectFactory<IWebObject*>::getInstance()->getObject(static_cast<uint8_t>(type)));
        if (object == nullptr) {
            continue;
        }
        ++kinds;
        norvane::parameter::IPar* name = object->getPar("name");
        if (name != nullptr) {
            name->getP("value")->set(std::string(255, 'n').c_str());
        }
        std::unique_ptr<ICommand> set(CCommandFactory::getInstance(CMD_TYPE_SET, static_cast<command_subject_t>(type),
                                                                   norvane::parameter::CONTAINER_TYPE_SINGLE,
                                                                   object.get(), RUVOIZE_FULL));
        CManagerMessage message(addressOn(BOARD, MANAGER_TYPE_WEB), addressOn(BOARD, MANAGER_TYPE_PLAN), set.get());
        EXPECT_LE(20000 * static_cast<long>(std::string(message.data()).size()), bound) << "object type " << type;
    }
    EXPECT_GT(kinds, 10);
}

} // namespace
