#ifndef NORVANE_RAILROAD_TESTS_VIEWDATABASETEST_H
#define NORVANE_RAILROAD_TESTS_VIEWDATABASETEST_H

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "db/CDatabase.h"
#include "railroad/manager/NewObjectStatement.h"
#include "railroad/railroadobjects/CCommonObject.h"
#include "testsupport/DatabaseTest.h"
#include "testsupport/SelectParts.h"

namespace norvane {
namespace railroadcontrol {
namespace testviews {

// A database of the test's own with a connection to it, and the steps the
// view tests take on it: storing a view's new row, finding it and removing it.
class ViewDatabaseTest : public testsupport::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        ASSERT_EQ(db.connect("localhost", testsupport::TestDatabase::user(), testsupport::TestDatabase::password(),
                             database_.name()),
                  0);
    }

    // Stores the object as a new row; the new id.
    int create(CCommonObject& object)
    {
        NewObjectStatement statement = object.buildNewObjectStatement();
        return db.call(statement.text().c_str(), statement.values());
    }

    // The row of `id` in `view`; null when there is none.
    std::unique_ptr<database::CDataset> rowOf(const char* view, int id)
    {
        database::CDbQSelect select = testsupport::allOf(view);
        select.conditions.add(database::CDbCondition(testsupport::tableField(view, "id"), std::to_string(id).c_str()));
        EXPECT_EQ(db.getResult(select), 0);
        std::unique_ptr<database::CDataset> row(db.result != nullptr ? db.result->getNext() : nullptr);
        db.clearResult();
        return row;
    }

    // The column "n" of the statement's one row; -1 when there is none.
    int count(const std::string& statement)
    {
        EXPECT_EQ(db.getResult(statement), 0);
        std::unique_ptr<database::CDataset> row(db.result != nullptr ? db.result->getNext() : nullptr);
        db.clearResult();
        return row != nullptr ? row->find("n", parameter::FIND_CRITERIA_NAME)->asInt() : -1;
    }

    // Compares each value `read` holds of the database with the one `created`
    // holds, but the unchecked ones; how many were compared.
    int compareStored(CCommonObject& created, CCommonObject& read, const std::string& label,
                      const std::set<std::string>& unchecked = {})
    {
        int compared = 0;
        for (size_t i = 0; i < read.countPar(); ++i) {
            parameter::IPar* par = read.getPar(i);
            parameter::IProp* own = created.getValueP(par->name());
            if (!par->isDatabasePar() || own == nullptr || unchecked.count(par->name()) != 0) {
                continue;
            }
            ++compared;
            EXPECT_STREQ(par->getP("value")->print(), own->print()) << label << ": " << par->name();
        }
        return compared;
    }

    // Stores `created`, reads its row back into the fresh view `read` and
    // compares the stored values; then removes the row through the procedure
    // `remove` and checks that neither it nor its object row is left.
    void roundTrip(CCommonObject& created, CCommonObject& read, const char* view, const char* remove,
                   int storedValues, const std::set<std::string>& unchecked = {})
    {
        int id = create(created);
        ASSERT_GT(id, 0) << view;
        std::unique_ptr<database::CDataset> row = rowOf(view, id);
        ASSERT_NE(row, nullptr) << view;
        read.readFromDataset(row.get());
        EXPECT_EQ(compareStored(created, read, view, unchecked), storedValues) << view;

        ASSERT_EQ(db.query((std::string("CALL ") + remove + "(?)").c_str(), {std::to_string(id)}), 0);
        EXPECT_EQ(rowOf(view, id), nullptr) << view;
        EXPECT_EQ(count("SELECT COUNT(*) AS n FROM objects WHERE id = " + std::to_string(id)), 0) << view;
    }

    // The same, read back into a fresh view of the created one's kind.
    template <typename V>
    void roundTrip(V& created, const char* view, const char* remove, int storedValues,
                   const std::set<std::string>& unchecked = {})
    {
        V read;
        roundTrip(created, read, view, remove, storedValues, unchecked);
    }

    database::CDatabase db;
};

} // namespace testviews
} // namespace railroadcontrol
} // namespace norvane

#endif
