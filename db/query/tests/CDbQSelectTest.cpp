/*
 * Checks the text, the bound values and the name validation of CDbQSelect and its parts without a
 * database. The render cases each build a statement in a lambda and compare all three with what is
 * expected. The refusal test goes the other way: it starts from a valid select and spoils one
 * thing at a time.
 */
#include "db/query/CDbQSelect.h"

#include <gtest/gtest.h>

#include <functional>

#include "db/query/CDbUsing.h"
#include "testsupport/SelectParts.h"

using namespace norvane::database;
using norvane::testsupport::allOf;
using norvane::testsupport::tableField;

namespace {

// One statement to build, with the exact text and the values in placeholder order that it must
// give.
struct RenderCase {
    const char* name;
    std::function<CDbQSelect()> build;
    std::string text;
    std::vector<std::string> values;
};

} // namespace

TEST(CDbQSelectTest, RendersTextAndBindOrder)
{
    // Blanks are part of the expected texts. Two follow SELECT because str writes "SELECT " and
    // the list puts a blank before its first element; the one before the conditions stays even
    // when there are none, as in "FROM v_elements ".
    const RenderCase cases[] = {
        {"every column of a view", [] { return allOf("v_elements"); }, "SELECT  * FROM v_elements ", {}},
        {"one bound condition",
         [] {
             CDbQSelect s = allOf("v_elements");
             s.conditions.add(CDbCondition(tableField("v_elements", "id"), "5"));
             return s;
         },
         "SELECT  * FROM v_elements WHERE v_elements.id=?",
         {"5"}},
        {"condition without table name",
         [] {
             CDbQSelect s = allOf("v_elements");
             s.conditions.add(CDbCondition(tableField("", "id"), "7"));
             return s;
         },
         "SELECT  * FROM v_elements WHERE id=?",
         {"7"}},
        {"alias only in the select list",
         [] {
             CDbQSelect s;
             CDbField field("name");
             field.alias = "n";
             s.fields.add(field);
             s.tables.add(CDbTable("t"));
             // The same field, alias included, goes into the condition, where only its name may
             // appear.
             s.conditions.add(CDbCondition(CDbTableField(CDbTable("t"), field), "x"));
             return s;
         },
         "SELECT  name AS n FROM t WHERE t.name=?",
         {"x"}},
        {"table fields before fields",
         [] {
             CDbQSelect s;
             s.tablefields.add(tableField("t", "a"));
             // The ", " between the lists and the blank before this list's first element give two
             // blanks before b.
             s.fields.add(CDbField("b"));
             s.tables.add(CDbTable("t"));
             s.tables.add(CDbTable("u"));
             return s;
         },
         "SELECT  t.a,  b FROM t, u ",
         {}},
        {"two conditions keep their order",
         [] {
             CDbQSelect s = allOf("a");
             s.conditions.add(CDbCondition(tableField("a", "x"), "1"));
             s.conditions.add(CDbCondition(tableField("b", "y"), "2"));
             return s;
         },
         "SELECT  * FROM a WHERE a.x=? && b.y=?",
         {"1", "2"}},
        {"column compared with column binds nothing",
         [] {
             CDbQSelect s = allOf("t");
             // The right side is a column, so it stands in the text and no placeholder is made.
             s.conditions.add(CDbCondition(tableField("t", "id"), tableField("u", "tid")));
             return s;
         },
         "SELECT  * FROM t WHERE t.id=u.tid",
         {}},
        {"joins bind before conditions",
         [] {
             CDbQSelect s = allOf("t");
             // Three kinds of join: natural, with a bound condition, and with neither NATURAL nor
             // ON. The value j comes before c because the joins stand before WHERE.
             s.joins.add(CDbJoin(CDbTable("u"), true));
             s.joins.add(CDbJoin(CDbTable("w"), CDbCondition(tableField("w", "k"), "j")));
             s.joins.add(CDbJoin(CDbTable("z"), false));
             s.conditions.add(CDbCondition(tableField("t", "id"), "c"));
             return s;
         },
         "SELECT  * FROM t NATURAL JOIN u JOIN w ON w.k=? JOIN z WHERE t.id=?",
         {"j", "c"}},
        {"a quote stays out of the text",
         [] {
             CDbQSelect s = allOf("t");
             // The value holds both kinds of quotes and a whole statement, yet may show up only
             // among the values.
             s.conditions.add(CDbCondition(tableField("t", "name"), "O'Brien\"; DROP TABLE t; --"));
             return s;
         },
         "SELECT  * FROM t WHERE t.name=?",
         {"O'Brien\"; DROP TABLE t; --"}},
    };
    for (const RenderCase& c : cases) {
        SCOPED_TRACE(c.name);
        CDbQSelect select = c.build();
        EXPECT_EQ(select.str(UNKNOWN), c.text);
        std::vector<std::string> values;
        select.bindValues(values);
        EXPECT_EQ(values, c.values);
        EXPECT_TRUE(select.namesValid());
    }
}

TEST(CDbQSelectTest, EmptinessLooksAtWhatIsSelected)
{
    CDbQSelect select;
    select.tables.add(CDbTable("t"));
    select.conditions.add(CDbCondition(tableField("t", "id"), "1"));
    EXPECT_TRUE(select.empty());
    // A join counts as something selected, while the table and the condition above did not.
    select.joins.add(CDbJoin(CDbTable("u"), true));
    EXPECT_FALSE(select.empty());

    EXPECT_EQ(CDbCondition().str(WHERE), "");
    EXPECT_FALSE(CDbCondition().active());
    // A default join is not inactive as a default condition is: it still renders JOIN, with an
    // empty table name.
    EXPECT_EQ(CDbJoin().str(JOIN), "JOIN ");
}

TEST(CDbQSelectTest, CopiesAreIndependent)
{
    CDbQSelect original = allOf("v_elements");
    CDbQSelect copy = original;
    original.conditions.add(CDbCondition(tableField("v_elements", "id"), "5"));
    // Changing a name in place shows that the elements themselves were copied, not just the list.
    original.tables.elements[0].name = "other";
    EXPECT_EQ(copy.str(UNKNOWN), "SELECT  * FROM v_elements ");
}

TEST(CDbQSelectTest, RefusesNamesThatAreNotPlainIdentifiers)
{
    const std::function<void(CDbQSelect&)> spoilers[] = {
        [](CDbQSelect& s) { s.tables.elements[0].name = "v_elements; DROP TABLE objects"; },
        [](CDbQSelect& s) { s.tables.elements[0].name = "*"; },
        [](CDbQSelect& s) { s.tables.elements[0].name = ""; },
        [](CDbQSelect& s) { s.fields.elements[0].name = "id FROM objects --"; },
        [](CDbQSelect& s) { s.fields.elements[0].alias = "a`b"; },
        [](CDbQSelect& s) { s.tablefields.add(tableField("t x", "a")); },
        [](CDbQSelect& s) { s.conditions.add(CDbCondition(tableField("t", "id OR 1"), "1")); },
        [](CDbQSelect& s) { s.conditions.add(CDbCondition(tableField("t", "*"), "1")); },
        [](CDbQSelect& s) {
            // Between two columns the right side is not bound, so a value set later would be
            // statement text and has to make namesValid false.
            CDbCondition condition(tableField("t", "id"), tableField("u", "tid"));
            condition.value.set("1 OR 1=1");
            s.conditions.add(condition);
        },
        [](CDbQSelect& s) { s.joins.add(CDbJoin(CDbTable("u;"), true)); },
    };
    for (size_t i = 0; i < sizeof(spoilers) / sizeof(spoilers[0]); ++i) {
        SCOPED_TRACE(i);
        // A fresh select for each spoiler, so a refusal can only come from that one change.
        CDbQSelect select = allOf("v_elements");
        spoilers[i](select);
        EXPECT_FALSE(select.namesValid());
    }
}

namespace {

// USING leaves its emptiness to a derived element.
class UsingOf : public CDbUsing {
public:
    using CDbUsing::CDbUsing;
    bool empty() const override { return field.empty(); }
};

} // namespace

TEST(CDbQSelectTest, UsingClause)
{
    UsingOf clause(CDbField("id"));
    EXPECT_EQ(clause.str(UNKNOWN), "USING (id)");
    EXPECT_TRUE(clause.namesValid());
    // The extra parenthesis would close the USING list early.
    EXPECT_FALSE(UsingOf(CDbField("id)")).namesValid());
}
