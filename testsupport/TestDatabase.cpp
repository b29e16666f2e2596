/*
 * Gives a test a database on the configured server through one connection, opened by the first
 * create() and kept until the object goes. create() makes the database, selects it and runs the
 * schema files through SqlScript; execute() then runs further scripts in it. Failures leave their
 * text in error__ and come back as -1, while created__ tells execute() and drop() whether there is
 * a database to work on.
 */
#include "testsupport/TestDatabase.h"

#include <dirent.h>
#include <mysql.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "testsupport/SqlScript.h"
#include "tools/Configuration.h"

namespace norvane {
namespace testsupport {

using tools::Configuration;

namespace {

// Every database a test makes starts with this prefix; the server script
// grants the database user these names.
const char* const NAME_PREFIX = "ruvotest_";

std::atomic<int> databasesMade(0);

} // namespace

TestDatabase::TestDatabase() : connection__(nullptr), name__(), error__(), created__(false)
{
    // The pid keeps concurrent test processes apart; the counter keeps the
    // databases of one process apart.
    name__ = std::string(NAME_PREFIX) + std::to_string(getpid()) + "_" + std::to_string(databasesMade++);
}

TestDatabase::~TestDatabase()
{
    // Dropping needs the connection, so it comes before the close.
    drop();
    if (connection__ != nullptr) {
        mysql_close(connection__);
    }
}

std::string TestDatabase::socket()
{
    // Asked anew on each call, so connect__() goes by the settings of that moment.
    return Configuration::getInstance()->get(Configuration::KEY_DB_SOCKET);
}

std::string TestDatabase::user()
{
    return Configuration::getInstance()->get(Configuration::KEY_DB_USER);
}

std::string TestDatabase::password()
{
    return Configuration::getInstance()->get(Configuration::KEY_DB_PASSWORD);
}

std::string TestDatabase::schemaFolder()
{
    return NORVANE_DB_SCHEMA_DIR;
}

const std::string& TestDatabase::name() const
{
    return name__;
}

const std::string& TestDatabase::error() const
{
    return error__;
}

// Returns -1 so that callers can pass it straight on; the client library's own message is added
// when the connection holds one.
int TestDatabase::fail__(const std::string& what)
{
    error__ = what;
    if (connection__ != nullptr && mysql_errno(connection__) != 0) {
        error__ += ": " + std::string(mysql_error(connection__));
    }
    return -1;
}

int TestDatabase::connect__()
{
    if (connection__ != nullptr) {
        return 0;
    }
    connection__ = mysql_init(nullptr);
    if (connection__ == nullptr) {
        return fail__("no connection handle");
    }
    if (mysql_real_connect(connection__, "localhost", user().c_str(), password().c_str(), nullptr, 0,
                           socket().c_str(), 0) == nullptr) {
        // The message is built before the close, because fail__() reads the reason from the
        // handle. Clearing the pointer lets a later create() try again.
        int result = fail__("database server not reachable at " + socket() +
                            " (start it with scripts/db-server and point RUVO_CONFIG at its configuration)");
        mysql_close(connection__);
        connection__ = nullptr;
        return result;
    }
    return 0;
}

// Takes one statement per call: the connection is opened without the multi-statement flag, hence
// the splitting by SqlScript.
int TestDatabase::run__(const std::string& statement)
{
    if (mysql_real_query(connection__, statement.c_str(), statement.size()) != 0) {
        return fail__("statement failed: " + statement);
    }
    // Procedures answer with result sets; they must be read before the next statement.
    int status = 0;
    do {
        MYSQL_RES* result = mysql_store_result(connection__);
        if (result != nullptr) {
            mysql_free_result(result);
        }
        // 0 means another result follows, -1 that none is left, and a positive value that a later
        // one failed.
        status = mysql_next_result(connection__);
    } while (status == 0);
    if (status > 0) {
        return fail__("statement failed: " + statement);
    }
    return 0;
}

int TestDatabase::create()
{
    if (connect__() != 0) {
        return -1;
    }
    // A database of the same name can only be left over from a crashed
    // process of the same pid: no live test uses it.
    if (run__("DROP DATABASE IF EXISTS " + name__) != 0 ||
        run__("CREATE DATABASE " + name__ + " CHARACTER SET utf8mb4") != 0) {
        return -1;
    }
    // Set before the schema is loaded, so that drop() also removes a database whose loading failed
    // half-way.
    created__ = true;
    if (mysql_select_db(connection__, name__.c_str()) != 0) {
        return fail__("cannot use " + name__);
    }

    std::vector<std::string> files;
    DIR* folder = opendir(schemaFolder().c_str());
    if (folder == nullptr) {
        return fail__("no schema folder " + schemaFolder());
    }
    while (dirent* entry = readdir(folder)) {
        std::string file = entry->d_name;
        if (file.size() > 4 && file.compare(file.size() - 4, 4, ".sql") == 0) {
            files.push_back(file);
        }
    }
    closedir(folder);
    // readdir() promises no order. The names sort as text, so 10.sql would run before 2.sql.
    std::sort(files.begin(), files.end());

    for (const std::string& file : files) {
        std::vector<std::string> statements;
        if (!SqlScript::readFile(schemaFolder() + "/" + file, statements)) {
            return fail__("cannot read " + file);
        }
        for (const std::string& statement : statements) {
            if (run__(statement) != 0) {
                return -1;
            }
        }
    }
    return 0;
}

int TestDatabase::execute(const std::string& script)
{
    if (!created__) {
        return fail__("no database made yet");
    }
    // Stops at the first failure; the statements before it have already run.
    for (const std::string& statement : SqlScript::statements(script)) {
        if (run__(statement) != 0) {
            return -1;
        }
    }
    return 0;
}

void TestDatabase::drop()
{
    if (!created__ || connection__ == nullptr) {
        return;
    }
    run__("DROP DATABASE IF EXISTS " + name__);
    // Makes the destructor's call do nothing after an explicit drop(), and execute() refuse until
    // the next create().
    created__ = false;
}

} // namespace testsupport
} // namespace norvane
