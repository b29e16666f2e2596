#include "parameter/ParameterNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "parameter/Parameter.h"
#include "parameter/SharedName.h"

using namespace norvane::parameter;

namespace {

typedef std::shared_ptr<const ParameterNames> table_t;

// Parameters in a list, as a container lists them.
struct List {
    void add(const std::string& name)
    {
        owned.emplace_back(new Parameter(name.c_str(), NORVANE_PROP_TYPE_INTEGER, NORVANE_PAR_VISIBILITY_VISIBLE));
        pars.push_back(owned.back().get());
    }
    void remove(const std::string& name)
    {
        pars.erase(std::find_if(pars.begin(), pars.end(), [&](IPar* par) { return name == par->name(); }));
    }
    // The place of the parameter of that name, the later of two.
    size_t placeOf(const std::string& name) const
    {
        for (size_t at = pars.size(); at > 0; --at) {
            if (name == pars[at - 1]->name()) {
                return at - 1;
            }
        }
        return ParameterNames::NONE;
    }
    table_t table() const { return ParameterNames::of(pars.data(), pars.size()); }

    std::vector<std::unique_ptr<Parameter>> owned;
    std::vector<IPar*> pars;
};

void expectPlaces(const ParameterNames& table, const List& list, const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        EXPECT_EQ(table.find(name, list.pars.data()), list.placeOf(name)) << name;
    }
}

std::vector<std::string> numbered(const std::string& stem, int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.push_back(stem + std::to_string(i));
    }
    return names;
}

// Forty names appended one at a time grow the table past several sizes, so
// that names share slots and runs; the table of the list with names taken
// from the middle of runs finds every other name at its new place.
TEST(ParameterNamesTest, EveryNameStaysFoundThroughGrowthAndRemoval)
{
    const std::vector<std::string> names = numbered("par", 40);
    List list;
    table_t table = list.table();
    for (const std::string& name : names) {
        list.add(name);
        table = table->with(list.pars.data(), list.pars.size());
        ASSERT_EQ(table->size(), list.pars.size());
        expectPlaces(*table, list, names);
    }
    // Removed: 0, 3, 6, ... 39 in falling order, then 1 and 38.
    for (int i = 39; i >= 0; i -= 3) {
        list.remove(names[static_cast<size_t>(i)]);
    }
    list.remove("par1");
    list.remove("par38");
    table = list.table();
    expectPlaces(*table, list, names);
    EXPECT_EQ(table->find("par0", list.pars.data()), ParameterNames::NONE);
    EXPECT_EQ(table->find("par2", list.pars.data()), 0u);
    // Names that only begin or end like a filed one are not found.
    for (const char* other : {"par", "par4x", "ar4", "", "par40"}) {
        EXPECT_EQ(table->find(other, list.pars.data()), ParameterNames::NONE) << other;
    }
}

// Names filed at once, then one at a time, before the first growth or
// after it, all found.
TEST(ParameterNamesTest, NamesFiledAtOnceAndThenOneByOneAreAllFound)
{
    const std::vector<std::string> names = numbered("set", 30);
    for (size_t atOnce : {0, 14, 6, 30, 1}) {
        SCOPED_TRACE(atOnce);
        List list;
        for (size_t i = 0; i < atOnce; ++i) {
            list.add(names[i]);
        }
        table_t table = list.table();
        for (size_t i = atOnce; i < names.size(); ++i) {
            list.add(names[i]);
            table = table->with(list.pars.data(), list.pars.size());
        }
        expectPlaces(*table, list, names);
        EXPECT_EQ(table->find("set30", list.pars.data()), ParameterNames::NONE);
    }
}

// A table of many names is as large as their count needs, not a power of
// two: runs wrap round its end, and the tables of the list after removals,
// and after the removed names come back at its end, find every name.
TEST(ParameterNamesTest, TablesOfAnySizeFindEveryNameThroughRemovalAndReturn)
{
    for (int count : {13, 40, 89, 120, 300}) {
        SCOPED_TRACE(count);
        const std::vector<std::string> names = numbered("name", count);
        List list;
        for (const std::string& name : names) {
            list.add(name);
        }
        expectPlaces(*list.table(), list, names);
        for (int round = 0; round < 2; ++round) {
            for (int i = round; i < count; i += 3) {
                list.remove(names[static_cast<size_t>(i)]);
            }
            expectPlaces(*list.table(), list, names);
        }
        table_t table = list.table();
        for (int i = 0; i < count; i += 3) {
            list.pars.push_back(list.owned[static_cast<size_t>(i)].get());
            table = table->with(list.pars.data(), list.pars.size());
        }
        expectPlaces(*table, list, names);
        EXPECT_EQ(table->find("name1", list.pars.data()), ParameterNames::NONE);
    }
}

// Of two parameters of one name the later in the list is found, the
// earlier once the later has left; a table of no names finds none.
TEST(ParameterNamesTest, TheLaterOfTwoOfANameIsFound)
{
    List list;
    EXPECT_EQ(list.table()->find("state", list.pars.data()), ParameterNames::NONE);
    list.add("state");
    list.add("invert");
    list.add("state");
    table_t table = list.table();
    EXPECT_EQ(table->find("state", list.pars.data()), 2u);
    EXPECT_EQ(table->find("invert", list.pars.data()), 1u);
    EXPECT_EQ(table->size(), 3u);

    list.pars.pop_back();
    table_t shorter = list.table();
    EXPECT_EQ(shorter->find("state", list.pars.data()), 0u);
    // Appended again: the table of the same names, found there again.
    list.pars.push_back(list.owned[2].get());
    EXPECT_EQ(shorter->with(list.pars.data(), list.pars.size()), table);
}

// A key taken from a stretch of text ends at the stretch's end or at a NUL
// before it, as a message's member name is read.
TEST(ParameterNamesTest, AKeyFromTextEndsAtItsEndOrAtANul)
{
    List list;
    list.add("par4");
    table_t table = list.table();
    const struct {
        std::string text;
        size_t length;
        bool found;
    } cases[] = {
        {"par4", 4, true},
        {"par4xyz", 4, true},
        {std::string("par4\0xy", 7), 7, true},
        {"par4x", 5, false},
        {"par4", 3, false},
        {std::string("par\0" "4", 5), 5, false},
    };
    for (const auto& c : cases) {
        ParameterNames::Key key = ParameterNames::keyOf(c.text.data(), c.text.data() + c.length);
        EXPECT_EQ(table->find(key, list.pars.data()), c.found ? 0u : ParameterNames::NONE)
            << c.text << " of " << c.length;
        EXPECT_EQ(key.hash, ParameterNames::keyOf(key.name).hash) << c.text;
    }
}

// Lists of the same names in the same order get one table, whichever
// parameters carry the names and however the table was come by; any other
// sequence gets another. A table made again after the last holder let go of
// it has a serial never seen, though it may lie where the old one lay.
TEST(ParameterNamesTest, OneTableServesEverySequenceOfTheSameNamesAndSerialsAreNeverReused)
{
    List one;
    List other;
    for (const char* name : {"sameA", "sameB", "sameA", "sameC"}) {
        one.add(name);
        other.add(name);
    }
    const size_t inUse = ParameterNames::inUse();
    table_t table = one.table();
    EXPECT_EQ(ParameterNames::inUse(), inUse + 1);
    EXPECT_EQ(other.table(), table);
    List prefix;
    prefix.pars.assign(other.pars.begin(), other.pars.begin() + 3);
    EXPECT_EQ(prefix.table()->with(other.pars.data(), 4), table);

    struct Case {
        const char* what;
        std::vector<size_t> places;
    };
    const Case others[] = {
        {"fewer", {0, 1, 2}}, {"reordered", {1, 0, 2, 3}}, {"one twice", {0, 1, 2, 3, 3}}, {"none", {}}};
    for (const Case& c : others) {
        List changed;
        for (size_t place : c.places) {
            changed.pars.push_back(other.pars[place]);
        }
        EXPECT_NE(changed.table(), table) << c.what;
        EXPECT_NE(changed.table()->serial(), table->serial()) << c.what;
    }

    std::vector<unsigned long> serials;
    for (int round = 0; round < 20; ++round) {
        List gone;
        gone.add("goneA");
        gone.add("goneB");
        serials.push_back(gone.table()->serial());
    }
    std::sort(serials.begin(), serials.end());
    EXPECT_EQ(std::unique(serials.begin(), serials.end()), serials.end());
    EXPECT_EQ(ParameterNames::inUse(), inUse + 1);
}

// Tables of names that come and go leave no more entries behind than twice
// those in use at the last sweep, and those of one sequence no more than one.
TEST(ParameterNamesTest, TheRegisterStaysBoundedAsSequencesComeAndGo)
{
    List kept;
    kept.add("kept");
    table_t held = kept.table();
    const size_t bound = 2 * std::max<size_t>(ParameterNames::inUse() + 1, 32);
    size_t most = 0;
    for (int i = 0; i < 3000; ++i) {
        List passing;
        passing.add("passing" + std::to_string(i));
        table_t table = passing.table();
        most = std::max(most, ParameterNames::registered());
    }
    EXPECT_LE(most, bound);
    EXPECT_EQ(kept.table(), held);

    // One sequence coming and going again and again takes one entry.
    const SharedName name("again");
    const size_t before = ParameterNames::registered();
    for (int i = 0; i < 3000; ++i) {
        List again;
        again.add("again");
        again.table();
    }
    EXPECT_LE(ParameterNames::registered(), before + 1);
}

// Threads filing the same sequences and sequences of their own at once get
// one table for each sequence, and each finds its own names.
TEST(ParameterNamesTest, ThreadsFilingAtOnceShareTablesOfOneSequence)
{
    List common;
    for (const std::string& name : numbered("common", 20)) {
        common.add(name);
    }
    const int THREADS = 4;
    std::vector<table_t> found(THREADS);
    std::vector<int> wrong(THREADS, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t]() {
            for (int round = 0; round < 200; ++round) {
                List own;
                own.add("thread" + std::to_string(t) + "_" + std::to_string(round % 7));
                table_t ownTable = own.table();
                found[static_cast<size_t>(t)] = common.table();
                wrong[static_cast<size_t>(t)] += ownTable->find(own.pars[0]->name(), own.pars.data()) != 0;
                wrong[static_cast<size_t>(t)] += found[static_cast<size_t>(t)]->find("common7", common.pars.data()) != 7;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < THREADS; ++t) {
        EXPECT_EQ(wrong[static_cast<size_t>(t)], 0);
        EXPECT_EQ(found[static_cast<size_t>(t)], found[0]);
    }
}

} // namespace
