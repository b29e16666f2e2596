#include "parameter/ParameterNames.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "parameter/Parameter.h"

using namespace norvane::parameter;

namespace {

std::unique_ptr<Parameter> parameter(const std::string& name)
{
    return std::unique_ptr<Parameter>(
        new Parameter(name.c_str(), NORVANE_PROP_TYPE_INTEGER, NORVANE_PAR_VISIBILITY_VISIBLE));
}

// Forty names fill the table past several growths, so that names share
// slots and runs; erasing from the middle of a run must leave every other
// name of the run reachable.
TEST(ParameterNamesTest, EveryNameStaysFoundThroughGrowthAndErasure)
{
    std::vector<std::unique_ptr<Parameter>> pars;
    ParameterNames names;
    for (int i = 0; i < 40; ++i) {
        pars.push_back(parameter("par" + std::to_string(i)));
        names.put(pars.back().get());
    }
    // Erased: 0, 3, 6, ... 39 in falling order, then 1 and 38.
    std::vector<bool> erased(40, false);
    for (int i = 39; i >= 0; i -= 3) {
        names.erase("par" + std::to_string(i));
        erased[static_cast<size_t>(i)] = true;
    }
    for (int i : {1, 38}) {
        names.erase("par" + std::to_string(i));
        erased[static_cast<size_t>(i)] = true;
    }
    for (int i = 0; i < 40; ++i) {
        std::string name = "par" + std::to_string(i);
        EXPECT_EQ(names.find(name), erased[static_cast<size_t>(i)] ? nullptr : pars[static_cast<size_t>(i)].get())
            << name;
    }
    // Names that only begin or end like a filed one are not found.
    for (const char* other : {"par", "par4x", "ar4", "", "par40"}) {
        EXPECT_EQ(names.find(other), nullptr) << other;
    }
}

// Room made ahead, before names are filed or between them, smaller or
// larger than the table is, loses no name and finds every one.
TEST(ParameterNamesTest, RoomMadeAheadKeepsEveryName)
{
    struct Case {
        size_t before;
        size_t between;
    };
    const Case cases[] = {{0, 0}, {14, 0}, {6, 40}, {40, 3}, {1, 1}};
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<Parameter>> pars;
        ParameterNames names;
        names.reserve(c.before);
        for (int i = 0; i < 30; ++i) {
            if (i == 10) {
                names.reserve(c.between);
            }
            pars.push_back(parameter("set" + std::to_string(i)));
            names.put(pars.back().get());
        }
        for (int i = 0; i < 30; ++i) {
            EXPECT_EQ(names.find("set" + std::to_string(i)), pars[static_cast<size_t>(i)].get())
                << c.before << " " << c.between << " " << i;
        }
        EXPECT_EQ(names.find("set30"), nullptr);
    }
}

// A table made ahead for a count is as large as the count needs, not a
// power of two: runs wrap round its end, and erasing from them, or filing
// names again, loses no name.
TEST(ParameterNamesTest, TablesMadeAheadOfAnySizeKeepEveryNameThroughErasure)
{
    struct Case {
        size_t reserved;
        int count;
    };
    const Case cases[] = {{40, 40}, {89, 89}, {89, 120}, {13, 89}, {300, 89}};
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<Parameter>> pars;
        ParameterNames names;
        names.reserve(c.reserved);
        for (int i = 0; i < c.count; ++i) {
            pars.push_back(parameter("name" + std::to_string(i)));
            names.put(pars.back().get());
        }
        for (int round = 0; round < 2; ++round) {
            for (int i = round; i < c.count; i += 3) {
                names.erase("name" + std::to_string(i));
            }
            for (int i = 0; i < c.count; ++i) {
                bool erased = i % 3 == 0 || (round == 1 && i % 3 == 1);
                EXPECT_EQ(names.find("name" + std::to_string(i)), erased ? nullptr : pars[static_cast<size_t>(i)].get())
                    << c.reserved << " " << c.count << " " << round << " " << i;
            }
        }
        for (int i = 0; i < c.count; i += 3) {
            names.put(pars[static_cast<size_t>(i)].get());
        }
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(names.find("name" + std::to_string(i)), i % 3 == 1 ? nullptr : pars[static_cast<size_t>(i)].get())
                << c.reserved << " " << c.count << " " << i;
        }
    }
}

TEST(ParameterNamesTest, ALaterParameterTakesTheNameAndClearForgetsAll)
{
    std::unique_ptr<Parameter> first = parameter("state");
    std::unique_ptr<Parameter> second = parameter("state");
    std::unique_ptr<Parameter> other = parameter("invert");
    ParameterNames names;
    EXPECT_EQ(names.find("state"), nullptr);
    names.erase("state");
    names.put(first.get());
    names.put(other.get());
    names.put(second.get());
    EXPECT_EQ(names.find("state"), second.get());
    EXPECT_EQ(names.find("invert"), other.get());

    names.erase("state");
    EXPECT_EQ(names.find("state"), nullptr);
    EXPECT_EQ(names.find("invert"), other.get());

    names.clear();
    EXPECT_EQ(names.find("invert"), nullptr);
    names.put(first.get());
    EXPECT_EQ(names.find("state"), first.get());
}

// A key taken from a stretch of text ends at the stretch's end or at a NUL
// before it, as a message's member name is read.
TEST(ParameterNamesTest, AKeyFromTextEndsAtItsEndOrAtANul)
{
    std::unique_ptr<Parameter> par4 = parameter("par4");
    ParameterNames names;
    names.put(par4.get());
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
        EXPECT_EQ(names.find(key), c.found ? par4.get() : nullptr) << c.text << " of " << c.length;
        EXPECT_EQ(key.hash, ParameterNames::keyOf(key.name).hash) << c.text;
    }
}

TEST(ParameterNamesTest, TheLayoutChangesExactlyWhenALookupCouldAnswerOtherwise)
{
    std::unique_ptr<Parameter> state = parameter("state");
    std::unique_ptr<Parameter> again = parameter("state");
    ParameterNames names;
    ParameterNames other;
    EXPECT_NE(names.layout(), other.layout());
    struct Case {
        const char* what;
        void (*apply)(ParameterNames&, Parameter*, Parameter*);
        bool changes;
    };
    const Case cases[] = {
        {"a name filed", [](ParameterNames& n, Parameter* s, Parameter*) { n.put(s); }, true},
        {"names looked up", [](ParameterNames& n, Parameter*, Parameter*) { n.find("state"); n.find("none"); },
         false},
        {"a missing name erased", [](ParameterNames& n, Parameter*, Parameter*) { n.erase("none"); }, false},
        {"another filed under the name", [](ParameterNames& n, Parameter*, Parameter* a) { n.put(a); }, true},
        {"the name erased", [](ParameterNames& n, Parameter*, Parameter*) { n.erase("state"); }, true},
        {"cleared", [](ParameterNames& n, Parameter*, Parameter*) { n.clear(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const unsigned long before = names.layout();
        c.apply(names, state.get(), again.get());
        EXPECT_EQ(names.layout() != before, c.changes);
    }
}

} // namespace
