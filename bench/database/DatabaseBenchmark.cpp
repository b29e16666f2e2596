// Reading 10000 rows of 20 columns from a view into datasets, against a plain
// Connector/C fetch loop over the same view that only adds up the values'
// lengths. Both read the rows as the server sends them. Needs the database
// server of the installation configuration; without it the benchmark is
// skipped.

#include <benchmark/benchmark.h>
#include <mysql.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/RunTimesReporter.h"
#include "db/CDatabase.h"
#include "db/query/CDbQSelect.h"
#include "testsupport/TestDatabase.h"
#include "tools/CLogger.h"

using norvane::bench::RunTimesReporter;
using norvane::database::CDatabase;
using norvane::database::CDataset;
using norvane::database::CDbField;
using norvane::database::CDbQSelect;
using norvane::database::CDbTable;
using norvane::testsupport::TestDatabase;

namespace {

// Tied to SCHEMA: ROWS to seq_1_to_10000, COLUMNS to the id plus 7 integers, 6 doubles and 6
// texts. Change them together, or both benchmarks stop with a wrong number of cells.
const int ROWS = 10000;
const int COLUMNS = 20;

// Integers, doubles and texts, as the views of the layout's objects hold them.
const char* const SCHEMA = "CREATE TABLE wide (id INT PRIMARY KEY,"
                           " i1 INT, i2 INT, i3 INT, i4 INT, i5 INT, i6 INT, i7 INT,"
                           " d1 DOUBLE, d2 DOUBLE, d3 DOUBLE, d4 DOUBLE, d5 DOUBLE, d6 DOUBLE,"
                           " t1 VARCHAR(64), t2 VARCHAR(64), t3 VARCHAR(64), t4 VARCHAR(64), t5 VARCHAR(64),"
                           " t6 VARCHAR(64));\n"
                           "INSERT INTO wide SELECT seq, seq, seq * 2, seq * 3, seq % 7, seq % 11, seq % 13, -seq,"
                           " seq / 3, seq / 7, seq * 1.5, seq * 0.25, seq / 11, seq / 13,"
                           " CONCAT('Weiche ', seq), CONCAT('Signal ', seq), CONCAT('Block ', seq),"
                           " CONCAT('Gleis ', seq), CONCAT('Lok ', seq), CONCAT('Zug ', seq)"
                           " FROM seq_1_to_10000;\n"
                           "CREATE VIEW v_wide AS SELECT * FROM wide;\n";

// Benchmark functions receive nothing but their State, so main() leaves the database here before
// running them. It stays owned by main().
TestDatabase* database = nullptr;

// Shared by both benchmarks so that they put the same query to the server.
CDbQSelect everyColumn()
{
    CDbQSelect select;
    select.fields.add(CDbField("*"));
    select.tables.add(CDbTable("v_wide"));
    return select;
}

void BM_Datasets(benchmark::State& state)
{
    // Connecting happens ahead of the loop and is not part of the measured time.
    CDatabase db;
    if (db.connect("localhost", TestDatabase::user(), TestDatabase::password(), database->name()) != 0) {
        state.SkipWithError("no connection");
        return;
    }
    CDbQSelect select = everyColumn();
    for (auto _ : state) {
        db.getResult(select);
        long cells = 0;
        // Each dataset belongs to the caller, so it is deleted once its size is counted. A null
        // pointer ends the rows.
        while (CDataset* row = db.result->getNext()) {
            cells += row->size();
            delete row;
        }
        db.clearResult();
        // A pass that lost rows or columns would look fast, so it counts only with 10000 * 20 =
        // 200000 cells.
        if (cells != static_cast<long>(ROWS) * COLUMNS) {
            state.SkipWithError("wrong number of cells");
            // SkipWithError() does not leave the loop by itself.
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * ROWS);
}

// The lower bound for BM_Datasets: the values stay in the client library's row buffer and no
// object is made from them.
void BM_PlainFetch(benchmark::State& state)
{
    MYSQL* connection = mysql_init(nullptr);
    if (mysql_real_connect(connection, "localhost", TestDatabase::user().c_str(), TestDatabase::password().c_str(),
                           database->name().c_str(), 0, TestDatabase::socket().c_str(), 0) == nullptr) {
        state.SkipWithError("no connection");
        // The handle from mysql_init() has to be released even when the connection failed.
        mysql_close(connection);
        return;
    }
    // The text is made once, outside the timing, whereas BM_Datasets hands over the select object
    // in each pass.
    const std::string statement = everyColumn().str(norvane::database::UNKNOWN);
    for (auto _ : state) {
        mysql_real_query(connection, statement.c_str(), statement.size());
        MYSQL_RES* result = mysql_use_result(connection);
        unsigned int count = mysql_num_fields(result);
        long cells = 0;
        unsigned long bytes = 0;
        // The result is not stored on the client, so it must be read to its end before the
        // connection can take the next pass's query.
        while (MYSQL_ROW row = mysql_fetch_row(result)) {
            // The lengths belong to the current row and have to be asked for again after each
            // fetch.
            unsigned long* lengths = mysql_fetch_lengths(result);
            for (unsigned int i = 0; i < count; ++i) {
                // An SQL NULL arrives as a null pointer and adds nothing.
                bytes += row[i] != nullptr ? lengths[i] : 0;
            }
            cells += count;
        }
        mysql_free_result(result);
        // Keeps the sum in use, so that the compiler cannot drop the work of adding it up.
        benchmark::DoNotOptimize(bytes);
        if (cells != static_cast<long>(ROWS) * COLUMNS) {
            state.SkipWithError("wrong number of cells");
            break;
        }
    }
    // Items are rows here, so the reported rate is rows per second.
    state.SetItemsProcessed(state.iterations() * ROWS);
    mysql_close(connection);
}

// Registered without arguments, so the names carry no suffix and main() can ask for them as they
// stand.
BENCHMARK(BM_Datasets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFetch)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!RunTimesReporter::initialize(argc, argv)) {
        return 1;
    }
    // Each statement would be logged at the basic level.
    norvane::tools::CLogger::getInstance()->setLogLevel(norvane::tools::LOG_LEVEL_OFF);

    std::unique_ptr<TestDatabase> own(new TestDatabase());
    if (own->create() != 0) {
        // A missing server ends with 0 and counts as a skip, while a database that was created but
        // cannot be filled ends with 1.
        printf("database benchmark skipped: %s\n", own->error().c_str());
        return 0;
    }
    if (own->execute(SCHEMA) != 0) {
        fprintf(stderr, "cannot fill the benchmark's view: %s\n", own->error().c_str());
        return 1;
    }
    // Has to be set before RunSpecifiedBenchmarks(), as both benchmarks read the database's name
    // through it.
    database = own.get();

    RunTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // The two names must match the registered functions. The ratio tells how many times longer the
    // datasets take than the plain loop.
    reporter.printMedianRatio("datasets",
                              std::to_string(ROWS) + " rows x " + std::to_string(COLUMNS) +
                                  " columns from a view: datasets / plain fetch loop",
                              "BM_Datasets", "BM_PlainFetch");
    return 0;
}
