/*
 * Checks that a handle made for one parameter name answers, for whichever object it is asked
 * about, just as a lookup by that name in the object does. Objects with the same sequence of names
 * report the same layout, and a change of the names gives another one, while changes of values and
 * properties leave it alone. One object goes through a list of changes, then one handle serves
 * several objects, and last several handles go round many objects in varied orders.
 */
#include "parameter/ParameterHandle.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "parameter/ParameterFactory.h"
#include "parameter/Parameterisable.h"

using namespace norvane::parameter;

namespace {

// An object whose parameters can also be taken out and replaced, as its
// container allows.
class Module : public Parameterisable {
public:
    // The same names in the same order every time, so that fresh modules share one layout.
    Module()
    {
        addPar("state", NORVANE_PAR_STATE, NORVANE_PAR_VISIBILITY_VISIBLE);
        addPar("voltage", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    }

    void take(const char* name)
    {
        IPar* par = getPar(name);
        // The container must let go first. remove() does not free the parameter, so it is deleted
        // here, which is right only while no other container holds it.
        parameter_.remove(par);
        delete par;
    }
    // Takes a parameter out that the object does not hold: its name leaves the index all the same.
    void takeStranger(const char* name)
    {
        IPar* stranger = ParameterFactory::getInstance(name, NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
        parameter_.remove(stranger);
        delete stranger;
    }
    // Both modules hold the same parameters afterwards; these live until the last container
    // holding them is gone.
    void takeOver(const Module& other) { parameter_ = other.parameter_; }
};

struct Change {
    const char* what;
    std::function<void(Module&)> apply;
    // Whether layout() must differ after the change. It must when the names held or indexed
    // change, and must not when only values or properties do.
    bool relayouts;
};

// One after the other on one object; the handles are asked after each.
const std::vector<Change> CHANGES = {
    {"a value set", [](Module& m) { m.setPar("state", 4); }, false},
    {"a request accepted",
     [](Module& m) {
         m.getValueP("voltage")->request(12);
         m.acceptChange();
         m.deployChange();
     },
     false},
    {"a property made", [](Module& m) { m.getPar("state")->getP("min"); }, false},
    {"the value deleted", [](Module& m) { m.getPar("voltage")->delP("value"); }, false},
    {"a new name added", [](Module& m) { m.addPar("current", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE); },
     true},
    {"a second of a name added",
     [](Module& m) { m.addPar("state", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE); }, true},
    {"a parameter removed", [](Module& m) { m.take("voltage"); }, true},
    {"a stranger removed", [](Module& m) { m.takeStranger("current"); }, true},
    {"the name added again", [](Module& m) { m.addPar("voltage", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE); },
     true},
    {"the parameters of another taken over",
     [](Module& m) {
         // This module is gone when the change returns, so the lookups that follow read parameters
         // kept alive by m alone.
         Module other;
         other.addPar("current", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
         m.takeOver(other);
     },
     true},
};

// The changes build on one another, so their order matters: the stranger named "current" is
// removed while the module holds a "current" of its own from an earlier step, and "voltage" can be
// added again only as it was taken out before.
TEST(ParameterHandleTest, AnswersAsTheLookupByNameAfterEveryChange)
{
    Module module;
    std::vector<ParameterHandle> handles = {ParameterHandle("state"), ParameterHandle("voltage"),
                                            ParameterHandle("current"), ParameterHandle("missing")};
    const std::vector<const char*> names = {"state", "voltage", "current", "missing"};
    auto expectLookups = [&]() {
        for (size_t i = 0; i < names.size(); ++i) {
            SCOPED_TRACE(names[i]);
            // Pointers are compared, so the handle must give the very parameter the lookup gives,
            // not one that merely looks alike. For an absent name the two must agree as well.
            EXPECT_EQ(handles[i].get(module), module.getPar(names[i]));
            EXPECT_EQ(handles[i].value(module), module.getValueP(names[i]));
        }
    };
    expectLookups();
    for (const Change& change : CHANGES) {
        SCOPED_TRACE(change.what);
        const unsigned long before = module.layout();
        change.apply(module);
        EXPECT_EQ(module.layout() != before, change.relayouts);
        expectLookups();
    }
}

TEST(ParameterHandleTest, OneHandleServesSeveralObjects)
{
    Module first;
    Module second;
    Module copy(first);
    ParameterHandle state("state");
    // In the second round the handle has already answered for all three objects, so an answer kept
    // from the one before would show.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(state.get(first), first.getPar("state"));
        EXPECT_EQ(state.get(second), second.getPar("state"));
        EXPECT_EQ(state.get(copy), copy.getPar("state"));
    }
    // Objects of the same parameter names share a layout, each answered with its own.
    EXPECT_EQ(first.layout(), second.layout());
    // One layout but two parameters: a handle may reuse the place it found in a layout, never the
    // pointer it found there.
    EXPECT_NE(state.get(first), state.get(second));
    // A copy holds the very same parameters, until one of them changes.
    EXPECT_EQ(state.get(copy), state.get(first));
    // The later of two parameters of one name is the one found, so the copy now answers with its
    // new "state" while the first module still answers with the shared one.
    copy.addPar("state", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    EXPECT_EQ(state.get(copy), copy.getPar("state"));
    EXPECT_NE(state.get(copy), first.getPar("state"));
    EXPECT_EQ(state.get(first), first.getPar("state"));
}

// Handles asked about many objects in turn, most of one layout, some grown,
// shrunk or given another's parameters, answer each with its own parameter,
// however the objects follow one another.
TEST(ParameterHandleTest, AnswersEachOfManyObjectsOfOneLayoutOrAnother)
{
    std::vector<std::unique_ptr<Module>> modules;
    for (int i = 0; i < 24; ++i) {
        modules.emplace_back(new Module());
        switch (i % 6) {
        case 1:
            modules.back()->addPar("current", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
            break;
        case 2:
            modules.back()->take("state");
            break;
        case 3:
            modules.back()->addPar("state", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
            break;
        case 4:
            // The new module is already in the list, so size() - 2 is the one before it. For i = 4
            // the size is 5 and the source is module 3, which holds two parameters named "state".
            modules.back()->takeOver(*modules[modules.size() - 2]);
            break;
        default:
            break;
        }
    }
    EXPECT_EQ(modules[0]->layout(), modules[5]->layout());
    EXPECT_NE(modules[0]->layout(), modules[1]->layout());
    std::vector<ParameterHandle> handles = {ParameterHandle("state"), ParameterHandle("voltage"),
                                            ParameterHandle("current"), ParameterHandle("missing")};
    // Each number is a start from which every fourth module is visited: 1 gives 1, 5, 9 up to 21.
    // The first two rows reach all 24 modules; the third starts further in and leaves out 1, 2, 3
    // and 7.
    const size_t orders[][4] = {{0, 1, 2, 3}, {3, 2, 1, 0}, {5, 0, 11, 6}};
    for (int round = 0; round < 3; ++round) {
        for (const auto& order : orders) {
            for (size_t first : order) {
                for (size_t at = first; at < modules.size(); at += 4) {
                    Module& module = *modules[at];
                    for (ParameterHandle& handle : handles) {
                        ASSERT_EQ(handle.get(module), module.getPar(handle.name())) << at << " " << handle.name();
                    }
                }
            }
        }
        // Between rounds some change their layout.
        modules[static_cast<size_t>(round)]->addPar("current", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
        // Modules 6, 7 and 8 lose "voltage" in turn. None of them shares its parameters with
        // another module, so deleting the one taken out is allowed.
        modules[static_cast<size_t>(round + 6)]->take("voltage");
    }
}

} // namespace
