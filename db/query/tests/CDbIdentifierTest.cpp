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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CDbIdentifier::isName(c.text), c.name);
        EXPECT_EQ(CDbIdentifier::isColumn(c.text), c.column);
        EXPECT_EQ(CDbIdentifier::isQualifiedColumn(c.text), c.qualified);
    }
}
