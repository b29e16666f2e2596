/*
 * Checks how an Address is written to JSON, read back and compared, how a CAddresstable finds one
 * by id, and how TList stores and removes pointers. Printed messages are caught with
 * capturedOutput, so a refused text or a failed lookup can be recognized by its log line. The
 * table and the list take pointers, so the tests declare the elements first and these outlive the
 * container.
 */
#include "comm/address/Address.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "comm/address/CAddressable.h"
#include "comm/address/CAddresstable.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/TestManagers.h"

using norvane::hardware::Serial;
using norvane::objecttree::TList;
using norvane::railroadcontrol::Address;
using norvane::railroadcontrol::CAddressable;
using norvane::railroadcontrol::CAddresstable;
using norvane::testsupport::BOARD;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;

namespace {

TEST(AddressTest, WritesCompactJsonWithFinalLineFeed)
{
    // A default Address has id 0 and a serial of sixteen zeros; the final line feed counts in
    // serializedLength.
    EXPECT_EQ(Address().serialize(), "{\"responsible\":0,\"serial\":\"0000000000000000\"}\n");
    Address plan(Serial(BOARD), 8);
    EXPECT_EQ(plan.serialize(), "{\"responsible\":8,\"serial\":\"RUVO0001ABCD0042\"}\n");
    EXPECT_EQ(plan.serializedLength(), static_cast<int>(plan.serialize().size()));
    EXPECT_EQ(plan.type(), 8);
    EXPECT_EQ(plan.getResponsible(), 8);
    EXPECT_EQ(plan.serial().getAsStr(), BOARD);
}

TEST(AddressTest, ReadsBackWhatItWrote)
{
    for (uint8_t id : {0, 4, 8, 255}) {
        Address written(Serial(BOARD), id);
        Address read;
        read.deserialize(written.serialize().c_str());
        EXPECT_TRUE(read == written) << static_cast<int>(id);
    }
    // This serial has 21 characters against the board's 16, and must come back uncut.
    Address virtualBoard(Serial("VIRTUALSERIAL00000100"), 3);
    Address read;
    read.deserialize(virtualBoard.serialize().c_str());
    EXPECT_TRUE(read == virtualBoard);
}

TEST(AddressTest, ReadsMembersAsTheSystemWritesThem)
{
    Address address;
    // Only the low eight bits of the id count: 264 - 256 = 8.
    address.deserialize("{\"responsible\":264,\"serial\":\"RUVO0001ABCD0042\"}");
    EXPECT_EQ(address.type(), 8);
    EXPECT_EQ(address.serial().getAsStr(), BOARD);

    // A serial of the wrong length is logged and replaced by zeros, yet the id from the same text
    // is taken.
    std::string log = capturedOutput([&] { address.deserialize("{\"responsible\":4,\"serial\":\"12345\"}"); });
    EXPECT_EQ(address.type(), 4);
    EXPECT_EQ(address.serial().getAsStr(), "0000000000000000");
    EXPECT_TRUE(contains(log, "invalid serial Length: 12345")) << log;

    // Missing members fall back to the defaults instead of keeping the earlier id 4.
    address.deserialize("{}");
    EXPECT_TRUE(address == Address());
}

TEST(AddressTest, TextThatIsNoAddressChangesNothing)
{
    const char* texts[] = {
        "not json",
        "",
        "[1,2]",
        "7",
        "{\"responsible\":\"8\",\"serial\":\"RUVO0001ABCD0042\"}",
        "{\"responsible\":1.5,\"serial\":\"RUVO0001ABCD0042\"}",
        "{\"responsible\":true,\"serial\":\"RUVO0001ABCD0042\"}",
        "{\"responsible\":8,\"serial\":[\"RUVO0001ABCD0042\"]}",
        "{\"responsible\":8,\"serial\":16}",
    };
    for (const char* text : texts) {
        // Starting from id 6 exposes a partial read: a text with a valid id 8 and a bad serial
        // must not leave 8 behind.
        Address address(Serial(BOARD), 6);
        std::string log = capturedOutput([&] { address.deserialize(text); });
        EXPECT_TRUE(address == Address(Serial(BOARD), 6)) << text;
        EXPECT_TRUE(contains(log, "Error parsing JSON string")) << text << ": " << log;
    }
    Address address(Serial(BOARD), 6);
    capturedOutput([&] { address.deserialize(nullptr); });
    EXPECT_TRUE(address == Address(Serial(BOARD), 6));
}

TEST(AddressTest, EqualityComparesIdAndSerialTextOnly)
{
    // The serial starts with a five-character text and is assigned afterwards, so equality must
    // not depend on how it was built.
    Serial assigned("short");
    assigned = BOARD;
    EXPECT_TRUE(Address(Serial(BOARD), 4) == Address(assigned, 4));
    EXPECT_FALSE(Address(Serial(BOARD), 4) == Address(Serial(BOARD), 6));
    EXPECT_FALSE(Address(Serial(BOARD), 4) == Address(Serial("RUVO0001ABCD0043"), 4));
}

class Addressed : public CAddressable {
public:
    Addressed() : CAddressable(Serial(BOARD), 6) {}
    Address address() const { return address_; }
};

TEST(AddressTest, AddressableHoldsItsAddress)
{
    EXPECT_TRUE(Addressed().address() == Address(Serial(BOARD), 6));
}

TEST(CAddresstableTest, FirstAddressWithTheIdWins)
{
    Address web(Serial(BOARD), 0);
    Address trainA(Serial(BOARD), 4);
    Address trainB(Serial("RUVO0001ABCD0099"), 4);
    CAddresstable table;
    table.add(&web);
    table.add(&trainA);
    table.add(&trainB);
    // Both trains have id 4 and both stay in the table; the lookup returns the one added first.
    EXPECT_TRUE(table.get(4) == trainA);
    EXPECT_TRUE(table.get(0) == web);
    EXPECT_EQ(table.size(), 3);
}

TEST(CAddresstableTest, UnknownIdGivesTheUnknownManagerNeverTheWebManager)
{
    Address web(Serial(BOARD), 0);
    for (bool empty : {true, false}) {
        CAddresstable table;
        if (!empty) {
            table.add(&web);
        }
        // `found` starts with id 0, the web manager's, so a lookup that returned a default Address
        // would look like a hit.
        Address found;
        std::string log = capturedOutput([&] { found = table.get(6); });
        EXPECT_EQ(found.type(), Address::RESPONSIBLE_UNKNOWN);
        EXPECT_EQ(found.serial().getAsStr(), "0000000000000000");
        EXPECT_TRUE(contains(log, "Manager not found")) << log;
        EXPECT_TRUE(contains(log, "(): 6\n")) << log;
    }
}

TEST(TListTest, RemovesByPointerIdentityFromAnyPlace)
{
    int a = 1, b = 2, c = 3, d = 4, other = 1;
    TList<int> list;
    for (int* p : {&a, &b, &c, &d}) {
        list.add(p);
    }
    // `other` equals `a` in value but lies elsewhere, so it is not found.
    EXPECT_EQ(list.remove(&other), -1);
    EXPECT_EQ(list.size(), 4);
    EXPECT_EQ(list.remove(&b), 0);
    EXPECT_EQ(list[0], &a);
    EXPECT_EQ(list[1], &c);
    // After the removal of `b` the iterator stands on its successor.
    EXPECT_EQ(list.iterator->get(), &c);
    EXPECT_EQ(list.remove(&a), 0);
    EXPECT_EQ(list.remove(&d), 0);
    EXPECT_EQ(list.size(), 1);
    EXPECT_EQ(list[0], &c);
    EXPECT_EQ(list.get(&c)->previous(), nullptr);
    EXPECT_EQ(list.get(&c)->next(), nullptr);
    EXPECT_EQ(list.get(&a), nullptr);
    // Removing the last element must leave the list fit for a new add.
    EXPECT_EQ(list.remove(&c), 0);
    EXPECT_EQ(list.size(), 0);
    EXPECT_EQ(list.get(&c), nullptr);
    list.add(&d);
    EXPECT_EQ(list[0], &d);
    EXPECT_EQ(list.clear(), 0);
    EXPECT_EQ(list.size(), 0);
}

TEST(TListTest, IndexOutsideTheListEndsTheProcess)
{
    auto outside = [](int index) {
        // EXPECT_EXIT matches only the child's stderr; sending stdout there as well lets it see
        // the message whichever of the two it is printed to. The redirect stays in the child
        // process.
        dup2(STDERR_FILENO, STDOUT_FILENO);
        int a = 1;
        TList<int> list;
        list.add(&a);
        list[index];
    };
    EXPECT_EXIT(outside(1), ::testing::ExitedWithCode(255), "Error! List: Index higher than size");
    EXPECT_EXIT(outside(-1), ::testing::ExitedWithCode(255), "Error! List: Index higher than size");
}

} // namespace
