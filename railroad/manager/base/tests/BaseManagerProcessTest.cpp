// The base manager in a process of its own, with a forked
// communication manager and recording database, plan and web managers, all
// over real queues of this test only.
#include <gtest/gtest.h>
#include <sys/msg.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "comm/protocols/application/asciiservice/CAsciiServiceMsg.h"
#include "comm/protocols/application/ruvo/RuvoAppMsg.h"
#include "db/CDatabase.h"
#include "hardware/brain/Brain.h"
#include "railroad/manager/CManagerFactory.h"
#include "railroad/manager/base/tests/BaseManagerAccess.h"
#include "railroad/manager/base/tests/TrackPlug.h"
#include "railroad/railroadobjects/views/TrainView.h"
#include "railroad/tests/ForkedCommunicationManager.h"
#include "railroad/tests/ManagerBoard.h"
#include "railroad/tests/ScriptedManager.h"
#include "simulation/chain/CChainTrainBrick.h"
#include "simulation/chain/CSimulatedChain.h"
#include "system/interfaces/msgqueue/CMessageQueue.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/Child.h"
#include "testsupport/ManualClock.h"
#include "testsupport/TestDatabase.h"

namespace norvane {
namespace railroadcontrol {
namespace {

using interfaces::CMessageQueue;
using protocols::CAsciiServiceMsg;
using testmanagers::Expected;
using testmanagers::ManagerBoard;
using testmanagers::ScriptedManager;
using testsupport::Child;
using testsupport::PATIENCE_MS;

// The command with which the base manager asks a peer for all objects of one type.
CCommand getAll(int type)
{
    return CCommand(CMD_TYPE_GET, static_cast<command_subject_t>(type), parameter::CONTAINER_TYPE_ALL);
}

// The same command serves both ways: peers send it to the base manager, and the plan manager gets
// one from it.
CCommand ready()
{
    return CCommand(CMD_TYPE_READY, 0, parameter::CONTAINER_TYPE_NDEF);
}

// A peer that sends READY to the base manager at once, then answers each
// GET from it with FINISHED and checks that it gets `expected`; once it has
// them all, it sends `afterwards` to the base manager.
std::string peer(manager_type_t type, const std::vector<CCommand>& expected,
                 const std::vector<CCommand>& afterwards = {})
{
    ScriptedManager manager(type);
    Expected fromBase(MANAGER_TYPE_BASE, expected);
    manager.onMessage = [&](const IMessage& message) {
        // Whatever take() turns down counts as a failure of this peer, so an unexpected message is
        // reported along with the type of its sender.
        if (!fromBase.take(manager, message)) {
            manager.fail("message from " + std::to_string(message.sender().type()));
            return;
        }
        std::unique_ptr<ICommand> cmd(message.cmd());
        // FINISHED repeats subject and selector of the GET it answers. No object goes ahead of it,
        // so the base manager gets none of that type and the tests add their own.
        if (cmd->type() == CMD_TYPE_GET) {
            manager.send(MANAGER_TYPE_BASE, CCommand(CMD_TYPE_FINISHED, cmd->subject(), cmd->selector()));
        }
    };
    // Serves twice: it keeps `afterwards` from going out more than once, and it ends the run. With
    // nothing to send it still turns true in the first turn after the last expected message.
    bool sent = false;
    manager.onTurn = [&] {
        if (fromBase.complete() && !sent) {
            for (const CCommand& command : afterwards) {
                manager.send(MANAGER_TYPE_BASE, command);
            }
            sent = true;
        }
    };
    // The web manager is not waited for, so it sends no READY. This is why runUp() counts on two
    // messages in the queue and not three.
    if (type != MANAGER_TYPE_WEB) {
        manager.send(MANAGER_TYPE_BASE, ready());
    }
    return manager.runUntil([&] { return sent; });
}

// A peer beside the real database manager: it takes whatever comes, says
// READY to the base manager where that waits for it, answers the base
// manager's GETs with FINISHED, and ends once `last` came from the base manager.
std::string bystander(manager_type_t type, const std::function<bool(ICommand&)>& last)
{
    ScriptedManager manager(type);
    bool done = false;
    manager.onMessage = [&](const IMessage& message) {
        // The real database manager may write to this peer as well; its messages are taken off the
        // queue and passed over.
        if (message.sender().type() != MANAGER_TYPE_BASE) {
            return;
        }
        std::unique_ptr<ICommand> cmd(message.cmd());
        if (cmd->type() == CMD_TYPE_GET) {
            manager.send(MANAGER_TYPE_BASE, CCommand(CMD_TYPE_FINISHED, cmd->subject(), cmd->selector()));
        }
        // Once true it stays true, and `last` is not asked again for later messages.
        done = done || last(*cmd);
    };
    if (type != MANAGER_TYPE_WEB) {
        manager.send(MANAGER_TYPE_BASE, ready());
    }
    return manager.runUntil([&] { return done; });
}

// True once `count` messages wait in the queue, within the test's patience.
bool waiting(const char* queueName, msgqnum_t count)
{
    // Without a create flag msgget() only finds a queue that exists. If there is none it returns
    // -1, the loop is skipped and the answer is false at once.
    int queue = msgget(CMessageQueue::keyFor(queueName), 0);
    for (int waited = 0; queue != -1 && waited < PATIENCE_MS; ++waited) {
        // IPC_STAT only reads the number of messages; they stay in the queue for the manager.
        msqid_ds status;
        if (msgctl(queue, IPC_STAT, &status) != 0) {
            return false;
        }
        if (status.msg_qnum >= count) {
            return true;
        }
        // One millisecond for each round, so PATIENCE_MS rounds last at least that many
        // milliseconds.
        usleep(1000);
    }
    return false;
}

// The notification's id travels in the content under "type", whereas the subject only says that it
// is an information.
CCommand notification(notification_id_t id, const std::string& text)
{
    CCommand command(CMD_TYPE_NOTIFICATION, WEB_NOTIFICATION_TYPE_INFO, parameter::CONTAINER_TYPE_NDEF);
    (*command.content())["type"] = static_cast<int>(id);
    (*command.content())["value"] = text;
    return command;
}

// The first message each web peer gets from the base manager. It is built before the tests run, so
// every child process has it, and its text has to match to the letter.
const CCommand INITIALISED =
    notification(NOTIFICATION_ID_INFO_INITIALIZATION, "Hardware ist initiiert. Der Gleisplan wird initiiert...");

// The base manager fetches plugs and calibrations from the database manager, and nothing else in
// tests where this peer is used.
std::string database(const Child::Link&)
{
    return peer(MANAGER_TYPE_DATABASE, {getAll(OBJECT_TYPE_PLUG), getAll(OBJECT_TYPE_CALIBRATION)});
}

// The plan manager first hears that the base manager is ready, and is then asked for trains and
// accessories.
std::string plan(const Child::Link&)
{
    return peer(MANAGER_TYPE_PLAN, {ready(), getAll(OBJECT_TYPE_TRAIN), getAll(OBJECT_TYPE_ACCESSORY)});
}

// Turns the manager into its run state once the peers' READYs wait in its
// queue, so that they come while it is still bringing up the hardware;
// counts the turns it waits for its objects and for the plan manager.
std::string runUp(BaseManagerAccess& access, int& waitsForObjects, int& waitsForPlan)
{
    // Two messages are the READYs of the database and the plan manager. Waiting for them here
    // fixes the order, so that the number of turns in a wait state does not depend on how fast the
    // peers start.
    if (!waiting("base", 2)) {
        return "no READY from the peers";
    }
    for (int turns = 0; access.state() != BaseManager::BASE_MANAGER_STATE_RUN; ++turns) {
        // A bound for a manager that never gets there: the child then reports the failure instead
        // of turning without end.
        if (turns > 1000000) {
            return "not in the run state";
        }
        // The state is read before the turn, so each count is the number of turns begun in that
        // state. Tests that do not care pass one variable for both counters.
        waitsForObjects += access.state() == BaseManager::BASE_MANAGER_STATE_WAIT_FOR_OBJECTS ? 1 : 0;
        waitsForPlan += access.state() == BaseManager::BASE_MANAGER_STATE_WAIT_FOR_TRACKPLANMANAGER ? 1 : 0;
        access.turn();
    }
    // Sends on what the turns have left to send, so that the peers are not kept waiting when no
    // further turn follows.
    access.flush();
    return "";
}

// Starts the communication manager last, as the system does, and expects
// every manager to end with nothing gone wrong.
void expectAllEndWell(ManagerBoard& board, const std::vector<Child*>& managers)
{
    // Started when all other children exist already. The caller creates them before it comes here,
    // and they wait for their messages until then.
    std::unique_ptr<Child> com = testmanagers::startCommunicationManager(board.brain());
    ASSERT_TRUE(com->started());
    for (Child* manager : managers) {
        ASSERT_TRUE(manager->started());
    }
    // A child's report is the text its function returned, so an empty one means that it found
    // nothing wrong.
    for (Child* manager : managers) {
        EXPECT_EQ(manager->report(), "");
    }
    // Stopped only once all reports are in, as the managers still need it until they end.
    com->stop();
    EXPECT_EQ(com->report(), "");
}

// Plan and database manager are ready before the base manager asks. It must then pass its wait for
// the plan manager in a single turn instead of overlooking a READY that came early.
TEST(BaseManagerProcessTest, ReadyPeersLetTheManagerThroughEveryWaitInOneTurn)
{
    // The second argument describes the simulated chain: one base with one brick at port 1.
    ManagerBoard board("", R"({"bases": [{"bricks": [{"port": 1, "serial": "RB01000000000001"}]}]})");
    Child databasePeer(database);
    Child planPeer(plan);
    Child webPeer([](const Child::Link&) { return peer(MANAGER_TYPE_WEB, {INITIALISED}); });
    // The manager is built inside the child, so its whole life takes place in the process that
    // turns it.
    Child base([&](const Child::Link&) {
        BaseManager manager(board.brain());
        BaseManagerAccess access(manager);
        int waitsForObjects = 0;
        int waitsForPlan = 0;
        std::string failures = runUp(access, waitsForObjects, waitsForPlan);
        // The number of turns spent here depends on how fast the database peer answers, so only a
        // lower bound is tested. The plan manager's READY lies in the queue beforehand, which
        // allows an exact count.
        if (waitsForObjects < 1) {
            failures += "did not wait for its objects\n";
        }
        if (waitsForPlan != 1) {
            failures += "waited " + std::to_string(waitsForPlan) + " turns for the plan manager's READY\n";
        }
        return failures;
    });
    expectAllEndWell(board, {&base, &databasePeer, &planPeer, &webPeer});
}

// One turn in the run state has three things to do: handle the messages kept on a brick, handle
// the one just polled, and carry out a plug's next action. The log gives the order of the
// messages, the web peer checks the notice about the address.
TEST(BaseManagerProcessTest, InTheRunStateKeptMessagesComeFirstAndTheUserHearsTheAddressRead)
{
    ManagerBoard board("", R"({"bases": [{"bricks": [{"port": 1, "serial": "RB01000000000001"},
                                                     {"port": 2, "serial": "RB01000000000002"}]}]})");
    const CCommand addressNotice = notification(
        NOTIFICATION_ID_INFO_DIGITAL_ADDRESS_ACQUIRE_RESULT,
        "Die erkannte Digitaladresse ist: Erweiterte Adressierung: 1; Digitalprotokoll ist: DCC\n");
    Child databasePeer(database);
    Child planPeer(plan);
    Child webPeer([&](const Child::Link&) { return peer(MANAGER_TYPE_WEB, {INITIALISED, addressNotice}); });
    Child base([&](const Child::Link&) {
        hardware::Brain* brain = board.brain();
        BaseManager manager(brain);
        BaseManagerAccess access(manager);
        // The counts of the waits are of no interest here, so both go into one variable.
        int waits = 0;
        std::string failures = runUp(access, waits, waits);
        if (!failures.empty()) {
            return failures;
        }
        // Put straight into the list of kept messages, as if they had come in while the manager
        // was waiting for something else.
        brain->bricks->elements.at(0)->receivedMsgsForLaterUse.push_back(new CAsciiServiceMsg("kept first"));
        brain->bricks->elements.at(0)->receivedMsgsForLaterUse.push_back(new CAsciiServiceMsg("kept second"));
        CAsciiServiceMsg polled("polled");
        // Queued on the simulated brick at port 2, so that the manager gets it by polling. The log
        // numbers the bricks one higher than their ports: port 1 appears as brick 2, port 2 as
        // brick 3.
        board.chain().base(0).brick(2)->queueReply(polled);
        std::unique_ptr<trackplan::PlugView> plug = testplugs::trackPlug(501, 7);
        access.objects().add(plug.get());
        // The value 49153 read here is what the notice shows to the user as the extended address
        // 1.
        plug->putNextAction(testplugs::addressRead(501, 49153, 1));
        std::string log = testsupport::capturedOutput([&] { access.turn(); });
        access.flush();
        // The test owns the plug, and it is destroyed before the manager because it is declared
        // later. The store must have let go of it by then.
        access.objects().remove(plug.get());
        size_t first = log.find("brick 2, message: kept first");
        size_t second = log.find("brick 2, message: kept second");
        size_t next = log.find("brick 3, message: polled");
        // Covers lines that were not logged too. npos is larger than any position, so a second
        // line not found makes second > next true, unless the third was not found either, which
        // the last condition catches.
        if (first == std::string::npos || first > second || second > next || next == std::string::npos) {
            return "kept messages not handled first and in order:\n" + log;
        }
        return std::string();
    });
    expectAllEndWell(board, {&base, &databasePeer, &planPeer, &webPeer});
}

// A plug never seen before, put into a brick while running, goes as NEW
// through the base manager's own inbox on to the database manager.
TEST(BaseManagerProcessTest, AnUnknownPlugIsCreatedThroughTheDatabaseManager)
{
    ManagerBoard board("", R"({"bases": [{"bricks": [{"port": 1, "serial": "RB01000000000001"}]}]})");
    // This test needs a database peer of its own, as it has to take the NEW and look into it. It
    // answers the GETs like the others, but never sends the created plug back.
    Child databasePeer([](const Child::Link&) {
        ScriptedManager manager(MANAGER_TYPE_DATABASE);
        std::vector<std::string> created;
        manager.onMessage = [&](const IMessage& message) {
            std::unique_ptr<ICommand> cmd(message.cmd());
            if (cmd->type() == CMD_TYPE_GET) {
                manager.send(MANAGER_TYPE_BASE, CCommand(CMD_TYPE_FINISHED, cmd->subject(), cmd->selector()));
            } else if (cmd->type() == CMD_TYPE_NEW && cmd->subject() == OBJECT_TYPE_PLUG) {
                created.push_back((*cmd->content())["parameter"]["serialNumber"]["value"].asString());
            }
        };
        manager.send(MANAGER_TYPE_BASE, ready());
        std::string failures = manager.runUntil([&] { return !created.empty(); });
        // The whole list is compared, so a second request taken before the peer ended would fail
        // as well.
        if (created != std::vector<std::string>{"PL01000000000077"}) {
            failures += "plugs created: " + testing::PrintToString(created) + "\n";
        }
        return failures;
    });
    Child planPeer(plan);
    Child webPeer([](const Child::Link&) { return peer(MANAGER_TYPE_WEB, {INITIALISED}); });
    Child base([&](const Child::Link&) {
        hardware::Brain* brain = board.brain();
        BaseManager manager(brain);
        BaseManagerAccess access(manager);
        int waits = 0;
        std::string failures = runUp(access, waits, waits);
        board.chain().base(0).brick(1)->plugIn(0, "PL01000000000077");
        // The report, the NEW to itself and its way on to the database.
        testsupport::capturedOutput([&] {
            // The base manager cannot see when the database peer has its message, so it simply
            // turns often enough for all three steps.
            for (int turns = 0; turns < 2000; ++turns) {
                access.turn();
            }
        });
        access.flush();
        // The plug is registered on the brick from the report alone. It does not depend on the
        // database manager's answer, which never comes here.
        if (!brain->bricks->elements.at(0)->hasPnpSerial()) {
            failures += "the brick's plug is not registered\n";
        }
        return failures;
    });
    expectAllEndWell(board, {&base, &databasePeer, &planPeer, &webPeer});
}

// A plug never seen before goes as NEW through the real database manager,
// becomes a row of the database and comes back to the base manager as a
// plug object of its store.
TEST(BaseManagerProcessTest, AnUnknownPlugBecomesARowAndComesBackAsAPlugObject)
{
    // The variable hides the function database() in this test. The namespace of the same name can
    // still be used further down, as the lookup of a name before :: passes over variables.
    testsupport::TestDatabase database;
    ASSERT_EQ(database.create(), 0) << database.error();
    // The settings text leads the managers to the test's own database, created just above.
    ManagerBoard board("db_name = " + database.name() + "\ndb_socket = " + testsupport::TestDatabase::socket() +
                           "\ndb_user = " + testsupport::TestDatabase::user() +
                           "\ndb_password = " + testsupport::TestDatabase::password() + "\n",
                       R"({"bases": [{"bricks": [{"port": 1, "serial": "RB01000000000001"}]}]})");
    hardware::Brain* brain = board.brain();
    const char* const serial = "PL01000000000078";
    // The real manager, obtained from the factory as in the running system. run() is not expected
    // to return, so its report is not asked for below.
    Child databaseManager([brain](const Child::Link&) {
        CManagerFactory factory;
        std::unique_ptr<IManager> manager(factory.getInstance(MANAGER_TYPE_DATABASE, brain));
        manager->run();
        return std::string("the manager loop ended");
    });
    // The GET for the accessories is the last thing this peer has to answer; after it the peer may
    // end.
    Child planPeer([](const Child::Link&) {
        return bystander(MANAGER_TYPE_PLAN, [](ICommand& cmd) {
            return cmd.type() == CMD_TYPE_GET && cmd.subject() == OBJECT_TYPE_ACCESSORY;
        });
    });
    // Ends with the notice that the hardware is up, and ignores which other messages come before
    // it.
    Child webPeer([](const Child::Link&) {
        return bystander(MANAGER_TYPE_WEB, [](ICommand& cmd) {
            return cmd.type() == CMD_TYPE_NOTIFICATION &&
                   (*cmd.content())["type"].asInt() == NOTIFICATION_ID_INFO_INITIALIZATION;
        });
    });
    Child base([&](const Child::Link&) {
        BaseManager manager(brain);
        BaseManagerAccess access(manager);
        int waits = 0;
        std::string failures = runUp(access, waits, waits);
        if (!failures.empty()) {
            return failures;
        }
        board.chain().base(0).brick(1)->plugIn(0, serial);
        trackplan::PlugView* back = nullptr;
        testsupport::capturedOutput([&] {
            for (int turn = 0; turn < PATIENCE_MS && back == nullptr; ++turn) {
                access.turn();
                // Within the loop and not after it: the NEW has to leave the process while the
                // loop is still waiting for its answer.
                access.flush();
                // Searches the whole store in each round, since it is not known in advance which
                // id the plug will get. Objects of other types give a null pointer in the cast and
                // are skipped.
                for (IBaseObject* obj : access.objects().elements) {
                    trackplan::PlugView* plug = dynamic_cast<trackplan::PlugView*>(obj);
                    back = plug != nullptr && plug->serialNumber() == hardware::Serial(serial) ? plug : back;
                }
                usleep(1000);
            }
        });
        if (back == nullptr) {
            return std::string("the plug did not come back\n");
        }
        // A positive id shows that the object was given one on its way, and is not just the
        // request that was sent out.
        if (back->getID() <= 0) {
            failures += "the plug came back without an id\n";
        }
        return failures;
    });
    std::unique_ptr<Child> com = testmanagers::startCommunicationManager(brain);
    // One assertion for all children, so that no report is awaited from one that never started.
    ASSERT_TRUE(com->started() && databaseManager.started() && planPeer.started() && webPeer.started() &&
                base.started());
    // The base manager's child ends only when the plug is back in its store, so its report comes
    // first and the row can be looked for after it.
    EXPECT_EQ(base.report(), "");
    EXPECT_EQ(planPeer.report(), "");
    EXPECT_EQ(webPeer.report(), "");

    // A connection of the test's own, which looks at the table past the managers.
    database::CDatabase db;
    ASSERT_EQ(db.connect("localhost", testsupport::TestDatabase::user(), testsupport::TestDatabase::password(),
                         database.name()),
              0);
    ASSERT_EQ(db.getResult("SELECT serialNumber FROM plugs"), 0);
    std::vector<std::string> rows;
    // getNext() hands over each row, which is why it goes into a unique_ptr. A null pointer ends
    // the loop.
    while (database::CDataset* taken = db.result->getNext()) {
        std::unique_ptr<database::CDataset> row(taken);
        rows.push_back(row->find("serialNumber", parameter::FIND_CRITERIA_NAME)->asChar());
    }
    db.clearResult();
    // Exactly one row: the plug was created, and created once.
    EXPECT_EQ(rows, std::vector<std::string>{serial});
    com->stop();
}

// A plug's new state as the plan manager sends it to the base manager.
CCommand plugState(int plugId, int state)
{
    // A SET for a single object: id and type say which one, and only the parameter that changes is
    // in the content.
    CCommand command(CMD_TYPE_SET, static_cast<command_subject_t>(OBJECT_TYPE_PLUG), parameter::CONTAINER_TYPE_SINGLE);
    (*command.content())["id"] = plugId;
    (*command.content())["type"] = static_cast<int>(OBJECT_TYPE_PLUG);
    (*command.content())["parameter"]["state"]["value"] = state;
    return command;
}

// A plug put into a brick while the system runs, and the state the plan
// manager then sends it twice.
struct plug_state_case_t {
    trackplan::plug_type_t subtype;
    const char* subSubtype;
    const char* description;
    // The state the plug is stored with. In each case it differs from `state`, so that the first
    // SET is a change: 1 to 3, 2 to 1 and 0 to 5.
    int from;
    int state;
    // The brick's mode first, then the line of the new state.
    std::vector<std::string> expected;
};

// Sends the same state twice and wants its line on the brick once. The plug is put in while the
// plan manager's commands are already on their way, so the mode may be set before or after the
// state is known. In both orders the mode lines must come first and the line of the new state
// last.
void expectTheStateReachesTheBrickOnceInItsMode(const plug_state_case_t& c)
{
    ManagerBoard board("", R"({"bases": [{"bricks": [{"port": 1, "serial": "RB01000000000001"}]}]})");
    const int plugId = 601;
    Child databasePeer(database);
    Child planPeer([&](const Child::Link&) {
        // The two SETs go out as soon as the plan peer has had its last GET, without waiting for
        // the plug.
        return peer(MANAGER_TYPE_PLAN, {ready(), getAll(OBJECT_TYPE_TRAIN), getAll(OBJECT_TYPE_ACCESSORY)},
                    {plugState(plugId, c.state), plugState(plugId, c.state)});
    });
    Child webPeer([](const Child::Link&) { return peer(MANAGER_TYPE_WEB, {INITIALISED}); });
    Child base([&](const Child::Link&) {
        hardware::Brain* brain = board.brain();
        BaseManager manager(brain);
        BaseManagerAccess access(manager);
        int waits = 0;
        std::string failures = runUp(access, waits, waits);
        if (!failures.empty()) {
            return failures;
        }
        // The plug, put into the brick while the system runs.
        const char* const serial = "PL01000000000601";
        std::unique_ptr<trackplan::PlugView> plug(new trackplan::PlugView());
        plug->setParValue("id", plugId);
        plug->setParValue("subtype", c.subtype);
        plug->setSerialNumber(hardware::Serial(serial));
        plug->setParValue("itemShortDescription", c.description);
        // The subtype and the description are in place before this call, while the sub-subtype is
        // set after it.
        plug->initPlugType();
        plug->setParValue("subSubtype", c.subSubtype);
        plug->setParValue("channel", 0);
        plug->setParValue("state", c.from);
        // Settles the values set so far. The stored state then counts as the old one, against
        // which the plan manager's state is a change.
        plug->acceptChange();
        plug->deployChange();
        access.objects().add(plug.get());
        simulation::CChainBrick& device = *board.chain().base(0).brick(1);
        // A reference to the brick's living list, which grows with the turns. The loops below see
        // each new line without fetching the list again.
        const std::vector<std::string>& lines = device.commands();
        // Marks the end of the lines from bringing up the hardware, which are left out of the
        // comparison.
        const size_t before = lines.size();
        device.plugIn(0, serial);
        const std::string last = c.expected.back();
        testsupport::capturedOutput([&] {
            // Ends as soon as the line of the new state is there, or after PATIENCE_MS rounds, in
            // which case the comparison below reports what did arrive.
            for (int turn = 0; turn < PATIENCE_MS && std::count(lines.begin(), lines.end(), last) == 0; ++turn) {
                access.turn();
                usleep(1000);
            }
            // The same state a second time.
            for (int turn = 0; turn < 300; ++turn) {
                access.turn();
                usleep(1000);
            }
        });
        access.flush();
        access.objects().remove(plug.get());
        std::vector<std::string> sent(lines.begin() + static_cast<long>(before), lines.end());
        // The plug may come in before or after the plan manager's state: the
        // line of the state it was stored with may come between.
        const bool fits = sent.size() >= c.expected.size() && sent.size() <= c.expected.size() + 1 &&
                          std::equal(c.expected.begin(), c.expected.end() - 1, sent.begin()) && sent.back() == last &&
                          std::count(sent.begin(), sent.end(), last) == 1;
        if (!fits || device.linesOutOfMode() != 0) {
            failures += "lines on the brick:";
            for (const std::string& one : sent) {
                failures += " '" + one + "'";
            }
            failures += "\n";
        }
        // The line on the brick is not enough: the plug object must have taken the state as well.
        if (plug->getValueP("state")->asInt() != c.state) {
            failures += "state not taken\n";
        }
        return failures;
    });
    expectAllEndWell(board, {&base, &databasePeer, &planPeer, &webPeer});
}

// The four mode lines are those a turnout plug in the socket of brick 2 gets in the registration
// tests. Only the last line belongs to the state: going from 1 to 3 pulses output 2.
TEST(BaseManagerProcessTest, ATurnoutStateFromThePlanManagerReachesTheBrickOnce)
{
    // A left turnout, from curved to straight.
    expectTheStateReachesTheBrickOnceInItsMode({trackplan::PLUG_TYPE_TURNOUT, "1", "turnout", 1, 3,
                                                {"sysmode static", "charliePulse map 2", "sysmode charliePulse",
                                                 "reg set 8000 5200 on", "charliePulse set 2 0xFFFF 500"}});
}

// A signal plug shares the turnout's mode lines word for word. The change from 2 to 1 shows only
// in the last line, which names output 1 where the turnout has 2.
TEST(BaseManagerProcessTest, ASignalAspectFromThePlanManagerReachesTheBrickOnce)
{
    // A semaphore signal to its stop aspect: its first coil is pulsed.
    expectTheStateReachesTheBrickOnceInItsMode({trackplan::PLUG_TYPE_SIGNAL, "1", "signal", 2, 1,
                                                {"sysmode static", "charliePulse map 2", "sysmode charliePulse",
                                                 "reg set 8000 5200 on", "charliePulse set 1 0xFFFF 500"}});
}

// The accessory takes another mode, charlie instead of charliePulse, with a map line of its own.
// Going from 0 to 5 then gives a single fade line.
TEST(BaseManagerProcessTest, AnAccessoryStateFromThePlanManagerReachesTheBrickOnce)
{
    // A lamp switched on: faded up to its full brightness at once.
    expectTheStateReachesTheBrickOnceInItsMode({trackplan::PLUG_TYPE_ACCESSORY, "12", "accessory", 0, 5,
                                                {"sysmode static", "charlie map 9", "sysmode charlie",
                                                 "reg set 8000 5200 on", "charlie fade 0 1 1000 0 false 0 0 0 0 2"}});
}

// A digital train's new ramp as the plan manager sends it to the base manager.
CCommand trainRamp(int trainId, double endSpeed, int duration)
{
    // Speed and duration travel in one SET, so that the base manager gets the ramp as a whole. The
    // duration is in milliseconds: 2000 for two seconds.
    CCommand command(CMD_TYPE_SET, static_cast<command_subject_t>(OBJECT_TYPE_TRAIN), parameter::CONTAINER_TYPE_SINGLE);
    (*command.content())["id"] = trainId;
    (*command.content())["type"] = static_cast<int>(OBJECT_TYPE_TRAIN);
    (*command.content())["parameter"]["endSpeed"]["value"] = endSpeed;
    (*command.content())["parameter"]["driveDuration"]["value"] = duration;
    return command;
}

// A digital train belongs to no single brick, so its ramp has to reach all of them. Both bricks
// must get the same single line with the same time stamps.
TEST(BaseManagerProcessTest, ADigitalTrainsRampFromThePlanManagerReachesEveryBrickInOneBatch)
{
    ManagerBoard board("", R"({"bases": [{"bricks": [{"port": 1, "serial": "RB01000000000001"},
                                                     {"port": 2, "serial": "RB01000000000002"}]}]})");
    const int trainId = 12;
    Child databasePeer(database);
    Child planPeer([&](const Child::Link&) {
        return peer(MANAGER_TYPE_PLAN, {ready(), getAll(OBJECT_TYPE_TRAIN), getAll(OBJECT_TYPE_ACCESSORY)},
                    {trainRamp(trainId, 100.0, 2000)});
    });
    Child webPeer([](const Child::Link&) { return peer(MANAGER_TYPE_WEB, {INITIALISED}); });
    Child base([&](const Child::Link&) {
        hardware::Brain* brain = board.brain();
        BaseManager manager(brain);
        BaseManagerAccess access(manager);
        int waits = 0;
        std::string failures = runUp(access, waits, waits);
        if (!failures.empty()) {
            return failures;
        }
        // A DCC train that holds slot 3 on the bricks.
        std::unique_ptr<TrainView> train(new TrainView());
        // The values the ramp is worked out from: the decoder's speed steps, the internal speed
        // range and the top speed of 200, of which the plan manager asks for 100.
        train->setPar("id", trainId);
        train->setPar("decoderType", 1);
        train->setPar("speedSteps", 28);
        train->setPar("speedIntMin", 100);
        train->setPar("speedIntMax", 1000);
        train->setPar("speedMax", 200.0);
        train->setPar("active", 1);
        train->setPar("digitalSlot", 3);
        train->acceptChange();
        train->deployChange();
        access.objects().add(train.get());
        // The train is entered by hand in the store, under its slot and among the digital trains.
        // The slot's number must be the one set on the train; it comes back as the 3 after "digi
        // dirSpd".
        access.digiSlots()[3] = train.get();
        access.digiTrains().insert(train.get());

        std::vector<const std::vector<std::string>*> lines;
        std::vector<size_t> before;
        // For each brick a pointer to its living list of lines and the length that list has now,
        // so that only lines sent later are compared.
        for (int port = 1; port <= 2; ++port) {
            lines.push_back(&board.chain().base(0).brick(port)->commands());
            before.push_back(lines.back()->size());
        }
        testsupport::capturedOutput([&] {
            // Only the second brick is waited for. Because the ramp goes out as one batch, the
            // first brick must have its line by then too, which the comparison below checks.
            for (int turn = 0; turn < PATIENCE_MS && lines[1]->size() == before[1]; ++turn) {
                access.turn();
                usleep(1000);
            }
        });
        access.flush();
        access.objects().remove(train.get());
        // 0 to 100 of 200 km/h in 2 s: speed steps 3 to 15 in 40 steps.
        const std::string stamps = std::to_string(access.digiStamps().stop) + " " +
                                   std::to_string(access.digiStamps().start);
        // Put together after the command has gone out, as the stamps are only known then. The
        // final numbers say: from step 3 to step 15 in 40 steps, which over 2000 ms is one every
        // 50 ms.
        const std::vector<std::string> expected = {"digi dirSpd 3 " + stamps + " 0 3 15 40"};
        for (size_t brick = 0; brick < 2; ++brick) {
            // The whole remainder is compared, so a ramp sent twice or split into several lines
            // fails as well.
            std::vector<std::string> sent(lines[brick]->begin() + static_cast<long>(before[brick]), lines[brick]->end());
            if (sent != expected) {
                failures += "lines on brick " + std::to_string(brick + 1) + ":";
                for (const std::string& one : sent) {
                    failures += " '" + one + "'";
                }
                failures += "\n";
            }
        }
        return failures;
    });
    expectAllEndWell(board, {&base, &databasePeer, &planPeer, &webPeer});
}

// The CV editor's request, as the web manager sends it, and the answer it waits for.
CCommand cvEditor(const Json::Value& content)
{
    // The given content replaces that of the command, so request and answer can be built as plain
    // JSON.
    CCommand command(CMD_TYPE_ACTION_CMD_CONTENT, 0, parameter::CONTAINER_TYPE_NDEF);
    *command.content() = content;
    return command;
}

// Follows one question through the whole chain: web manager, base manager, brick, decoder and
// back. The CV is counted from 1 in the request and from 0 on the brick and in the answer, so CV 8
// is asked as "digi get cv 7" and comes back as number 7 with the value 151.
TEST(BaseManagerProcessTest, TheCvEditorsRequestReachesTheBrickAndItsAnswerComesBackAsOneContent)
{
    // The "train" entry makes the simulated brick one with a programming decoder. The cast to a
    // reference below would throw for any other brick.
    ManagerBoard board("", R"({"bases": [{"bricks": [{"port": 1, "serial": "RB01000000000001", "train": true}]}]})");
    simulation::CProgrammingDecoder& decoder =
        dynamic_cast<simulation::CChainTrainBrick&>(*board.chain().base(0).brick(1)).programmingDecoder();
    decoder.setProtocol(simulation::CProgrammingDecoder::PROTOCOL_DCC);
    // The value the answer has to bring back; it is set in the decoder before the children start,
    // so the base manager's process has it.
    decoder.setCv(8, 151);
    const int train = 7;
    Json::Value request;
    request["actionID"] = INTERNAL_NOTIFICATION_ACTION_CVE_ASK_CV_VALUE;
    // The same number as the train carried by the plug in the base manager's child, which is how
    // the request finds its brick.
    request["trainID"] = train;
    request["cvNumber"] = 8;
    Json::Value answer;
    answer["actionID"] = INTERNAL_NOTIFICATION_ACTION_CVE_PROCESS_ASK_CV_VALUE;
    answer["cvNumber"] = 7;
    answer["cvValue"] = 151;
    Child databasePeer(database);
    Child planPeer(plan);
    Child webPeer([&](const Child::Link&) {
        ScriptedManager manager(MANAGER_TYPE_WEB);
        Expected fromBase(MANAGER_TYPE_BASE, {INITIALISED, cvEditor(answer)});
        int received = 0;
        bool asked = false;
        manager.onMessage = [&](const IMessage& message) {
            ++received;
            if (!fromBase.take(manager, message)) {
                manager.fail("message from " + std::to_string(message.sender().type()));
            }
        };
        manager.onTurn = [&] {
            // The first message is the notice that the hardware is up, so the question is not
            // asked before. `asked` keeps it from going out again in the turns until the answer
            // arrives.
            if (received == 1 && !asked) {
                manager.send(MANAGER_TYPE_BASE, cvEditor(request));
                asked = true;
            }
        };
        return manager.runUntil([&] { return fromBase.complete(); });
    });
    Child base([&](const Child::Link&) {
        // The rig's waits would move the process clock past the decoder's patience.
        testsupport::InstalledClock still(1, 0);
        hardware::Brain* brain = board.brain();
        // The plug is set up by hand on the detected brick.
        if (brain->detectBases() != 0 || brain->detectBricks() != 0) {
            return std::string("chain not detected");
        }
        BaseManager manager(brain);
        BaseManagerAccess access(manager);
        // The track plug carrying the train, on its brick's train working mode.
        std::unique_ptr<trackplan::PlugView> plug = testplugs::trackPlug(701, train);
        access.objects().add(plug.get());
        const hardware::Serial serial(testplugs::TRACK_PLUG_SERIAL);
        hardware::Brick* brick = brain->bricks->elements.at(0);
        // From here on the links are made by hand that a reported plug would otherwise get: serial
        // on the brick, brick in the table, controller with its mode and the plug attached to it.
        // The controller is connected to the brick before the mode is set, and filed under the
        // plug's serial.
        brick->setPnpSerial(serial);
        access.pnps()[serial] = brick;
        hardware::RailroadBrickController* controller = new hardware::RailroadBrickController();
        controller->connect(brick);
        controller->setWorkingMode(hardware::BRICK_WORKING_MODE_TRAIN, brick, 1);
        controller->addObject(plug.get(), 0);
        access.brickControllers()[serial] = controller;
        // Entered among the digital plugs as well.
        access.digiPlugs().insert(plug.get());
        // The brick's first state report: digital, the mode ready.
        protocols::RuvoAppMsg state;
        const uint8_t digital = hardware::BRICK_SM_DIGITAL;
        // A report with a single data byte, handed straight to the controller instead of being
        // sent over the simulated chain.
        state.setContent(protocols::RuvoAppMsg::IT_STATE, protocols::RuvoAppMsg::BRICK, &digital, 1, -1);
        testsupport::capturedOutput([&] { controller->processMessage(&state); });
        int waits = 0;
        std::string failures = runUp(access, waits, waits);
        const std::vector<std::string>& lines = board.chain().base(0).brick(1)->commands();
        testsupport::capturedOutput([&] {
            // This line is the last the brick gets for the reading, so the loop can stop there. If
            // it never comes, the loop gives up after PATIENCE_MS rounds.
            for (int turn = 0; turn < PATIENCE_MS && std::count(lines.begin(), lines.end(), "digi mode stop") == 0;
                 ++turn) {
                access.turn();
                usleep(1000);
            }
            // A few more turns to bring the value read on its way to the web manager, as the line
            // awaited above does not say that the answer has been sent.
            for (int turn = 0; turn < 10; ++turn) {
                access.turn();
            }
        });
        access.flush();
        // As in the other tests, the store must let go of the plug before the test destroys it.
        access.objects().remove(plug.get());
        // Neither zero nor two will do: the brick has to be asked, and asked once for the one
        // request.
        if (std::count(lines.begin(), lines.end(), "digi get cv 7") != 1) {
            failures += "the brick was not asked for CV 8 once\n";
        }
        return failures;
    });
    expectAllEndWell(board, {&base, &databasePeer, &planPeer, &webPeer});
}

} // namespace
} // namespace railroadcontrol
} // namespace norvane
