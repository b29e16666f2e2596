#ifndef NORVANE_TESTSUPPORT_TESTDATABASE_H
#define NORVANE_TESTSUPPORT_TESTDATABASE_H

#include <string>

struct st_mysql;

namespace norvane {
namespace testsupport {

// A database of one test's own on the configured server (socket, user and
// password from the installation configuration): made from the product's
// schema with a name no other test uses, and dropped again at the end, so
// tests that change tables run side by side.
class TestDatabase {
public:
    TestDatabase();
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // Makes the database and loads the schema. 0, or -1 with error() telling why.
    int create();
    // Drops the database; the destructor does it too.
    void drop();

    // Runs statements (one script, "DELIMITER" lines allowed) in this database
    // for a test's own set-up. 0, or -1 with error() telling why.
    int execute(const std::string& script);

    const std::string& name() const;
    const std::string& error() const;

    static std::string socket();
    static std::string user();
    static std::string password();
    // The folder of the schema's SQL files, loaded in name order.
    static std::string schemaFolder();

private:
    int connect__();
    int run__(const std::string& statement);
    int fail__(const std::string& what);

    st_mysql* connection__;
    std::string name__;
    std::string error__;
    bool created__;
};

} // namespace testsupport
} // namespace norvane

#endif
