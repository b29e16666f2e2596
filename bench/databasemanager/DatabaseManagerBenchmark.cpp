// The database manager's two heavy moments, each against the plainest way to
// do the same work in the same run:
// - the start-up read of a seeded layout (catalogues, "v_elements" and the
//   view of every object type into the store) against a plain Connector/C
//   fetch of the same views;
// - the answer to a GET for the layout's track elements, from the GET to the
//   FINISHED read at the requester, against the same messages sent with bare
//   queue calls and read back.
// Needs the database server of the installation configuration (without it
// the benchmark is skipped) and queues that take 10000 bytes, e.g.
//   unshare -i sh -c 'sysctl -q -w kernel.msgmax=65536 kernel.msgmnb=1048576 && ./databasemanager_bench'
#include <benchmark/benchmark.h>
#include <mysql.h>
#include <sys/ipc.h>
#include <sys/msg.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/RunTimesReporter.h"
#include "board/pru/CSimulatedPruDriver.h"
#include "comm/message/CManagerMessage.h"
#include "comm/postbox/CInbox.h"
#include "comm/postbox/COutbox.h"
#include "db/CDatabase.h"
#include "hardware/brain/BoardBus.h"
#include "hardware/brain/Brain.h"
#include "railroad/manager/database/DatabaseManager.h"
#include "railroad/tests/support/LayoutSeed.h"
#include "simulation/chain/CSimulatedChain.h"
#include "testsupport/ManualClock.h"
#include "testsupport/TempFolder.h"
#include "testsupport/TestDatabase.h"
#include "tools/CLogger.h"
#include "tools/Delay.h"

using namespace norvane::railroadcontrol;
using norvane::bench::RunTimesReporter;
using norvane::database::CDatabase;
using norvane::hardware::Serial;
using norvane::testsupport::TestDatabase;

namespace {

// The start-up reads about 10000 objects: the ovals' track elements, their
// isolators, and a feed with its plug per section. The GET asks for the
// about 5000 track elements of a seed of half the size.
const int OVALS = 50;
const int GET_OVALS = 25;
const int WIDTH = 100;
const char* const BOARD = "RUVO0001ABCD0042";

// The simulated board of the run with queue keys of its own, its
// configuration leading to the benchmark's database.
struct Board {
    Board() : chain(std::make_shared<norvane::testsupport::ManualClock>())
    {
        folder.write("sync.bin", "sync");
        folder.write("serial.ser", BOARD);
        socket = TestDatabase::socket();
        user = TestDatabase::user();
        password = TestDatabase::password();
        useDatabase("");
        norvane::hardware::CSimulatedPruDriver::getInstance()->setClock(&pruClock);
        chain.parse("{\"bases\": []}");
        norvane::hardware::BoardBus::getInstance()->replace(&chain.bus());
        brain.reset(new norvane::hardware::Brain());
    }
    ~Board()
    {
        brain.reset();
        norvane::hardware::BoardBus::getInstance()->replace(nullptr);
        norvane::hardware::CSimulatedPruDriver::getInstance()->setClock(nullptr);
    }
    // The managers built from now on read this database.
    void useDatabase(const std::string& name)
    {
        folder.configure("board_kind = simulated\nboard_simulation_folder = " + folder.path +
                         "/board\npru_firmware = " + folder.path + "/sync.bin\ncontroller_serial_file = " +
                         folder.path + "/serial.ser\nmsgqueue_key_source = " + folder.path + "/\n" +
                         "db_name = " + name + "\ndb_socket = " + socket + "\ndb_user = " + user +
                         "\ndb_password = " + password + "\n");
    }
    norvane::testsupport::TempFolder folder;
    std::string socket;
    std::string user;
    std::string password;
    norvane::testsupport::ManualClock pruClock;
    norvane::simulation::CSimulatedChain chain;
    std::unique_ptr<norvane::hardware::Brain> brain;
};

Board* board = nullptr;
std::string startUpDatabase;
std::string getDatabase;
int trackElements = 0;

class TurnedDatabaseManager : public DatabaseManager {
public:
    explicit TurnedDatabaseManager(norvane::hardware::Brain* brain) : DatabaseManager(brain) {}
    void turn() { loopTurn_(); }
    bool hasMessagesToSend() const { return interoffice_.numOutMessages() != 0; }
    bool startUp()
    {
        for (int i = 0; i < 10 && state() != DB_MANAGER_STATE_WAIT_FOR_TRACKPLANMANAGER; ++i) {
            turn();
        }
        // The settings read at start set the log level of the installation.
        norvane::tools::CLogger::getInstance()->setLogLevel(norvane::tools::LOG_LEVEL_OFF);
        return state() == DB_MANAGER_STATE_WAIT_FOR_TRACKPLANMANAGER;
    }
};

// Everything waiting in the queue "com", where the manager's messages go.
void drain(CInbox& com)
{
    while (std::unique_ptr<IMessage>(com.receive()) != nullptr) {
    }
}

void BM_StartUpRead(benchmark::State& state)
{
    board->useDatabase(startUpDatabase);
    CInbox com("com");
    // The start-up's fixed waits are not what is measured.
    norvane::tools::Delay::getInstance()->replace([](long) {});
    for (auto _ : state) {
        TurnedDatabaseManager manager(board->brain.get());
        if (!manager.startUp()) {
            state.SkipWithError("no start-up");
            break;
        }
        state.PauseTiming();
        drain(com);
        state.ResumeTiming();
    }
    norvane::tools::Delay::getInstance()->replace(norvane::tools::Delay::sleeper_t());
}

// Every row of a statement through the bare client calls; the number of rows.
long fetchAll(MYSQL* connection, const std::string& statement, std::vector<std::string>* firstColumn = nullptr)
{
    mysql_real_query(connection, statement.c_str(), statement.size());
    MYSQL_RES* result = mysql_use_result(connection);
    if (result == nullptr) {
        return 0;
    }
    unsigned int count = mysql_num_fields(result);
    long rows = 0;
    unsigned long bytes = 0;
    while (MYSQL_ROW row = mysql_fetch_row(result)) {
        unsigned long* lengths = mysql_fetch_lengths(result);
        for (unsigned int i = 0; i < count; ++i) {
            bytes += row[i] != nullptr ? lengths[i] : 0;
        }
        if (firstColumn != nullptr && row[0] != nullptr) {
            firstColumn->push_back(row[0]);
        }
        ++rows;
    }
    mysql_free_result(result);
    benchmark::DoNotOptimize(bytes);
    return rows;
}

void BM_PlainFetch(benchmark::State& state)
{
    MYSQL* connection = mysql_init(nullptr);
    if (mysql_real_connect(connection, "localhost", TestDatabase::user().c_str(), TestDatabase::password().c_str(),
                           startUpDatabase.c_str(), 0, TestDatabase::socket().c_str(), 0) == nullptr) {
        state.SkipWithError("no connection");
        mysql_close(connection);
        return;
    }
    for (auto _ : state) {
        std::vector<std::string> tables;
        fetchAll(connection, "SELECT tableName FROM v_catalogues", &tables);
        for (const std::string& table : tables) {
            fetchAll(connection, "SELECT * FROM " + table);
        }
        fetchAll(connection, "SELECT * FROM v_elements");
        std::vector<std::string> views;
        fetchAll(connection,
                 "SELECT viewName FROM elementTables WHERE type IN (SELECT DISTINCT type FROM objects)", &views);
        for (const std::string& view : views) {
            fetchAll(connection, "SELECT * FROM " + view);
        }
    }
    mysql_close(connection);
}

// The GET for the track elements from the plan manager, answered by the
// manager in its run state, with the system's sleeps.
void BM_GetAnswer(benchmark::State& state)
{
    board->useDatabase(getDatabase);
    CInbox com("com");
    TurnedDatabaseManager manager(board->brain.get());
    norvane::tools::Delay::getInstance()->replace([](long) {});
    bool started = manager.startUp();
    norvane::tools::Delay::getInstance()->replace(norvane::tools::Delay::sleeper_t());
    // The manager's inbox exists once the manager does.
    COutbox inbox("db");
    if (!started || inbox.connect() != 0) {
        state.SkipWithError("no start-up");
        return;
    }
    const Address plan(Serial(BOARD), MANAGER_TYPE_PLAN);
    const Address db(Serial(BOARD), MANAGER_TYPE_DATABASE);
    CCommand ready(CMD_TYPE_READY, 0, norvane::parameter::CONTAINER_TYPE_NDEF);
    CManagerMessage readyMessage(plan, db, &ready);
    inbox.send(&readyMessage);
    while (manager.state() != DB_MANAGER_STATE_RUNNING || manager.hasMessagesToSend()) {
        manager.turn();
    }
    drain(com);
    CCommand get(CMD_TYPE_GET, OBJECT_TYPE_TRACKPLANELEMENT, norvane::parameter::CONTAINER_TYPE_ALL);
    for (auto _ : state) {
        CManagerMessage request(plan, db, &get);
        if (inbox.send(&request) != COutbox::SEND_RESULT_SENT) {
            state.SkipWithError("GET not sent");
            break;
        }
        int sets = 0;
        bool finished = false;
        while (!finished) {
            manager.turn();
            while (IMessage* taken = com.receive()) {
                std::unique_ptr<IMessage> message(taken);
                std::unique_ptr<ICommand> command(message->cmd());
                sets += command->type() == CMD_TYPE_SET ? 1 : 0;
                finished = finished || command->type() == CMD_TYPE_FINISHED;
            }
        }
        if (sets != trackElements) {
            state.SkipWithError("wrong number of answers");
            break;
        }
    }
}

// The same messages, as the manager sends them, through one bare queue:
// sent while there is room, read back as they come.
void BM_BareQueueCalls(benchmark::State& state)
{
    board->useDatabase(getDatabase);
    TurnedDatabaseManager manager(board->brain.get());
    norvane::tools::Delay::getInstance()->replace([](long) {});
    bool started = manager.startUp();
    norvane::tools::Delay::getInstance()->replace(norvane::tools::Delay::sleeper_t());
    CInbox com("com");
    drain(com);
    if (!started) {
        state.SkipWithError("no start-up");
        return;
    }
    const Address plan(Serial(BOARD), MANAGER_TYPE_PLAN);
    const Address db(Serial(BOARD), MANAGER_TYPE_DATABASE);
    std::vector<std::string> texts;
    for (ICommand* reply : manager.objectstorage.buildCommands(OBJECT_TYPE_TRACKPLANELEMENT,
                                                               norvane::parameter::CONTAINER_TYPE_ALL)) {
        texts.push_back(CManagerMessage(db, plan, reply).serialize());
        delete reply;
    }
    CCommand finished(CMD_TYPE_FINISHED, OBJECT_TYPE_TRACKPLANELEMENT, norvane::parameter::CONTAINER_TYPE_ALL);
    texts.push_back(CManagerMessage(db, plan, &finished).serialize());

    int queue = msgget(IPC_PRIVATE, IPC_CREAT | 0600);
    struct Buffer {
        long type;
        char text[10000];
    };
    std::unique_ptr<Buffer> out(new Buffer());
    std::unique_ptr<Buffer> in(new Buffer());
    for (auto _ : state) {
        size_t sent = 0;
        size_t received = 0;
        while (received < texts.size()) {
            while (sent < texts.size()) {
                out->type = 1;
                texts[sent].copy(out->text, sizeof(out->text));
                if (msgsnd(queue, out.get(), texts[sent].size(), IPC_NOWAIT) != 0) {
                    break;
                }
                ++sent;
            }
            while (msgrcv(queue, in.get(), sizeof(in->text), 0, IPC_NOWAIT) >= 0) {
                ++received;
            }
        }
    }
    msgctl(queue, IPC_RMID, nullptr);
}

BENCHMARK(BM_StartUpRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainFetch)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GetAnswer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareQueueCalls)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (!RunTimesReporter::initialize(argc, argv)) {
        return 1;
    }
    norvane::tools::CLogger::getInstance()->setLogLevel(norvane::tools::LOG_LEVEL_OFF);

    TestDatabase startUp;
    TestDatabase get;
    size_t objects = 0;
    for (TestDatabase* database : {&startUp, &get}) {
        if (database->create() != 0) {
            printf("database manager benchmark skipped: %s\n", database->error().c_str());
            return 0;
        }
        CDatabase db;
        if (db.connect("localhost", TestDatabase::user(), TestDatabase::password(), database->name()) != 0) {
            printf("database manager benchmark skipped: no connection\n");
            return 0;
        }
        norvane::railroadcontrol::testviews::SeededLayout seeded =
            norvane::railroadcontrol::testviews::LayoutSeed::write(db, database == &startUp ? OVALS : GET_OVALS, WIDTH);
        if (database == &startUp) {
            objects = seeded.objects();
        } else {
            trackElements = static_cast<int>(seeded.elements.size());
        }
    }
    startUpDatabase = startUp.name();
    getDatabase = get.name();
    Board own;
    board = &own;

    RunTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    reporter.printMedianRatio("databasemanager start-up",
                              "start-up read of " + std::to_string(objects) +
                                  " seeded objects / plain fetch of the same views",
                              "BM_StartUpRead/real_time", "BM_PlainFetch/real_time");
    reporter.printMedianRatio("databasemanager GET",
                              "GET of " + std::to_string(trackElements) +
                                  " track elements to FINISHED / the same messages by bare queue calls",
                              "BM_GetAnswer/real_time", "BM_BareQueueCalls/real_time");
    return 0;
}
