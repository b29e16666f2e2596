/*
 * Checks the mix-ins that each give an object one parameter, first alone and then combined in one
 * object, and the limits and comparisons of the colour type. A combined class keeps one container
 * for its bases, so the base list decides the order of the parameters, and a store of such objects
 * can look them up by id or by type. A probe counts how often its destructor runs when it is
 * deleted through different interface pointers.
 */
#include <gtest/gtest.h>

#include <memory>

#include "parameter/Identifiable.h"
#include "parameter/Subtyped.h"
#include "parameter/TObjectContainer.h"
#include "parameter/Typed.h"
#include "parameter/datatypes/DataTypeColorRgb.h"

using namespace norvane::parameter;
using norvane::objecttree::DataTypeColorRgb;

namespace {

TEST(ObjectKindsTest, EachMixInAddsItsParameter)
{
    Identifiable identifiable;
    ASSERT_EQ(identifiable.countPar(), 1u);
    EXPECT_EQ(identifiable.id(), identifiable.getPar("id"));
    EXPECT_FALSE(identifiable.id()->visible());
    EXPECT_EQ(identifiable.id()->getP("value")->asInt(), 0);

    Subtyped subtyped;
    ASSERT_EQ(subtyped.countPar(), 1u);
    EXPECT_EQ(subtyped.subtype(), subtyped.getPar("subtype"));
    EXPECT_TRUE(subtyped.subtype()->visible());

    Typed typed;
    EXPECT_FALSE(typed.type()->visible());
    EXPECT_EQ(typed.type()->getP("value")->propType(), NORVANE_PROP_TYPE_INTEGER);
}

// The kinds share one container in the order of the base list.
class Element : public Typed, public Subtyped, public Identifiable, public INamed {
public:
    Element(const char* name, int id, int type) : name__(name)
    {
        // The bases are constructed before this body runs, so "id" and "type" already exist when
        // they are set by name.
        setPar("id", id);
        setPar("type", type);
    }
    const char* name() override { return name__; }

private:
    const char* name__;
};

TEST(ObjectKindsTest, CombinedKindsShareOneContainerAndAreFoundByIdAndType)
{
    Element turnout("turnout", 7, 1);
    ASSERT_EQ(turnout.countPar(), 3u);
    // A bare 0 would also convert to the pointer of the overload that takes a name, hence the
    // cast; 1 and 2 need none.
    EXPECT_STREQ(turnout.getPar(size_t(0))->name(), "type");
    EXPECT_STREQ(turnout.getPar(1)->name(), "subtype");
    EXPECT_STREQ(turnout.getPar(2)->name(), "id");

    Element signal("signal", 8, 3);
    TObjectContainer<Element*> store;
    store.add(&turnout);
    store.add(&signal);
    // 8 is an id here but nobody's type, and 1 is a type but nobody's id, so a search that mixed
    // up the two criteria would miss.
    EXPECT_EQ(store.find(8L, FIND_CRITERIA_ID), &signal);
    EXPECT_EQ(store.find(1L, FIND_CRITERIA_TYPE), &turnout);
}

// Counts its destruction; reachable through every interface it offers.
class Probe : public Identifiable, public Typed, public INamed {
public:
    explicit Probe(int* destroyed) : destroyed__(destroyed) {}
    ~Probe() override { ++*destroyed__; }
    const char* name() override { return "probe"; }

private:
    int* destroyed__;
};

TEST(ObjectKindsTest, DestroyedCorrectlyThroughAnyOfItsInterfaces)
{
    int destroyed = 0;
    // Each delete starts from another base, which reaches ~Probe only if that base has a virtual
    // destructor. The cast to Parameterisable* further down compiles only because Probe holds that
    // base once.
    delete static_cast<IChangable*>(new Probe(&destroyed));
    delete static_cast<IParameterisable*>(new Probe(&destroyed));
    delete static_cast<IIdentifiable*>(new Probe(&destroyed));
    delete static_cast<ITyped*>(new Probe(&destroyed));
    delete static_cast<INamed*>(new Probe(&destroyed));
    delete static_cast<Parameterisable*>(new Probe(&destroyed));
    EXPECT_EQ(destroyed, 6);
}

TEST(DataTypeColorRgbTest, ComponentsStayWithinTheByteRange)
{
    EXPECT_TRUE(DataTypeColorRgb() == DataTypeColorRgb());
    DataTypeColorRgb colour;
    colour.red(255);
    colour.green(256);
    colour.blue(-1);
    EXPECT_EQ(colour.red(), 255);
    EXPECT_EQ(colour.green(), 0);
    EXPECT_EQ(colour.blue(), 0);
    // Wrapping to a byte would turn 256 into 0, which looks just like a refused value on a fresh
    // colour. Here 300 would wrap to 44, so finding 7 shows that the setter left the old value
    // alone.
    colour.green(7);
    colour.green(300);
    EXPECT_EQ(colour.green(), 7);
}

TEST(DataTypeColorRgbTest, ValueAndPointerComparisonsAgree)
{
    DataTypeColorRgb a;
    a.red(1);
    a.green(2);
    a.blue(3);
    DataTypeColorRgb b(a);
    b.blue(4);
    DataTypeColorRgb copy(a);
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(a == copy);
    EXPECT_FALSE(a != copy);
    // Comparison with a pointer looks at the components behind it, not at the address: &copy
    // differs from &a and still compares equal. A null pointer is unequal to every colour tried.
    EXPECT_FALSE(a == &b);
    EXPECT_TRUE(a != &b);
    EXPECT_TRUE(a == &copy);
    EXPECT_FALSE(a != &copy);
    EXPECT_FALSE(a == static_cast<DataTypeColorRgb*>(nullptr));
    EXPECT_TRUE(a != static_cast<DataTypeColorRgb*>(nullptr));
}

} // namespace
