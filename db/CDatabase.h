#ifndef NORVANE_DB_CDATABASE_H
#define NORVANE_DB_CDATABASE_H

#include <memory>
#include <string>
#include <vector>

#include "db/CDataset.h"
#include "db/CDatasetContainer.h"
#include "db/CResultColumns.h"
#include "db/query/CDbQSelect.h"
#include "db/query/CDbQUpdate.h"
#include "parameter/IProp.h"

struct st_mysql;
struct st_mysql_res;
struct st_mysql_stmt;
struct st_mysql_bind;
struct st_mysql_field;

namespace norvane {
namespace database {

// The connection to the system's MariaDB database over the local socket
// (configuration key db_socket). Failing statements are reported by throwing
// their error text as a std::string and logging it; the log line of a
// prepared statement's error leaves out the server's message, which may quote
// a bound value. Values are always bound parameters; they are neither part of
// a statement's text nor logged.
class CDatabase {
public:
    CDatabase();
    CDatabase(const CDatabase&) = delete;
    CDatabase& operator=(const CDatabase&) = delete;
    virtual ~CDatabase();

    // 0 when connected, -1 when not (the error is logged).
    // The client reconnects by itself when the server went away.
    int connect(const std::string& server, const std::string& user, const std::string& password,
                const std::string& database);
    // False before connect(), after close() and after the server was
    // reported gone (unreachable, went away, connection lost).
    bool isConnected();
    int close();
    // The server's number of the connection; it changes when the client
    // reconnects by itself, which ends any open transaction. 0 without one.
    unsigned long connectionId();

    // A statement that returns no rows to the caller; -1 for a null statement.
    int query(const char* statement);
    // The same with "?" placeholders, the n-th bound to the n-th value as text.
    int query(const char* statement, const std::vector<std::string>& values);
    // The same for a built update; its values are bound, its names must be
    // plain identifiers or the statement is refused.
    int query(const CDbQUpdate& update);

    // Runs a statement that returns rows and keeps them in `result`: 0 when
    // the server returned a result set (possibly empty), -1 when none.
    int getResult(const std::string& statement);
    // The same for a built select; its values are bound, its names must be
    // plain identifiers or the statement is refused.
    int getResult(CDbQSelect select);
    void clearResult();

    // Runs "CALL " + statement, whose first "?" is the procedure's integer
    // OUT parameter, and gives the value the procedure put there. An empty
    // statement runs nothing and gives 0; -1 when no statement could be made.
    int call(const char* statement);
    // The same with the second and later placeholders bound to the values.
    int call(const char* statement, const std::vector<std::string>& values);

    CDatasetContainer* result;

protected:
    int storeResult();
    void freeResult();
    CDataset* buildSet_(char** row);
    static parameter::norvane_prop_t translateType_(int columnType);
    void showError();
    std::string printError();
    // The result bindings of a prepared statement, one per column, or null
    // when there is no memory for them.
    virtual st_mysql_bind* allocateBindings_(unsigned int count);

    st_mysql* database_;

private:
    [[noreturn]] void printStmtErrorAndThrow__(st_mysql_stmt* statement, int step);
    void noteError__(unsigned int code);
    [[noreturn]] void fail__(const std::string& text);
    static void logError__(const std::string& text);
    [[noreturn]] void outOfBindings__();
    void requireConnection__();
    // Throws, with an error line, when a name of the statement is no plain identifier.
    static void refuseUnlessNamesValid__(const IDbQueryElement& statement, const std::string& text);
    void execute__(const char* statement);
    void discardMoreResults__();
    st_mysql_stmt* prepare__(const std::string& text, unsigned int expectedPlaceholders, int step);
    // Binds every value as a text to the placeholders of the prepared
    // statement and runs it; throws, numbering the failed step.
    void bindTextsAndExecute__(st_mysql_stmt* prepared, const std::vector<std::string>& values, int bindStep,
                               int executeStep);
    // Works out the columns of the result being read, once for all its rows.
    void describeColumns__(const st_mysql_field* fields, unsigned int count);
    // Sets a column's property of a row of that result from the column's text.
    void setColumn__(CDataset* row, long column, const char* data, unsigned long length);

    st_mysql_res* sql_result__;
    bool connected__;
    std::shared_ptr<const CResultColumns> columns__;
    // The client's type of each column.
    std::vector<int> columnTypes__;
};

} // namespace database
} // namespace norvane

#endif
