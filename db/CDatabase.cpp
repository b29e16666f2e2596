/*
 * Runs SQL on a MySQL server through the C client library and turns the rows of a select into
 * datasets. Statements with values are prepared and get each value bound as text; those without
 * values are sent as plain text. Both kinds of select describe their columns first, then add one
 * dataset per row to `result`, which lives until the next select or clearResult(). Most failures
 * are logged and thrown as a std::string, while connect() returns -1. The methods share one client
 * handle, so the results of a statement must be read to their end before the next is sent.
 */
#include "db/CDatabase.h"

#include <errmsg.h>
#include <mysql.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>

#include "parameter/TProp.h"
#include "tools/CLogger.h"
#include "tools/Configuration.h"

namespace norvane {
namespace database {

using parameter::IProp;
using parameter::norvane_prop_t;
using parameter::TProp;
using tools::CLogger;
using tools::Configuration;
using tools::LOG_LEVEL_BASIC;

namespace {

// Step numbers of the prepared-statement operations, written after " Line: ".
enum statement_step_t {
    // The tens tell the operation: call() counts from 1, query() from 11 and getResult() from 21.
    // An error text with step 23 therefore comes from executing a prepared select.
    STEP_CALL_PREPARE = 1,
    STEP_CALL_BIND_PARAMETERS = 2,
    STEP_CALL_EXECUTE = 3,
    STEP_CALL_METADATA = 4,
    STEP_CALL_BIND_RESULTS = 5,
    STEP_CALL_FETCH = 6,
    STEP_CALL_NEXT_RESULT = 7,
    STEP_QUERY_PREPARE = 11,
    STEP_QUERY_BIND_PARAMETERS = 12,
    STEP_QUERY_EXECUTE = 13,
    STEP_QUERY_NEXT_RESULT = 14,
    STEP_SELECT_PREPARE = 21,
    STEP_SELECT_BIND_PARAMETERS = 22,
    STEP_SELECT_EXECUTE = 23,
    STEP_SELECT_METADATA = 24,
    STEP_SELECT_STORE = 25,
    STEP_SELECT_BIND_RESULTS = 26,
    STEP_SELECT_FETCH = 27
};

// A column value is read into a buffer of this size first; longer values
// are fetched again into a buffer of their own length.
const unsigned long FIRST_COLUMN_BUFFER = 256;

// Closes a prepared statement however its operation ends.
class StatementGuard {
public:
    explicit StatementGuard(MYSQL_STMT* statement) : statement__(statement) {}
    ~StatementGuard()
    {
        // Closing comes after an error text has been built, because the throw unwinds to this
        // point only once the message is read from the statement.
        if (statement__ != nullptr) {
            mysql_stmt_close(statement__);
        }
    }
    // A copy would close the same statement a second time.
    StatementGuard(const StatementGuard&) = delete;
    StatementGuard& operator=(const StatementGuard&) = delete;

private:
    MYSQL_STMT* statement__;
};

// Frees result metadata and result bindings however an operation ends.
class ResultGuard {
public:
    // Both members start out null, so an operation may end before it has set either of them.
    ResultGuard() : metadata(nullptr), bindings(nullptr) {}
    ~ResultGuard()
    {
        if (metadata != nullptr) {
            mysql_free_result(metadata);
        }
        // Matches the new[] in allocateBindings_; deleting a null pointer does nothing.
        delete[] bindings;
    }
    ResultGuard(const ResultGuard&) = delete;
    ResultGuard& operator=(const ResultGuard&) = delete;

    MYSQL_RES* metadata;
    MYSQL_BIND* bindings;
};

// Binds every value as a text parameter from the given placeholder on.
void bindTexts(std::vector<MYSQL_BIND>& bindings, std::vector<unsigned long>& lengths,
               const std::vector<std::string>& values, size_t first)
{
    for (size_t i = 0; i < values.size(); ++i) {
        // With first = 1, as in call(), values[0] goes to the second placeholder and the first one
        // stays free. Both vectors must already have their full size, since the binding keeps
        // addresses into them.
        MYSQL_BIND& binding = bindings[first + i];
        lengths[first + i] = values[i].size();
        binding.buffer_type = MYSQL_TYPE_STRING;
        // MYSQL_BIND has no const buffer pointer, but the library only reads parameter buffers.
        // The strings must stay alive and unchanged until the statement is executed.
        binding.buffer = const_cast<char*>(values[i].data());
        binding.buffer_length = values[i].size();
        binding.length = &lengths[first + i];
    }
}

// Reads a column's whole text with `parse` (a strto* reader); false when the
// text is empty or `parse` does not take all of it. Column values are not
// always closed by a NUL, so the text is read from a copy that is.
template <typename N, typename F>
bool wholeText(const char* data, unsigned long length, N& value, F parse)
{
    if (length == 0) {
        return false;
    }
    std::string text(data, length);
    char* end = nullptr;
    value = parse(text.c_str(), &end);
    // For "12abc" the reader stops at the "a" and the text is refused. The same happens with a NUL
    // byte inside the value, as the reader stops there, short of the full length.
    return end == text.c_str() + length;
}

// The server writes numbers in the plain form that from_chars reads, which
// is much quicker than strtoll and strtod and gives the same value; any
// other text (blanks, a plus sign, overflow) is read as strtoll and strtod
// read it. An integer out of the range of long long is refused.
bool integerOf(const char* data, unsigned long length, long long& value)
{
    std::from_chars_result read = std::from_chars(data, data + length, value);
    // Both tests are needed: "12abc" reads without an error, but leaves the pointer short of the
    // end.
    if (read.ec == std::errc() && read.ptr == data + length) {
        return true;
    }
    // strtoll sets errno on overflow but never clears it, so a leftover value would make a good
    // number look out of range.
    errno = 0;
    bool whole =
        wholeText(data, length, value, [](const char* text, char** end) { return std::strtoll(text, end, 10); });
    return whole && errno == 0;
}

bool doubleOf(const char* data, unsigned long length, double& value)
{
    std::from_chars_result read = std::from_chars(data, data + length, value);
    if (read.ec == std::errc() && read.ptr == data + length) {
        return true;
    }
    return wholeText(data, length, value, [](const char* text, char** end) { return std::strtod(text, end); });
}

} // namespace

CDatabase::CDatabase()
    : result(nullptr), database_(nullptr), sql_result__(nullptr), connected__(false), columns__(), columnTypes__()
{
}

CDatabase::~CDatabase()
{
    // Results go before the handle: the rows of an open result are still being read through the
    // connection that mysql_close() ends.
    clearResult();
    freeResult();
    if (database_ != nullptr) {
        mysql_close(database_);
        database_ = nullptr;
    }
}

// Returns 0 on success and -1 on failure, without throwing. After a failed attempt the handle is
// kept, and the next call tries again with it.
int CDatabase::connect(const std::string& server, const std::string& user, const std::string& password,
                       const std::string& database)
{
    // A client handle cannot connect twice; a new connection gets a new handle.
    if (database_ != nullptr && connected__) {
        freeResult();
        mysql_close(database_);
        database_ = nullptr;
        connected__ = false;
    }
    if (database_ == nullptr) {
        database_ = mysql_init(nullptr);
        if (database_ == nullptr) {
            CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                          "no memory for a database connection");
            return -1;
        }
    }
    // Lets the client library reconnect by itself when it finds the connection gone. The option
    // belongs to the handle, so it is set again on each call, before connecting.
    my_bool reconnect = 1;
    mysql_optionsv(database_, MYSQL_OPT_RECONNECT, &reconnect);

    std::string socket = Configuration::getInstance()->get(Configuration::KEY_DB_SOCKET);
    // Port 0 leaves the choice of port to the library; the socket path comes from the
    // configuration.
    if (mysql_real_connect(database_, server.c_str(), user.c_str(), password.c_str(), database.c_str(), 0,
                           socket.c_str(), 0) == nullptr) {
        LOGGER("", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        showError();
        return -1;
    }
    // Read back from the handle, so the log shows the setting the library really holds after
    // connecting.
    my_bool reconnectFlag = 0;
    mysql_get_optionv(database_, MYSQL_OPT_RECONNECT, &reconnectFlag);
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Connected to Db...");
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "reconnect flag %d", reconnectFlag);
    connected__ = true;
    return 0;
}

bool CDatabase::isConnected()
{
    // Tells what is remembered and does not ask the server. A connection that broke unnoticed
    // counts as connected until some statement fails and noteError__ sees the code.
    return connected__;
}

unsigned long CDatabase::connectionId()
{
    // The server gives a new id to each connection, so the number changes when the library has
    // reconnected. Without a handle the answer is 0.
    return database_ != nullptr ? mysql_thread_id(database_) : 0;
}

// May be called repeatedly. Afterwards statements fail in requireConnection__, or return -1 from
// call(), until connect() makes a new handle.
int CDatabase::close()
{
    freeResult();
    if (database_ != nullptr) {
        mysql_close(database_);
        database_ = nullptr;
    }
    connected__ = false;
    return 0;
}

// Never returns: it logs the text and throws it. Callers rely on this and go on without a check of
// their own after a failed step.
void CDatabase::fail__(const std::string& text)
{
    CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Query not successful");
    logError__(text);
    throw text;
}

void CDatabase::logError__(const std::string& text)
{
    // One log line: the error texts end in a line feed.
    size_t end = text.find_last_not_of('\n');
    // A text of nothing but line feeds, or an empty one, becomes an empty log text.
    CLogger::getInstance()->error(text.substr(0, end == std::string::npos ? 0 : end + 1), LOG_LEVEL_BASIC, __FILE__,
                                  __LINE__, __FUNCTION__);
}

void CDatabase::requireConnection__()
{
    // Checks only that a handle exists, not that the server still answers. printError() has a
    // fixed text for the missing handle, so no library call is made on a null pointer.
    if (database_ == nullptr) {
        fail__(printError());
    }
}

// Only sends the statement. The caller must fetch or free its results, and those of any further
// result sets, before sending another one.
void CDatabase::execute__(const char* statement)
{
    requireConnection__();
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "%s", statement);
    if (mysql_real_query(database_, statement, std::strlen(statement)) != 0) {
        fail__(printError());
    }
}

void CDatabase::discardMoreResults__()
{
    while (mysql_more_results(database_)) {
        // The status is 0 when another result is ready, -1 when there is none and positive on an
        // error.
        int status = mysql_next_result(database_);
        if (status > 0) {
            fail__(printError());
        }
        if (status < 0) {
            return;
        }
        // Gives null for a result without rows, such as the closing status of a procedure, and
        // there is then nothing to free.
        MYSQL_RES* rest = mysql_store_result(database_);
        if (rest != nullptr) {
            mysql_free_result(rest);
        }
    }
}

// For statements whose rows are of no interest. A null text gives -1 before the connection is
// touched; errors of the server are thrown.
int CDatabase::query(const char* statement)
{
    if (statement == nullptr) {
        return -1;
    }
    execute__(statement);
    // Rows nobody asked for (a procedure's results) must still be read, or
    // the connection refuses the next statement.
    MYSQL_RES* rows = mysql_store_result(database_);
    if (rows != nullptr) {
        mysql_free_result(rows);
    }
    discardMoreResults__();
    return 0;
}

// Null comes back only when the library cannot create a statement; a text the server refuses and a
// wrong number of placeholders are thrown. The caller owns the statement returned and must close
// it, which the callers here leave to a StatementGuard.
MYSQL_STMT* CDatabase::prepare__(const std::string& text, unsigned int expectedPlaceholders, int step)
{
    MYSQL_STMT* statement = mysql_stmt_init(database_);
    if (statement == nullptr) {
        return nullptr;
    }
    if (mysql_stmt_prepare(statement, text.c_str(), text.size()) != 0) {
        LOGGER("", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        // The next call throws, so the guard has to exist first. It closes the statement while the
        // exception leaves, after the message has been read from it.
        StatementGuard closing(statement);
        printStmtErrorAndThrow__(statement, step);
    }
    unsigned long placeholders = mysql_stmt_param_count(statement);
    if (placeholders != expectedPlaceholders) {
        // Binding fewer or more values than the text asks for would store
        // made-up or lost values.
        mysql_stmt_close(statement);
        fail__("Statement \"" + text + "\" has " + std::to_string(placeholders) + " placeholders for " +
               std::to_string(expectedPlaceholders) + " values\n");
    }
    return statement;
}

void CDatabase::bindTextsAndExecute__(MYSQL_STMT* prepared, const std::vector<std::string>& values, int bindStep,
                                     int executeStep)
{
    // The elements start zeroed, so the fields bindTexts does not set have no stray contents. Both
    // vectors are local, which suffices because the values are sent by the execute below, before
    // they go away.
    std::vector<MYSQL_BIND> parameters(values.size());
    std::vector<unsigned long> lengths(values.size());
    bindTexts(parameters, lengths, values, 0);
    if (mysql_stmt_bind_param(prepared, parameters.data()) != 0) {
        printStmtErrorAndThrow__(prepared, bindStep);
    }
    if (mysql_stmt_execute(prepared) != 0) {
        CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Query not successful");
        printStmtErrorAndThrow__(prepared, executeStep);
    }
}

int CDatabase::query(const char* statement, const std::vector<std::string>& values)
{
    if (statement == nullptr) {
        return -1;
    }
    // Nothing to bind, so the statement takes the plain path and needs no preparing.
    if (values.empty()) {
        return query(statement);
    }
    requireConnection__();
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "%s", statement);
    MYSQL_STMT* prepared = prepare__(statement, values.size(), STEP_QUERY_PREPARE);
    if (prepared == nullptr) {
        fail__(printError());
    }
    StatementGuard closing(prepared);
    bindTextsAndExecute__(prepared, values, STEP_QUERY_BIND_PARAMETERS, STEP_QUERY_EXECUTE);
    // Read whatever result sets the statement produced before the next one.
    int status = 0;
    // The first pass drops the result of the execution itself, each later one the next result set.
    // The status is 0 while more follow, -1 at the end and positive on an error.
    do {
        mysql_stmt_free_result(prepared);
        status = mysql_stmt_next_result(prepared);
    } while (status == 0);
    if (status > 0) {
        printStmtErrorAndThrow__(prepared, STEP_QUERY_NEXT_RESULT);
    }
    return 0;
}

// Names of tables and columns cannot be bound like values and stand in the text itself, so they
// are checked before anything is sent. str() and bindValues() must agree on the order of the
// values: prepare__ compares only their number.
int CDatabase::query(const CDbQUpdate& update)
{
    std::string text = update.str();
    refuseUnlessNamesValid__(update, text);
    std::vector<std::string> values;
    update.bindValues(values);
    return query(text.c_str(), values);
}

void CDatabase::refuseUnlessNamesValid__(const IDbQueryElement& statement, const std::string& text)
{
    if (!statement.namesValid()) {
        CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                      "Statement refused, a name is not a plain identifier: %s", text.c_str());
        throw std::string("Statement refused, a name is not a plain identifier: " + text + "\n");
    }
}

// Returns 0 when the statement produced a result set, even one without rows, and -1 when it
// produced none. In both cases `result` is a container, possibly empty.
int CDatabase::getResult(const std::string& statement)
{
    clearResult();
    // Made before the statement is sent, so `result` is not null even if the statement then
    // throws. Rows of the previous select are gone by now.
    result = new CDatasetContainer();
    freeResult();

    execute__(statement.c_str());
    int found = -1;
    if (storeResult() == 0) {
        describeColumns__(mysql_fetch_fields(sql_result__), mysql_num_fields(sql_result__));
        // mysql_fetch_row gives null both at the end of the rows and on an error; only the error
        // number checked after the loop tells them apart.
        while (MYSQL_ROW row = mysql_fetch_row(sql_result__)) {
            result->add(buildSet_(row));
        }
        if (mysql_errno(database_) != 0) {
            // The rows stopped coming part way: no half result. The error is
            // read first: freeing the result reads on and may replace it.
            std::string error = printError();
            result->clear();
            freeResult();
            fail__(error);
        }
        found = 0;
    } else if (mysql_errno(database_) != 0) {
        // The statement had rows, but they could not be read.
        fail__(printError());
    }
    freeResult();
    // A procedure sends a further result after its rows; left unread, it would block the next
    // statement.
    discardMoreResults__();
    return found;
}

// Without values to bind this hands over to the plain variant above. Otherwise it prepares the
// text, binds the values, and fetches each row into text buffers that setColumn__ converts.
int CDatabase::getResult(CDbQSelect select)
{
    std::string text = select.str(UNKNOWN);
    refuseUnlessNamesValid__(select, text);
    std::vector<std::string> values;
    select.bindValues(values);
    if (values.empty()) {
        return getResult(text);
    }

    clearResult();
    result = new CDatasetContainer();
    freeResult();
    requireConnection__();
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "%s", text.c_str());

    MYSQL_STMT* prepared = prepare__(text, values.size(), STEP_SELECT_PREPARE);
    if (prepared == nullptr) {
        fail__(printError());
    }
    StatementGuard closing(prepared);
    bindTextsAndExecute__(prepared, values, STEP_SELECT_BIND_PARAMETERS, STEP_SELECT_EXECUTE);
    // Declared after the statement's guard and therefore destroyed before it, so metadata and
    // bindings are released while the statement is still open.
    ResultGuard held;
    held.metadata = mysql_stmt_result_metadata(prepared);
    // No metadata and no error means that the statement yields no result set, which gives -1 as in
    // the plain variant.
    if (held.metadata == nullptr) {
        if (mysql_stmt_errno(prepared) != 0) {
            printStmtErrorAndThrow__(prepared, STEP_SELECT_METADATA);
        }
        return -1;
    }
    // Brings all rows over to the client, so the fetches below read from memory and the connection
    // is not held up by unread rows.
    if (mysql_stmt_store_result(prepared) != 0) {
        printStmtErrorAndThrow__(prepared, STEP_SELECT_STORE);
    }

    // Every column is read as text, so the rows come out as for a plain statement.
    unsigned int count = mysql_num_fields(held.metadata);
    describeColumns__(mysql_fetch_fields(held.metadata), count);
    held.bindings = allocateBindings_(count);
    if (held.bindings == nullptr) {
        outOfBindings__();
    }
    // The bindings keep addresses into these four vectors, so the vectors must not change size
    // from here on. A single string may grow, but its binding then needs the new address.
    std::vector<std::string> buffers(count);
    std::vector<unsigned long> valueLengths(count);
    std::vector<my_bool> nulls(count);
    std::vector<my_bool> truncated(count);
    for (unsigned int i = 0; i < count; ++i) {
        buffers[i].resize(FIRST_COLUMN_BUFFER);
        MYSQL_BIND& binding = held.bindings[i];
        binding.buffer_type = MYSQL_TYPE_STRING;
        binding.buffer = &buffers[i][0];
        binding.buffer_length = buffers[i].size();
        binding.length = &valueLengths[i];
        binding.is_null = &nulls[i];
        binding.error = &truncated[i];
    }
    if (mysql_stmt_bind_result(prepared, held.bindings) != 0) {
        printStmtErrorAndThrow__(prepared, STEP_SELECT_BIND_RESULTS);
    }
    while (true) {
        int fetched = mysql_stmt_fetch(prepared);
        if (fetched == MYSQL_NO_DATA) {
            break;
        }
        // 1 is a real error. MYSQL_DATA_TRUNCATED, handled below, means that a row has arrived
        // with at least one value cut short.
        if (fetched == 1) {
            printStmtErrorAndThrow__(prepared, STEP_SELECT_FETCH);
        }
        bool grown = false;
        if (fetched == MYSQL_DATA_TRUNCATED) {
            for (unsigned int i = 0; i < count; ++i) {
                // A value of 1000 bytes first arrives cut to 256, with its length reported as
                // 1000. The buffer grows to 1000 and the column is fetched again from offset 0.
                // The buffer keeps that size for later rows, so a shorter value there needs no
                // second fetch.
                if (!nulls[i] && valueLengths[i] > buffers[i].size()) {
                    buffers[i].resize(valueLengths[i]);
                    MYSQL_BIND& binding = held.bindings[i];
                    binding.buffer = &buffers[i][0];
                    binding.buffer_length = buffers[i].size();
                    if (mysql_stmt_fetch_column(prepared, &binding, i, 0) != 0) {
                        printStmtErrorAndThrow__(prepared, STEP_SELECT_FETCH);
                    }
                    grown = true;
                }
            }
        }
        CDataset* row = new CDataset(columns__);
        for (unsigned int i = 0; i < count; ++i) {
            // A NULL column is skipped and its property stays as the new dataset made it.
            if (!nulls[i]) {
                setColumn__(row, i, buffers[i].data(), valueLengths[i]);
            }
        }
        result->add(row);
        // The statement works on its own copy of the bindings. Without binding again, the next
        // fetch would write to the buffer that the growing string has given up.
        if (grown && mysql_stmt_bind_result(prepared, held.bindings) != 0) {
            printStmtErrorAndThrow__(prepared, STEP_SELECT_BIND_RESULTS);
        }
    }
    return 0;
}

void CDatabase::clearResult()
{
    if (result != nullptr) {
        result->clear();
        delete result;
        // Makes a second call harmless. Pointers taken from `result` earlier must not be used
        // after this.
        result = nullptr;
    }
}

int CDatabase::call(const char* statement)
{
    return call(statement, std::vector<std::string>());
}

// Calls a procedure whose first parameter is an integer OUT parameter and returns that value. An
// empty or null statement gives 0, a missing connection -1; errors from the server are thrown.
int CDatabase::call(const char* statement, const std::vector<std::string>& values)
{
    if (statement == nullptr || *statement == '\0') {
        return 0;
    }
    std::string text = std::string("CALL ") + statement;
    // One placeholder more than there are values: with two values the text must read like "name(?,
    // ?, ?)", the first being the OUT parameter.
    MYSQL_STMT* prepared = database_ == nullptr ? nullptr : prepare__(text, values.size() + 1, STEP_CALL_PREPARE);
    if (prepared == nullptr) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Could not init statement");
        return -1;
    }
    StatementGuard closing(prepared);

    // The first placeholder is the procedure's OUT parameter; its input value is not used.
    int outValue = 0;
    std::vector<MYSQL_BIND> parameters(values.size() + 1);
    std::vector<unsigned long> lengths(values.size() + 1);
    parameters[0].buffer_type = MYSQL_TYPE_LONG;
    parameters[0].buffer = &outValue;
    bindTexts(parameters, lengths, values, 1);
    if (mysql_stmt_bind_param(prepared, parameters.data()) != 0) {
        LOGGER("", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        printStmtErrorAndThrow__(prepared, STEP_CALL_BIND_PARAMETERS);
    }
    if (mysql_stmt_execute(prepared) != 0) {
        LOGGER("", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        printStmtErrorAndThrow__(prepared, STEP_CALL_EXECUTE);
    }

    int value = 0;
    int status = 0;
    // Each pass handles one result set. Rows of ordinary sets are fetched and dropped; only the
    // set carrying the OUT parameters supplies the return value. A pass without columns is a plain
    // status and has nothing to fetch.
    do {
        unsigned int count = mysql_stmt_field_count(prepared);
        if (count > 0) {
            ResultGuard columns;
            columns.metadata = mysql_stmt_result_metadata(prepared);
            if (columns.metadata == nullptr) {
                LOGGER("", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
                printStmtErrorAndThrow__(prepared, STEP_CALL_METADATA);
            }
            columns.bindings = allocateBindings_(count);
            if (columns.bindings == nullptr) {
                outOfBindings__();
            }
            MYSQL_FIELD* fields = mysql_fetch_fields(columns.metadata);
            std::vector<int> integers(count);
            std::vector<my_bool> nulls(count);
            for (unsigned int i = 0; i < count; ++i) {
                // Applies to each result set the procedure sends, not only to the OUT parameters:
                // a column of another type ends the call with its description thrown.
                if (fields[i].type != MYSQL_TYPE_LONG) {
                    std::string columnError = std::string("name: ") + fields[i].name + "\n" +
                                              "org_name: " + fields[i].org_name + "\n" + "table:" +
                                              fields[i].table + "\n" + "org_table: " + fields[i].org_table +
                                              "\n" + "db: " + fields[i].db + "\n" + "catalog: " +
                                              fields[i].catalog + "\n" + "def: " +
                                              (fields[i].def != nullptr ? fields[i].def : "") + "\n" +
                                              "unexpected type: " + std::to_string(fields[i].type) + "\n";
                    LOGGER("", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
                    std::cerr << "ERROR: \n" << columnError;
                    throw columnError;
                }
                MYSQL_BIND& binding = columns.bindings[i];
                binding.buffer_type = MYSQL_TYPE_LONG;
                binding.buffer = &integers[i];
                binding.is_null = &nulls[i];
            }
            if (mysql_stmt_bind_result(prepared, columns.bindings) != 0) {
                LOGGER("", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
                printStmtErrorAndThrow__(prepared, STEP_CALL_BIND_RESULTS);
            }
            while (true) {
                int fetched = mysql_stmt_fetch(prepared);
                if (fetched == MYSQL_NO_DATA) {
                    break;
                }
                if (fetched == 1) {
                    LOGGER("", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
                    printStmtErrorAndThrow__(prepared, STEP_CALL_FETCH);
                }
                // The server sets this flag while it sends the OUT parameters, which is how their
                // row is told from rows the procedure selected.
                if (database_->server_status & SERVER_PS_OUT_PARAMS) {
                    // A procedure that leaves its OUT parameter unset gives no id.
                    value = nulls[0] ? 0 : integers[0];
                }
            }
        }
        status = mysql_stmt_next_result(prepared);
        if (status > 0) {
            LOGGER("", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            printStmtErrorAndThrow__(prepared, STEP_CALL_NEXT_RESULT);
        }
    } while (status == 0);
    return value;
}

// Returns -1 both for a statement without rows and for a failure to read them, so the caller has
// to look at mysql_errno() to tell which it was.
int CDatabase::storeResult()
{
    if (database_ == nullptr) {
        return -1;
    }
    // Drops the description of the previous result, so that buildSet_ cannot apply old columns to
    // new rows.
    columns__.reset();
    // The rows are read as they arrive, so making the datasets overlaps with
    // the server's sending; every row is read before the next statement.
    sql_result__ = mysql_use_result(database_);
    return sql_result__ == nullptr ? -1 : 0;
}

void CDatabase::freeResult()
{
    if (sql_result__ != nullptr) {
        // Rows not yet fetched are read and thrown away here, which leaves the connection ready
        // for further use.
        mysql_free_result(sql_result__);
        sql_result__ = nullptr;
    }
    columns__.reset();
}

CDataset* CDatabase::buildSet_(char** row)
{
    if (sql_result__ == nullptr) {
        return nullptr;
    }
    // getResult() has described the columns already; this serves a caller that comes straight from
    // storeResult().
    if (!columns__) {
        describeColumns__(mysql_fetch_fields(sql_result__), mysql_num_fields(sql_result__));
    }
    CDataset* dataset = new CDataset(columns__);
    unsigned long* lengths = mysql_fetch_lengths(sql_result__);
    for (long i = 0; i < columns__->size(); ++i) {
        if (row[i] != nullptr) {
            // The reported length is preferred, since a blob may contain NUL bytes at which strlen
            // would stop.
            setColumn__(dataset, i, row[i], lengths != nullptr ? lengths[i] : std::strlen(row[i]));
        }
    }
    return dataset;
}

void CDatabase::describeColumns__(const MYSQL_FIELD* fields, unsigned int count)
{
    std::shared_ptr<CResultColumns> columns = std::make_shared<CResultColumns>();
    // The server's own types are kept beside the translated ones, because setColumn__ must tell
    // BIT from the other integer types.
    columnTypes__.assign(count, 0);
    for (unsigned int i = 0; i < count; ++i) {
        columns->add(fields[i].name, translateType_(fields[i].type));
        columnTypes__[i] = static_cast<int>(fields[i].type);
    }
    // A finished new description replaces the old one, so the one earlier datasets were built with
    // is not altered.
    columns__ = columns;
}

void CDatabase::setColumn__(CDataset* row, long column, const char* data, unsigned long length)
{
    IProp* property = row->elements[column];
    int columnType = columnTypes__[column];
    // Rows come from outside: a value its column type cannot hold is left
    // out, never guessed.
    bool taken = true;
    switch (columns__->type(column)) {
    case parameter::NORVANE_PROP_TYPE_INTEGER: {
        long long integer = 0;
        if (columnType == MYSQL_TYPE_BIT) {
            // Bit values arrive as their bytes, most significant first.
            unsigned long long bits = 0;
            for (unsigned long b = 0; b < length; ++b) {
                // The bytes 1 and 2 give (1 << 8) | 2 = 258. The cast keeps a byte of 0x80 or more
                // from being widened as a negative number.
                bits = (bits << 8) | static_cast<unsigned char>(data[b]);
            }
            // The length is tested too, because with more than eight bytes the leading ones have
            // been shifted out and the rest could look like a small number.
            taken = length <= sizeof(bits) && bits <= static_cast<unsigned long long>(INT_MAX);
            integer = static_cast<long long>(bits);
        } else {
            // The property holds an int: 3000000000 from a BIGINT column fits long long but not
            // int, so it is left out with a warning.
            taken = integerOf(data, length, integer) && integer >= INT_MIN && integer <= INT_MAX;
        }
        if (taken) {
            property->set(static_cast<int>(integer));
        }
        break;
    }
    case parameter::NORVANE_PROP_TYPE_DOUBLE: {
        double real = 0.0;
        taken = doubleOf(data, length, real);
        if (taken) {
            property->set(real);
        }
        break;
    }
    default:
        // Texts and blobs are taken whole, NUL bytes included.
        static_cast<TProp<const char*>*>(property)->set(data, length);
        break;
    }
    // The warning gives the column and its type but not the value, and the rest of the row is
    // still filled.
    if (!taken) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                        "column %s of type %d holds a value its property cannot take, left out",
                                        columns__->name(column), columnType);
    }
}

// Decides which kind of property a column gets, and with it the branch setColumn__ takes. Types
// not listed, among them dates, times, texts and blobs, are kept as strings.
norvane_prop_t CDatabase::translateType_(int columnType)
{
    switch (columnType) {
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
    case MYSQL_TYPE_NEWDECIMAL:
        return parameter::NORVANE_PROP_TYPE_DOUBLE;
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_NULL:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_BIT:
    case MYSQL_TYPE_ENUM:
        return parameter::NORVANE_PROP_TYPE_INTEGER;
    default:
        return parameter::NORVANE_PROP_TYPE_STRING;
    }
}

// Logs the last error of the connection without throwing, for callers that report failure by
// return value.
void CDatabase::showError()
{
    logError__(printError());
}

void CDatabase::noteError__(unsigned int code)
{
    // The server cannot be reached, went away or broke off: no connection
    // until a reconnect succeeds.
    if (code == CR_CONNECTION_ERROR || code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST) {
        connected__ = false;
    }
}

// Does more than format: the last error also passes through noteError__, so asking for the text
// may mark the connection as lost. The closing line feed is cut off again by logError__.
std::string CDatabase::printError()
{
    if (database_ == nullptr) {
        return "Error " + std::to_string(CR_CONNECTION_ERROR) + " (HY000): \"no connection to the database\"\n";
    }
    noteError__(mysql_errno(database_));
    return "Error " + std::to_string(mysql_errno(database_)) + " (" + mysql_sqlstate(database_) + "): \"" +
           mysql_error(database_) + "\"\n";
}

MYSQL_BIND* CDatabase::allocateBindings_(unsigned int count)
{
    // The parentheses zero every binding, so fields the callers leave unset are null. When memory
    // runs out the result is null instead of an exception, and the callers then turn to
    // outOfBindings__.
    return new (std::nothrow) MYSQL_BIND[count]();
}

void CDatabase::outOfBindings__()
{
    std::cerr << "Cannot allocate output buffers" << std::endl;
    CLogger::getInstance()->restartRUVO();
    // Until the restart ends the process, nothing may use the missing bindings.
    throw std::string("Cannot allocate output buffers\n");
}

// The statement must still be open, as number, state and message are read from it. Callers leave
// closing to their guard, which acts once the exception is on its way.
void CDatabase::printStmtErrorAndThrow__(MYSQL_STMT* statement, int step)
{
    noteError__(mysql_stmt_errno(statement));
    std::string text = " Line: " + std::to_string(step) + ", \n" + " Statement ErrorNo(" +
                       std::to_string(mysql_stmt_errno(statement)) + "): \"" + mysql_stmt_error(statement) +
                       "\" \n";
    // The server's message may quote a bound value ("Duplicate entry '...'"):
    // the log line names the error by its number and state only; the caller
    // gets the whole text.
    CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                  "Line: %d, Statement ErrorNo(%u), SQL state %s", step, mysql_stmt_errno(statement),
                                  mysql_stmt_sqlstate(statement));
    throw text;
}

} // namespace database
} // namespace norvane
