/*
 * Pins down the rules of the keyed table on two small catalogues: the first value of a key wins,
 * lookups leave the table as it was, and removal frees the key for a new value.
 */
#include "template/catalogue/Catalogue.h"

#include <gtest/gtest.h>

#include <string>

using norvane::Catalogue;

TEST(CatalogueTest, AddKeepsTheFirstValueAndGetNeverInserts)
{
    Catalogue<int, std::string> catalogue;
    EXPECT_EQ(catalogue.get(4), nullptr);
    // Had get used operator[], key 4 would exist by now and the size would be 1.
    EXPECT_EQ(catalogue.size(), 0u);

    std::string value = "v_turnouts";
    std::string* stored = catalogue.add(1, value);
    ASSERT_NE(stored, nullptr);
    // The catalogue must hold its own copy, untouched by this.
    value = "changed";
    EXPECT_EQ(*stored, "v_turnouts");
    EXPECT_EQ(catalogue.add(1, "v_signals"), nullptr);
    EXPECT_EQ(*catalogue.get(1), "v_turnouts");
    EXPECT_EQ(catalogue.get(1), stored);

    *catalogue.get(1) = "edited in place";
    EXPECT_EQ(*catalogue.get(1), "edited in place");
    EXPECT_EQ(catalogue.size(), 1u);
}

TEST(CatalogueTest, RemoveDropsOnlyAPresentKey)
{
    Catalogue<int, int> catalogue;
    catalogue.add(3, 30);
    catalogue.add(5, 50);
    EXPECT_FALSE(catalogue.remove(4));
    EXPECT_TRUE(catalogue.remove(3));
    EXPECT_FALSE(catalogue.remove(3));
    EXPECT_EQ(catalogue.get(3), nullptr);
    EXPECT_EQ(*catalogue.get(5), 50);
    ASSERT_NE(catalogue.add(3, 31), nullptr);
    EXPECT_EQ(*catalogue.get(3), 31);
}
