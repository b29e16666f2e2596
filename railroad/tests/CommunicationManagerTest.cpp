// The communication manager within the test's process, turn by turn: where
// each message goes, what it logs, and the order of messages that had to wait.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "comm/postbox/CInbox.h"
#include "comm/postbox/COutbox.h"
#include "railroad/tests/CommunicationParts.h"
#include "railroad/tests/ManagerBoard.h"
#include "testsupport/CapturedOutput.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testmanagers;
using norvane::testsupport::BOARD;
using norvane::testsupport::capturedOutput;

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

} // namespace
