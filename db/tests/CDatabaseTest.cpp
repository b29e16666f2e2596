/*
 * Exercises CDatabase against a running server: connecting and reconnecting, procedure calls,
 * plain and bound statements, and the conversion of rows into datasets. CDatabaseTest opens db on
 * the fixture's database; a test then runs a statement, takes the rows of db.result with takeRows
 * and compares their properties. Tables and procedures that a test needs are made through
 * database_.execute, apart from the connection under test. Failed statements throw a std::string,
 * and what they print is captured and checked beside it. The tests of CDatabaseWithoutServerTest
 * open no connection.
 */
#include "db/CDatabase.h"

#include <gtest/gtest.h>
#include <mysql.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include <memory>
#include <string>
#include <vector>

#include "db/query/CDbQSelect.h"
#include "parameter/PropertyFactory.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/DatabaseTest.h"
#include "testsupport/SelectParts.h"
#include "testsupport/TempFolder.h"
#include "testsupport/TestDatabase.h"
#include "tools/CLogger.h"

using namespace norvane::database;
using norvane::parameter::FIND_CRITERIA_NAME;
using norvane::parameter::IProp;
using norvane::testsupport::allOf;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;
using norvane::testsupport::tableField;
using norvane::testsupport::TempFolder;
using norvane::testsupport::TestDatabase;

namespace {

// The values of a new turnout after its OUT parameter, in the order of newTurnout.
std::vector<std::string> turnoutValues(const std::string& name)
{
    // TurnoutIsCreatedReadAndRemoved expects the 2 back as subtype and the 100 as pulseFrequency,
    // so these values cannot be changed here alone.
    return {name, "2", "0", "3", "0", "500", "5", "0", "0", "0", "1", "0", "0", "50", "100"};
}

// Sixteen placeholders: the first is the OUT parameter, whose value call returns, and the other
// fifteen take turnoutValues in order.
const char* const NEW_TURNOUT = "newTurnout(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

CDbQSelect byId(const char* table, int id)
{
    CDbQSelect select = allOf(table);
    select.conditions.add(CDbCondition(tableField(table, "id"), std::to_string(id).c_str()));
    return select;
}

// The elements of type turnout: the schema seeds elements of other types.
CDbQSelect turnoutElements()
{
    CDbQSelect select = allOf("v_elements");
    select.conditions.add(CDbCondition(tableField("v_elements", "type"), "1"));
    return select;
}

// Takes every row of the last result.
std::vector<std::unique_ptr<CDataset>> takeRows(CDatabase& db)
{
    std::vector<std::unique_ptr<CDataset>> rows;
    if (db.result != nullptr) {
        // Each row from getNext belongs to the caller, so a unique_ptr takes it over; null ends
        // the rows.
        while (CDataset* row = db.result->getNext()) {
            rows.emplace_back(row);
        }
    }
    // The rows are out by now and stay usable, while db.result becomes null.
    db.clearResult();
    return rows;
}

IProp* prop(CDataset& row, const char* name)
{
    // An unknown name gives null, so callers that use the answer directly rely on the column being
    // there.
    return row.find(name, FIND_CRITERIA_NAME);
}

// The whole text of a text property, NUL bytes included, as its JSON form
// carries it.
std::string wholeText(IProp* property)
{
    Json::Value value;
    property->jsonize(value, norvane::parameter::JSONIZE_FULL);
    // Read as a C string, a text would end at its first NUL byte; begin and end keep its full
    // length. A property whose JSON form is no string gives a fixed text instead, so the
    // comparison fails with something readable.
    const char* begin = nullptr;
    const char* end = nullptr;
    return value.getString(&begin, &end) ? std::string(begin, end) : std::string("(not a text)");
}

CDbQSelect rowOf(const char* table, int id)
{
    CDbQSelect select = allOf(table);
    select.conditions.add(CDbCondition(tableField(table, "id"), std::to_string(id).c_str()));
    return select;
}

// Tests on this fixture start with db connected. connect stands apart from SetUp so that a test
// can open a further connection, such as the killer in ReconnectsAfterTheConnectionWasLost, or
// reopen db after close.
class CDatabaseTest : public norvane::testsupport::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // A fatal failure in SetUp skips the test body, so no test goes on without its connection.
        ASSERT_EQ(connect(db), 0);
    }

    int connect(CDatabase& database)
    {
        return database.connect("localhost", TestDatabase::user(), TestDatabase::password(), database_.name());
    }

    CDatabase db;
};

} // namespace

TEST_F(CDatabaseTest, ConnectsAndReadsTheDatabaseVersion)
{
    EXPECT_TRUE(db.isConnected());
    EXPECT_EQ(db.call("databaseID(?)"), 1);
    EXPECT_EQ(db.close(), 0);
    EXPECT_FALSE(db.isConnected());
    EXPECT_EQ(connect(db), 0);
    EXPECT_TRUE(db.isConnected());
}

namespace {

// A socket of the test's own that relays one client connection to the
// database server until it is cut: the server then seems gone to the client.
class ServerRelay {
public:
    // The socket is bound and listening before the thread starts, so a client may connect as soon
    // as the constructor returns, even if relay__ has not reached its first poll.
    explicit ServerRelay(const std::string& path) : path__(path), server__(TestDatabase::socket())
    {
        listener__ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
        bind(listener__, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        listen(listener__, 1);
        thread__ = std::thread([this] { relay__(); });
    }

    ~ServerRelay() { cut(); }

    void cut()
    {
        // The thread is joined before the listener is closed, because relay__ polls that
        // descriptor until it ends. On its way out relay__ closes both ends of the connection,
        // which the client sees as a lost server. A second call finds no joinable thread and does
        // nothing, so the destructor may follow an explicit cut.
        if (thread__.joinable()) {
            stop__ = true;
            thread__.join();
            close(listener__);
            unlink(path__.c_str());
        }
    }

private:
    void relay__()
    {
        int client = -1;
        int server = -1;
        while (!stop__) {
            // Built anew each round, since client and server get their descriptors only on accept.
            // Until then they are -1, which poll ignores, and just the listener is watched.
            pollfd watched[3] = {{listener__, POLLIN, 0}, {client, POLLIN, 0}, {server, POLLIN, 0}};
            // The 10 ms limit brings the loop back to stop__ even when nothing arrives.
            if (poll(watched, 3, 10) <= 0) {
                continue;
            }
            // Only the first client is accepted; it is paired with a connection of its own to the
            // server's real socket.
            if ((watched[0].revents & POLLIN) && client < 0) {
                client = accept(listener__, nullptr, nullptr);
                server = socket(AF_UNIX, SOCK_STREAM, 0);
                sockaddr_un address = {};
                address.sun_family = AF_UNIX;
                std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", server__.c_str());
                connect(server, reinterpret_cast<sockaddr*>(&address), sizeof(address));
            }
            char chunk[65536];
            // Index 1 is the client and 2 the server, and what one sends is written to the other.
            // In the round of the accept both entries still hold -1, so a new connection is first
            // read in the next round.
            for (int from : {1, 2}) {
                if (watched[from].revents & (POLLIN | POLLHUP)) {
                    ssize_t got = read(watched[from].fd, chunk, sizeof(chunk));
                    if (got > 0) {
                        write(from == 1 ? server : client, chunk, static_cast<size_t>(got));
                    }
                }
            }
        }
        close(client);
        close(server);
    }

    std::string path__;
    std::string server__;
    int listener__;
    // Set by cut in the test's thread and read by relay__ in its own, hence atomic.
    std::atomic<bool> stop__{false};
    std::thread thread__;
};

} // namespace

TEST_F(CDatabaseTest, ServerThatIsGoneLeavesNoConnection)
{
    TempFolder folder;
    ServerRelay relay(folder.path + "/relay.sock");
    std::string user = TestDatabase::user();
    std::string password = TestDatabase::password();
    // db_socket now names the relay, so relayed connects through it, while db keeps the direct
    // connection it got in SetUp.
    ASSERT_EQ(folder.configure("db_socket = " + folder.path + "/relay.sock\n"), 0);
    CDatabase relayed;
    ASSERT_EQ(relayed.connect("localhost", user, password, database_.name()), 0);
    // A working call before the cut shows that the relay passes data both ways; without it the
    // errors below would prove little.
    EXPECT_EQ(relayed.call("databaseID(?)"), 1);
    EXPECT_TRUE(relayed.isConnected());

    relay.cut();
    std::string log = capturedOutput([&] {
        EXPECT_THROW(relayed.query("SELECT 1"), std::string);
        EXPECT_THROW(relayed.call("databaseID(?)"), std::string);
    });
    EXPECT_FALSE(relayed.isConnected());
    // Only the start of the number is compared, since the client library may report a lost server
    // as 2002, 2006 or 2013, depending on when it notices.
    EXPECT_TRUE(contains(log, "Error 20")) << log;
}

TEST_F(CDatabaseTest, RefusedLoginCanBeRetried)
{
    CDatabase other;
    testing::internal::CaptureStdout();
    // The wrong password contains the real one, so the search for the real one below finds either
    // of them in the output.
    EXPECT_EQ(other.connect("localhost", TestDatabase::user(), "wrong" + TestDatabase::password(), database_.name()),
              -1);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Error 1045 (28000): \""), std::string::npos) << printed;
    EXPECT_EQ(printed.find(TestDatabase::password()), std::string::npos);
    EXPECT_FALSE(other.isConnected());

    // The same object must be able to connect after the refusal.
    EXPECT_EQ(connect(other), 0);
    EXPECT_EQ(other.call("databaseID(?)"), 1);
}

TEST_F(CDatabaseTest, TurnoutIsCreatedReadAndRemoved)
{
    // Quotes and separators in a value are data, never statement text.
    const std::string name = "Weiche 'A'; DROP TABLE objects; -- \"B\"";
    int id = db.call(NEW_TURNOUT, turnoutValues(name));
    ASSERT_GT(id, 0);
    // The second turnout has to get the next id, as the last check finds it by id + 1.
    EXPECT_EQ(db.call(NEW_TURNOUT, turnoutValues("second")), id + 1);

    ASSERT_EQ(db.getResult(byId("v_turnouts", id)), 0);
    auto rows = takeRows(db);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(prop(*rows[0], "id")->asInt(), id);
    EXPECT_EQ(prop(*rows[0], "type")->asInt(), 1);
    EXPECT_STREQ(prop(*rows[0], "name")->asChar(), name.c_str());
    EXPECT_EQ(prop(*rows[0], "subtype")->asInt(), 2);
    EXPECT_EQ(prop(*rows[0], "pulseFrequency")->asInt(), 100);

    ASSERT_EQ(db.getResult(turnoutElements()), 0);
    rows = takeRows(db);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(prop(*rows[0], "id")->asInt(), id);
    EXPECT_EQ(prop(*rows[0], "type")->asInt(), 1);

    std::string remove = "CALL removeTurnout(" + std::to_string(id) + ")";
    // The first call removes the turnout; the same call again, with nothing left to remove, must
    // not throw.
    db.query(remove.c_str());
    // The procedure's results were read, so the connection takes the next statement.
    db.query(remove.c_str());
    ASSERT_EQ(db.getResult(byId("v_elements", id)), 0);
    EXPECT_EQ(db.result->size(), 0);
    // The neighbour must still be there: the removal takes its own turnout only.
    ASSERT_EQ(db.getResult(byId("v_turnouts", id + 1)), 0);
    EXPECT_EQ(db.result->size(), 1);
}

TEST_F(CDatabaseTest, FailedCreationWritesNothing)
{
    // The trigger lets the insert into turnouts fail, which the server reports as error 1644. No
    // turnout may show up in v_elements afterwards, so anything the procedure wrote before that
    // step has to be undone.
    ASSERT_EQ(database_.execute("CREATE TRIGGER refuse BEFORE INSERT ON turnouts FOR EACH ROW "
                                "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'"),
              0)
        << database_.error();
    testing::internal::CaptureStdout();
    try {
        db.call(NEW_TURNOUT, turnoutValues("W"));
        // Reached only when call returns normally; without it the test would pass with the checks
        // in the catch never run.
        ADD_FAILURE() << "no error thrown";
    } catch (const std::string& error) {
        EXPECT_EQ(error.rfind(" Line: ", 0), 0u) << error;
        EXPECT_NE(error.find("Statement ErrorNo(1644): \"refused\" \n"), std::string::npos) << error;
    }
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(db.getResult(turnoutElements()), 0);
    EXPECT_EQ(db.result->size(), 0);
}

TEST_F(CDatabaseTest, ValueCountMustMatchThePlaceholders)
{
    testing::internal::CaptureStdout();
    // Three mismatches: two values where fifteen are needed, no placeholder for the OUT parameter,
    // and two values for one placeholder. Each must throw, and no turnout may exist afterwards.
    EXPECT_THROW(db.call(NEW_TURNOUT, {"too", "few"}), std::string);
    EXPECT_THROW(db.call("databaseID(1)"), std::string);
    EXPECT_THROW(db.query("INSERT INTO objects (type) VALUES (?)", {"1", "2"}), std::string);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(db.getResult(turnoutElements()), 0);
    EXPECT_EQ(db.result->size(), 0);
}

TEST_F(CDatabaseTest, RowsBecomeTypedDatasets)
{
    // The second row sets only id, so its other columns are NULL and show the default of each
    // property type.
    ASSERT_EQ(database_.execute("CREATE TABLE kinds (id INT, name VARCHAR(20), length DOUBLE, price DECIMAL(6,2),"
                                " ratio FLOAT, flags BIT(3), tiny TINYINT, big BIGINT, stamp TIMESTAMP NULL,"
                                " day DATE, note TEXT);\n"
                                "INSERT INTO kinds VALUES (1, 'Gleis', 2.5, 12.50, 0.5, b'101', -3, 1099511627776,"
                                " '2024-05-06 07:08:09', '2024-05-06', 'x');\n"
                                "INSERT INTO kinds (id) VALUES (2);"),
              0)
        << database_.error();

    struct Column {
        const char* name;
        norvane::parameter::norvane_prop_t type;
        const char* value;   // as the property gives it, first row
        const char* noValue; // second row: NULL leaves the default
    };
    using namespace norvane::parameter;
    // 1099511627776 is 2 to the power of 40, too much for a 32-bit integer, so big keeps its
    // default 0, while b'101' reads as 5. The last entry, nothing, comes from the plain select and
    // not from the table.
    const Column columns[] = {
        {"id", NORVANE_PROP_TYPE_INTEGER, "1", "2"},
        {"name", NORVANE_PROP_TYPE_STRING, "Gleis", ""},
        {"length", NORVANE_PROP_TYPE_DOUBLE, "2.5", "0"},
        {"price", NORVANE_PROP_TYPE_DOUBLE, "12.5", "0"},
        {"ratio", NORVANE_PROP_TYPE_DOUBLE, "0.5", "0"},
        {"flags", NORVANE_PROP_TYPE_INTEGER, "5", "0"},
        {"tiny", NORVANE_PROP_TYPE_INTEGER, "-3", "0"},
        // Too big for an integer property: left out with a log line.
        {"big", NORVANE_PROP_TYPE_INTEGER, "0", "0"},
        {"stamp", NORVANE_PROP_TYPE_STRING, "2024-05-06 07:08:09", ""},
        {"day", NORVANE_PROP_TYPE_STRING, "2024-05-06", ""},
        {"note", NORVANE_PROP_TYPE_STRING, "x", ""},
        {"nothing", NORVANE_PROP_TYPE_INTEGER, "0", "0"},
    };

    // Read once as plain text and once through a prepared statement with a bound value.
    const std::string plainText = "SELECT *, NULL AS nothing FROM kinds ORDER BY id";
    // Takes row 1 only and lacks the column nothing, hence 11 columns below instead of 12.
    CDbQSelect bound = allOf("kinds");
    bound.conditions.add(CDbCondition(tableField("kinds", "id"), "1"));

    ASSERT_EQ(db.getResult(plainText), 0);
    auto rows = takeRows(db);
    ASSERT_EQ(rows.size(), 2u);
    for (int r = 0; r < 2; ++r) {
        ASSERT_EQ(rows[r]->size(), 12);
        for (int c = 0; c < 12; ++c) {
            SCOPED_TRACE(std::string(columns[c].name) + " row " + std::to_string(r));
            IProp* property = (*rows[r])[c];
            EXPECT_STREQ(property->name(), columns[c].name);
            EXPECT_EQ(property->propType(), columns[c].type);
            EXPECT_STREQ(property->asChar(), r == 0 ? columns[c].value : columns[c].noValue);
        }
    }

    ASSERT_EQ(db.getResult(bound), 0);
    auto boundRows = takeRows(db);
    ASSERT_EQ(boundRows.size(), 1u);
    ASSERT_EQ(boundRows[0]->size(), 11);
    for (int c = 0; c < 11; ++c) {
        SCOPED_TRACE(columns[c].name);
        IProp* property = (*boundRows[0])[c];
        EXPECT_STREQ(property->name(), columns[c].name);
        EXPECT_EQ(property->propType(), columns[c].type);
        EXPECT_STREQ(property->asChar(), columns[c].value);
    }
}

TEST_F(CDatabaseTest, LongValuesComeWholeThroughBoundSelects)
{
    // The texts have 5, 1000 and 1001 characters within one result, so a buffer that stayed at the
    // size of an earlier row would cut a later one.
    std::string longName(1000, 'w');
    ASSERT_EQ(database_.execute("CREATE TABLE notes (id INT, kind INT, text TEXT)"), 0);
    db.query("INSERT INTO notes VALUES (1, 7, ?), (2, 7, ?), (3, 7, ?)", {"short", longName, longName + "x"});

    CDbQSelect select = allOf("notes");
    select.conditions.add(CDbCondition(tableField("notes", "kind"), "7"));
    ASSERT_EQ(db.getResult(select), 0);
    auto rows = takeRows(db);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_STREQ(prop(*rows[0], "text")->asChar(), "short");
    EXPECT_EQ(std::string(prop(*rows[1], "text")->asChar()), longName);
    EXPECT_EQ(std::string(prop(*rows[2], "text")->asChar()), longName + "x");
}

// The smallest and largest values of every column type, empty texts, values
// a property cannot hold (left out with a log line) and NULL (the default),
// through a plain statement and through a bound select.
TEST_F(CDatabaseTest, RowsHoldTheValuesOfEveryColumnType)
{
    using namespace norvane::parameter;
    struct Column {
        const char* sqlType;
        const char* value;
        norvane_prop_t type;
        const char* text; // as the property gives it
    };
    // The values are SQL literals pasted into the insert, hence the inner quotes around texts.
    // Integers beyond 32 bits, such as 4294967295 or BIT(64) with all bits set, read as the
    // default 0, while 2147483647 from BIT(31) still fits. Doubles give six significant digits as
    // text: 1.7976931348623157e308 reads as 1.79769e+308.
    const Column columns[] = {
        {"TINYINT", "-128", NORVANE_PROP_TYPE_INTEGER, "-128"},
        {"TINYINT UNSIGNED", "255", NORVANE_PROP_TYPE_INTEGER, "255"},
        {"SMALLINT", "-32768", NORVANE_PROP_TYPE_INTEGER, "-32768"},
        {"MEDIUMINT", "8388607", NORVANE_PROP_TYPE_INTEGER, "8388607"},
        {"INT", "-2147483648", NORVANE_PROP_TYPE_INTEGER, "-2147483648"},
        {"INT", "2147483647", NORVANE_PROP_TYPE_INTEGER, "2147483647"},
        {"INT UNSIGNED", "4294967295", NORVANE_PROP_TYPE_INTEGER, "0"},
        {"BIGINT", "-9223372036854775808", NORVANE_PROP_TYPE_INTEGER, "0"},
        {"BIGINT UNSIGNED", "18446744073709551615", NORVANE_PROP_TYPE_INTEGER, "0"},
        {"BIGINT", "-7", NORVANE_PROP_TYPE_INTEGER, "-7"},
        {"INT(12) ZEROFILL", "42", NORVANE_PROP_TYPE_INTEGER, "42"},
        {"BIT(1)", "b'1'", NORVANE_PROP_TYPE_INTEGER, "1"},
        {"BIT(31)", "b'1111111111111111111111111111111'", NORVANE_PROP_TYPE_INTEGER, "2147483647"},
        {"BIT(64)", "x'FFFFFFFFFFFFFFFF'", NORVANE_PROP_TYPE_INTEGER, "0"},
        {"FLOAT", "-3.40282e38", NORVANE_PROP_TYPE_DOUBLE, "-3.40282e+38"},
        {"DOUBLE", "1.7976931348623157e308", NORVANE_PROP_TYPE_DOUBLE, "1.79769e+308"},
        {"DOUBLE", "-2.2250738585072014e-308", NORVANE_PROP_TYPE_DOUBLE, "-2.22507e-308"},
        {"DOUBLE", "0.1", NORVANE_PROP_TYPE_DOUBLE, "0.1"},
        {"DECIMAL(65,30)", "-99999999999999999999999999999999999.999999999999999999999999999999",
         NORVANE_PROP_TYPE_DOUBLE, "-1e+35"},
        {"DECIMAL(6,2)", "0.05", NORVANE_PROP_TYPE_DOUBLE, "0.05"},
        {"CHAR(3)", "'abc'", NORVANE_PROP_TYPE_STRING, "abc"},
        {"VARCHAR(10)", "''", NORVANE_PROP_TYPE_STRING, ""},
        {"TEXT", "'Weiche \\\\ ''7'' \"8\"'", NORVANE_PROP_TYPE_STRING, "Weiche \\ '7' \"8\""},
        {"ENUM('links', 'rechts')", "'rechts'", NORVANE_PROP_TYPE_STRING, "rechts"},
        {"SET('a', 'b')", "'a,b'", NORVANE_PROP_TYPE_STRING, "a,b"},
        {"DATE", "'1000-01-01'", NORVANE_PROP_TYPE_STRING, "1000-01-01"},
        {"DATETIME(3)", "'9999-12-31 23:59:59.999'", NORVANE_PROP_TYPE_STRING, "9999-12-31 23:59:59.999"},
        {"TIME", "'-838:59:59'", NORVANE_PROP_TYPE_STRING, "-838:59:59"},
        {"YEAR", "2155", NORVANE_PROP_TYPE_STRING, "2155"},
        {"JSON", "'{\"a\": 1}'", NORVANE_PROP_TYPE_STRING, "{\"a\": 1}"},
    };
    const int count = static_cast<int>(sizeof(columns) / sizeof(columns[0]));
    std::string create = "CREATE TABLE extremes (id INT";
    std::string insert = "INSERT INTO extremes VALUES (1";
    // Each entry gets a column named by its index, so a type may appear more than once; building
    // both statements in one loop keeps columns and values aligned.
    for (int c = 0; c < count; ++c) {
        create += ", c" + std::to_string(c) + " " + columns[c].sqlType;
        insert += std::string(", ") + columns[c].value;
    }
    ASSERT_EQ(database_.execute(create + ");\n" + insert + ");\nINSERT INTO extremes (id) VALUES (2);"), 0)
        << database_.error();

    auto check = [&](CDataset& row, bool nullRow) {
        ASSERT_EQ(row.size(), count + 1);
        for (int c = 0; c < count; ++c) {
            SCOPED_TRACE(std::string(columns[c].sqlType) + " " + columns[c].value + (nullRow ? " NULL" : ""));
            IProp* property = prop(row, ("c" + std::to_string(c)).c_str());
            ASSERT_NE(property, nullptr);
            // Column 0 is id, so entry c sits at index c + 1, and the lookup by name must give
            // that same property.
            EXPECT_EQ(property, row[c + 1]);
            EXPECT_EQ(property->propType(), columns[c].type);
            const char* noValue = columns[c].type == NORVANE_PROP_TYPE_STRING ? "" : "0";
            EXPECT_STREQ(property->asChar(), nullRow ? noValue : columns[c].text);
        }
    };
    // An ASSERT inside a lambda leaves only the lambda, so the checks after it still run.
    std::string log = capturedOutput([&] { ASSERT_EQ(db.getResult("SELECT * FROM extremes ORDER BY id"), 0); });
    EXPECT_TRUE(contains(log, "holds a value its property cannot take, left out")) << log;
    auto rows = takeRows(db);
    ASSERT_EQ(rows.size(), 2u);
    check(*rows[0], false);
    check(*rows[1], true);
    // Each row is read again through a bound select and must give the same properties as the plain
    // statement.
    for (int id = 1; id <= 2; ++id) {
        capturedOutput([&] { ASSERT_EQ(db.getResult(rowOf("extremes", id)), 0); });
        auto bound = takeRows(db);
        ASSERT_EQ(bound.size(), 1u);
        check(*bound[0], id == 2);
    }
}

// Texts and blobs come back whole, whatever bytes they hold, through a plain
// statement, a bound select and a copy of the row.
TEST_F(CDatabaseTest, TextsAndBlobsComeBackWhole)
{
    std::string large(1 << 20, 'x');
    // A NUL every 4099 bytes lands at a different offset of each 4096-byte block, at 0, 3, 6 and
    // so on, so the NULs do not line up with buffers of that size.
    for (size_t at = 0; at < large.size(); at += 4099) {
        large[at] = '\0';
    }
    // Values with a NUL need an explicit length, because a string made from a plain literal would
    // end at the NUL.
    const struct {
        const char* what;
        std::string value;
        bool isText; // also stored in the text column
    } cases[] = {
        {"NUL inside", std::string("Lok\0 7", 6), true},
        {"NUL only", std::string(1, '\0'), true},
        {"quotes", "it's \"quoted\" ''", true},
        {"backslashes", "C:\\ruvo\\n\\0\\", true},
        {"invalid UTF-8", "\xff\xfe\xc3\x28 \xe2\x82", false},
        {"1 MB with NULs", large, true},
    };
    ASSERT_EQ(database_.execute("CREATE TABLE bytes (id INT, text LONGTEXT, data LONGBLOB)"), 0) << database_.error();
    int id = 0;
    for (const auto& c : cases) {
        ++id;
        // Invalid UTF-8 goes into the blob only; text stays NULL in that row, which is why an
        // empty text is expected for it below.
        if (c.isText) {
            db.query("INSERT INTO bytes VALUES (?, ?, ?)", {std::to_string(id), c.value, c.value});
        } else {
            db.query("INSERT INTO bytes (id, data) VALUES (?, ?)", {std::to_string(id), c.value});
        }
    }

    ASSERT_EQ(db.getResult("SELECT * FROM bytes ORDER BY id"), 0);
    auto plain = takeRows(db);
    ASSERT_EQ(plain.size(), sizeof(cases) / sizeof(cases[0]));
    id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(db.getResult(rowOf("bytes", ++id)), 0);
        auto bound = takeRows(db);
        ASSERT_EQ(bound.size(), 1u);
        // The copy is compared as well: copying a row must not cut a value at a NUL.
        CDataset copy(*plain[id - 1]);
        for (CDataset* row : {plain[id - 1].get(), bound[0].get(), &copy}) {
            EXPECT_EQ(wholeText(prop(*row, "data")), c.value);
            EXPECT_EQ(wholeText(prop(*row, "text")), c.isText ? c.value : "");
        }
        EXPECT_TRUE(*prop(copy, "data") == prop(*plain[id - 1], "data"));
    }
}

// The server's message may quote a bound value; the log line leaves it out,
// the thrown text for the caller keeps it. Error lines go through the logger
// only.
TEST_F(CDatabaseTest, ErrorLinesCarryNoBoundValues)
{
    ASSERT_EQ(database_.execute("CREATE TABLE names (name VARCHAR(40) PRIMARY KEY)"), 0) << database_.error();
    const std::string secret = "geheim-4711";
    // This insert succeeds; the primary key makes the same value fail below with the duplicate
    // error 1062.
    db.query("INSERT INTO names VALUES (?)", {secret});
    std::string thrown;
    std::string log = capturedOutput([&] {
        try {
            db.query("INSERT INTO names VALUES (?)", {secret});
        } catch (const std::string& error) {
            thrown = error;
        }
    });
    EXPECT_TRUE(contains(thrown, "Duplicate entry '" + secret)) << thrown;
    EXPECT_TRUE(contains(log, "ErrorNo(1062)")) << log;
    EXPECT_FALSE(contains(log, secret)) << log;

    // With logging off, two failed statements and a refused login must print nothing at all; a
    // line that still appeared would have bypassed the logger. The old level is put back because
    // the logger outlives this test.
    norvane::tools::CLogger* logger = norvane::tools::CLogger::getInstance();
    norvane::tools::log_level_t level = logger->getLogLevel();
    logger->setLogLevel(norvane::tools::LOG_LEVEL_OFF);
    log = capturedOutput([&] {
        EXPECT_THROW(db.query("INSERT INTO names VALUES (?)", {secret}), std::string);
        EXPECT_THROW(db.getResult("SELECT * FROM no_such_view"), std::string);
        CDatabase refused;
        EXPECT_EQ(refused.connect("localhost", TestDatabase::user(), "wrong", database_.name()), -1);
    });
    logger->setLogLevel(level);
    EXPECT_EQ(log, "");
}

// A column is found by name, the last one of a name winning, before and
// after the row is changed.
TEST_F(CDatabaseTest, ColumnsAreFoundByNameBeforeAndAfterTheRowChanges)
{
    ASSERT_EQ(db.getResult("SELECT 1 AS a, 'x' AS b, 2 AS a"), 0);
    auto rows = takeRows(db);
    ASSERT_EQ(rows.size(), 1u);
    CDataset& row = *rows[0];
    EXPECT_EQ(prop(row, "a")->asInt(), 2);
    EXPECT_STREQ(prop(row, "b")->asChar(), "x");
    EXPECT_EQ(prop(row, "c"), nullptr);

    IProp* added = norvane::parameter::PropertyFactory::getInstance("c", norvane::parameter::NORVANE_PROP_TYPE_INTEGER);
    row.add(added);
    // The same pointer comes back, so the row holds the added property itself.
    EXPECT_EQ(prop(row, "c"), added);
    EXPECT_EQ(prop(row, "a")->asInt(), 2);
    // Three properties remain, b and c among them. A lookup of "a" now gives null and does not
    // fall back to the earlier column of that name.
    row.remove(prop(row, "a"));
    EXPECT_EQ(prop(row, "a"), nullptr);
    EXPECT_STREQ(prop(row, "b")->asChar(), "x");
    EXPECT_EQ(row.size(), 3);
}

TEST_F(CDatabaseTest, ResultSetsAndTheirAbsence)
{
    // No rows but a result set.
    ASSERT_EQ(db.getResult(byId("v_elements", 12345)), 0);
    ASSERT_NE(db.result, nullptr);
    EXPECT_EQ(db.result->size(), 0);
    ASSERT_EQ(db.getResult("SELECT * FROM v_elements WHERE 1 = 0"), 0);
    EXPECT_EQ(db.result->size(), 0);

    // No result set at all.
    EXPECT_EQ(db.getResult("DO 1"), -1);
    // Even after -1 there is a result, only without rows. The return value tells that a statement
    // had no result set, not a null pointer; db.result becomes null through clearResult.
    ASSERT_NE(db.result, nullptr);
    EXPECT_EQ(db.result->size(), 0);
    db.clearResult();
    EXPECT_EQ(db.result, nullptr);
}

TEST_F(CDatabaseTest, FailedStatementsThrowTheirErrorText)
{
    testing::internal::CaptureStdout();
    try {
        db.getResult("SELECT * FROM no_such_view");
        ADD_FAILURE() << "no error thrown";
    } catch (const std::string& error) {
        // The text holds the error number, the SQLSTATE and the quoted message, with a newline at
        // the end. Only both ends are compared, since the message between them names the database.
        EXPECT_EQ(error.rfind("Error 1146 (42S02): \"", 0), 0u) << error;
        EXPECT_EQ(error.substr(error.size() - 2), "\"\n");
    }
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Query not successful"), std::string::npos);
    EXPECT_NE(printed.find("Error 1146 (42S02)"), std::string::npos);

    testing::internal::CaptureStdout();
    // A plain query, a bound select and a procedure call have to throw just as the plain select
    // did.
    EXPECT_THROW(db.query("DELETE FROM no_such_table"), std::string);
    EXPECT_THROW(db.getResult(byId("no_such_view", 1)), std::string);
    EXPECT_THROW(db.call("noSuchProcedure(?)"), std::string);
    testing::internal::GetCapturedStdout();
    // The connection goes on working.
    EXPECT_EQ(db.call("databaseID(?)"), 1);
}

TEST_F(CDatabaseTest, CallRefusesResultColumnsOtherThanIntegers)
{
    // DELIMITER is a command of the mysql client, not of the server. It keeps the semicolons
    // inside the first body from ending the statement; the empty body of withoutId needs no such
    // change.
    ASSERT_EQ(database_.execute("DELIMITER //\n"
                                "CREATE PROCEDURE withText(OUT x INT)\n"
                                "BEGIN\n"
                                "    SELECT 'a' AS letter;\n"
                                "    SET x = 1;\n"
                                "END //\n"
                                "DELIMITER ;\n"
                                "CREATE PROCEDURE withoutId(OUT x INT) BEGIN END;"),
              0)
        << database_.error();
    testing::internal::CaptureStderr();
    try {
        // withText also returns a text column, which call cannot take as a number. The error
        // describes that column, from its name to its type.
        db.call("withText(?)");
        ADD_FAILURE() << "no error thrown";
    } catch (const std::string& error) {
        EXPECT_EQ(error.rfind("name: letter\n", 0), 0u) << error;
        std::string end = "unexpected type: " + std::to_string(MYSQL_TYPE_VAR_STRING) + "\n";
        ASSERT_GE(error.size(), end.size());
        EXPECT_EQ(error.substr(error.size() - end.size()), end);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("ERROR: \nname: letter\n", 0), 0u);

    // An OUT parameter that the procedure never sets is NULL, and call gives 0 for it. The next
    // line shows that the connection survived the error above.
    EXPECT_EQ(db.call("withoutId(?)"), 0);
    EXPECT_EQ(db.call("databaseID(?)"), 1);
}

TEST_F(CDatabaseTest, RefusesSelectsWithNamesThatAreNotPlain)
{
    CDbQSelect select = allOf("v_elements");
    select.tables.elements[0].name = "v_elements; DROP TABLE objects";
    testing::internal::CaptureStdout();
    EXPECT_THROW(db.getResult(select), std::string);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Statement refused"), std::string::npos);
    ASSERT_EQ(db.getResult(allOf("objects")), 0);
}

// An update of one column of the row `id`, as the database manager builds it.
CDbQUpdate columnUpdate(const char* view, const char* column, const char* value, int id)
{
    // The view's name goes into the table list, the assignment and the condition, so a spoiled
    // name reaches all three.
    CDbQUpdate update;
    update.tables.add(CDbTable(view));
    CDbAssignment assignment;
    assignment.tablefield = tableField(view, column);
    assignment.value.set(value);
    update.assignments.add(assignment);
    update.conditions.add(CDbCondition(tableField(view, "id"), std::to_string(id).c_str()));
    return update;
}

TEST_F(CDatabaseTest, BuiltUpdatesBindTheirValuesAndRefuseNamesThatAreNotPlain)
{
    int id = db.call(NEW_TURNOUT, turnoutValues("W"));
    // No update names this turnout; its name must still be X at the end, which shows that the
    // conditions limited each update to one row.
    int other = db.call(NEW_TURNOUT, turnoutValues("X"));
    ASSERT_GT(id, 0);
    const std::string name = "it's a \\ \"test\"; DROP TABLE objects; --";
    EXPECT_EQ(db.query(columnUpdate("v_turnouts", "name", name.c_str(), id)), 0);
    // Numbers are bound as text too, and the server converts them: 750 is read back as an integer.
    EXPECT_EQ(db.query(columnUpdate("v_turnouts", "pulseDuration", "750", id)), 0);

    // Each name breaks the rules in its own way: a semicolon and blanks, a backquote, and the star
    // that only a select list may hold.
    for (const char* column : {"name; DROP TABLE objects", "name`", "*"}) {
        std::string printed = capturedOutput(
            [&] { EXPECT_THROW(db.query(columnUpdate("v_turnouts", column, "Y", id)), std::string) << column; });
        EXPECT_TRUE(contains(printed, "Statement refused")) << column;
    }
    EXPECT_THROW(db.query(columnUpdate("v_turnouts; DELETE FROM objects", "name", "Y", id)), std::string);

    ASSERT_EQ(db.getResult(byId("v_turnouts", id)), 0);
    auto rows = takeRows(db);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(wholeText(prop(*rows[0], "name")), name);
    EXPECT_EQ(prop(*rows[0], "pulseDuration")->asInt(), 750);
    ASSERT_EQ(db.getResult(byId("v_turnouts", other)), 0);
    rows = takeRows(db);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(wholeText(prop(*rows[0], "name")), "X");
}

TEST_F(CDatabaseTest, ReconnectsAfterTheConnectionWasLost)
{
    // CONNECTION_ID differs for each server connection, so comparing it at the end proves that a
    // new one was opened.
    ASSERT_EQ(db.getResult("SELECT CONNECTION_ID() AS connection"), 0);
    int connection = prop(*takeRows(db)[0], "connection")->asInt();

    CDatabase killer;
    ASSERT_EQ(connect(killer), 0);
    // The kill comes from a second connection, so db learns of its loss only when it sends its
    // next statement.
    killer.query("KILL CONNECTION ?", {std::to_string(connection)});

    // The statement sent into the lost connection may fail; the next one runs
    // on a new connection.
    testing::internal::CaptureStdout();
    try {
        db.call("databaseID(?)");
    } catch (const std::string&) {
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(db.call("databaseID(?)"), 1);
    ASSERT_EQ(db.getResult("SELECT CONNECTION_ID() AS connection"), 0);
    EXPECT_NE(prop(*takeRows(db)[0], "connection")->asInt(), connection);
}

TEST(CDatabaseWithoutServerTest, NothingRunsWithoutAConnection)
{
    CDatabase db;
    EXPECT_FALSE(db.isConnected());
    // Null statements give -1, and an empty or null procedure gives 0, without an exception. A
    // real call without a connection also returns -1, whereas query and getResult throw.
    EXPECT_EQ(db.query(nullptr), -1);
    EXPECT_EQ(db.query(nullptr, {"1"}), -1);
    EXPECT_EQ(db.call(""), 0);
    EXPECT_EQ(db.call(nullptr), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(db.call("databaseID(?)"), -1);
    EXPECT_THROW(db.query("DO 1"), std::string);
    EXPECT_THROW(db.getResult("SELECT 1"), std::string);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(db.close(), 0);
}

namespace {

// A connection whose result bindings cannot be had while `starved` is set.
class StarvedDatabase : public CDatabase {
public:
    bool starved = false;

protected:
    st_mysql_bind* allocateBindings_(unsigned int count) override
    {
        // Null stands for bindings that could not be allocated. With starved off the base class
        // does the work, so the same object can fail first and recover later.
        return starved ? nullptr : CDatabase::allocateBindings_(count);
    }
};

class StarvedDatabaseTest : public CDatabaseTest {
protected:
    TempFolder folder;
};

} // namespace

TEST_F(StarvedDatabaseTest, MissingResultBindingsStopTheCallAndAskForARestart)
{
    // The script leaves a file behind, whose presence at the end proves that restart_command was
    // run.
    std::string script = folder.script("restart.sh", "touch " + folder.path + "/restarted\n");

    StarvedDatabase starving;
    ASSERT_EQ(connect(starving), 0);
    // The new configuration repeats db_socket beside restart_command, so that a later connection
    // would still reach the test server.
    ASSERT_EQ(folder.configure("restart_command = " + script + "\ndb_socket = " + TestDatabase::socket() + "\n"), 0);
    starving.starved = true;
    testing::internal::CaptureStderr();
    EXPECT_THROW(starving.call("databaseID(?)"), std::string);
    CDbQSelect select = byId("v_elements", 1);
    EXPECT_THROW(starving.getResult(select), std::string);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Cannot allocate output buffers\n"), std::string::npos);
    // Looked up without waiting, so the script must have finished by the time the failed calls are
    // over.
    EXPECT_EQ(access((folder.path + "/restarted").c_str(), F_OK), 0);

    starving.starved = false;
    // The failures must not cost the connection: with bindings to be had again, the next call
    // works.
    EXPECT_EQ(starving.call("databaseID(?)"), 1);
}

namespace {

class TypeMapping : public CDatabase {
public:
    using CDatabase::translateType_;
};

} // namespace

TEST(CDatabaseWithoutServerTest, ColumnTypesMapToPropertyTypes)
{
    using namespace norvane::parameter;
    // ENUM maps to an integer here, yet the ENUM column in RowsHoldTheValuesOfEveryColumnType
    // reads as a string: the server reports such columns as MYSQL_TYPE_STRING with a flag, so this
    // code does not turn up for them.
    const std::pair<int, norvane_prop_t> cases[] = {
        {MYSQL_TYPE_DECIMAL, NORVANE_PROP_TYPE_DOUBLE},   {MYSQL_TYPE_NEWDECIMAL, NORVANE_PROP_TYPE_DOUBLE},
        {MYSQL_TYPE_FLOAT, NORVANE_PROP_TYPE_DOUBLE},     {MYSQL_TYPE_NULL, NORVANE_PROP_TYPE_INTEGER},
        {MYSQL_TYPE_INT24, NORVANE_PROP_TYPE_INTEGER},    {MYSQL_TYPE_ENUM, NORVANE_PROP_TYPE_INTEGER},
        {MYSQL_TYPE_BIT, NORVANE_PROP_TYPE_INTEGER},      {MYSQL_TYPE_TIMESTAMP, NORVANE_PROP_TYPE_STRING},
        {MYSQL_TYPE_YEAR, NORVANE_PROP_TYPE_STRING},      {MYSQL_TYPE_SET, NORVANE_PROP_TYPE_STRING},
        {MYSQL_TYPE_BLOB, NORVANE_PROP_TYPE_STRING},      {MYSQL_TYPE_VAR_STRING, NORVANE_PROP_TYPE_STRING},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TypeMapping::translateType_(c.first), c.second) << "column type " << c.first;
    }
}
