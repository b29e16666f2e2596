/*
 * Runs one table of texts through the three name checks that decide what may stand unquoted in a
 * statement. A row holds a text and the expected answer of each check, so a change to one check
 * also shows what it does to the others.
 */
#include "db/query/CDbIdentifier.h"

#include <gtest/gtest.h>

using norvane::database::CDbIdentifier;

TEST(CDbIdentifierTest, AcceptsOnlyPlainNames)
{
    struct Case {
        const char* text;
        bool name;
        bool column;
        bool qualified;
    };
    // The three answers differ only for "*", which is a column but no name, and for "t.id", where
    // the dot splits two names. "a.b.c" fails because the part after the first dot still contains
    // one.
    const Case cases[] = {
        {"v_elements", true, true, true},
        {"tableName9", true, true, true},
        {"*", false, true, false},
        {"", false, false, false},
        {"t.id", false, false, true},
        {"t.", false, false, false},
        {".id", false, false, false},
        {"a.b.c", false, false, false},
        {"a b", false, false, false},
        {"a`b", false, false, false},
        {"a'b", false, false, false},
        {"a;b", false, false, false},
        {"a-b", false, false, false},
        {"n\xc3\xa4me", false, false, false},
        {"_hidden", true, true, true},
        {"id2", true, true, true},
        // Numbers and words that SQL reads as values, not as names.
        {"1", false, false, false},
        {"0x41", false, false, false},
        {"9lives", false, false, false},
        {"t.1", false, false, false},
        {"CURRENT_USER", false, false, false},
        {"current_user", false, false, false},
        {"t.CURRENT_TIMESTAMP", false, false, false},
        {"Null", false, false, false},
        {"TRUE", false, false, false},
        {"DEFAULT", false, false, false},
        {"current_users", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CDbIdentifier::isName(c.text), c.name);
        EXPECT_EQ(CDbIdentifier::isColumn(c.text), c.column);
        EXPECT_EQ(CDbIdentifier::isQualifiedColumn(c.text), c.qualified);
    }
}
