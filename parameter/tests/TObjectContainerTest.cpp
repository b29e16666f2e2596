/*
 * Exercises the pointer container and its finders with small named elements: adding, index access,
 * lookup by name, id and type, removal and copying. The fixture owns the elements and the
 * container is given their addresses, so results are compared by address. Two structures are
 * watched side by side, the ordered list behind size() and operator[] and the name index
 * namedElements, since they can differ once two elements carry the same name. A criterion that
 * does not suit its argument is checked through the captured log as well as the null result.
 */
#include "parameter/TObjectContainer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "parameter/CContainer.h"
#include "parameter/Parameter.h"
#include "testsupport/CapturedOutput.h"

using namespace norvane::parameter;
using ::testing::HasSubstr;
using norvane::testsupport::capturedOutput;

namespace {

// An object as the managers keep them: named, with an id and a type.
class Item : public INamed, public IIdentifiable, public ITyped {
public:
    Item(const char* name, int id, int type, bool withId = true)
        : name__(name), id__(new Parameter("id", NORVANE_PROP_TYPE_INTEGER, NORVANE_PAR_VISIBILITY_INVISIBLE)),
          type__(new Parameter("type", NORVANE_PROP_TYPE_INTEGER, NORVANE_PAR_VISIBILITY_INVISIBLE)),
          withId__(withId)
    {
        // Both values go in through set(), so they are current at once and no request has to be
        // accepted before a search can see them.
        id__->getP("value")->set(id);
        type__->getP("value")->set(type);
    }

    const char* name() override { return name__.c_str(); }
    // The parameter exists even when withId is false; only the accessor hides it, which gives the
    // id search an element that answers null.
    IPar* id() override { return withId__ ? id__.get() : nullptr; }
    IPar* type() override { return type__.get(); }

private:
    std::string name__;
    std::unique_ptr<Parameter> id__;
    std::unique_ptr<Parameter> type__;
    bool withId__;
};

class TObjectContainerTest : public ::testing::Test {
protected:
    // The ids are all different, but b and c share type 20, so a search by type has two candidates
    // to choose from. The elements are declared before the container and therefore outlive it.
    Item a{"a", 1, 10};
    Item b{"b", 2, 20};
    Item c{"c", 3, 20};
    TObjectContainer<Item*> container;
};

TEST_F(TObjectContainerTest, AddingKeepsOrderAndIgnoresAPointerAlreadyHeld)
{
    EXPECT_EQ(container.size(), 0);
    EXPECT_EQ(container[0], nullptr);
    container.add(&a);
    container.add(&b);
    container.add(&a);
    container.add(nullptr);
    EXPECT_EQ(container.size(), 2);
    // Neither the repeated &a nor the null pointer may leave an entry in the name index, so it
    // counts 2 like the list.
    EXPECT_EQ(container.namedElements.size(), 2u);
    EXPECT_EQ(container[0], &a);
    EXPECT_EQ(container[1], &b);
    EXPECT_EQ(container[-1], nullptr);
    EXPECT_EQ(container[2], nullptr);
}

TEST_F(TObjectContainerTest, FindsByNameIdAndType)
{
    container.add(&a);
    container.add(&b);
    container.add(&c);
    EXPECT_EQ(container.find("b", FIND_CRITERIA_NAME), &b);
    EXPECT_EQ(container.find(std::string("c"), FIND_CRITERIA_NAME), &c);
    EXPECT_EQ(container.find("absent", FIND_CRITERIA_NAME), nullptr);
    EXPECT_EQ(container.find(static_cast<const char*>(nullptr), FIND_CRITERIA_NAME), nullptr);
    // The failed lookups of "absent" and of a null name must not add entries, as a map's
    // operator[] would.
    EXPECT_EQ(container.namedElements.size(), 3u);

    EXPECT_EQ(container.find(3L, FIND_CRITERIA_ID), &c);
    // Both b and c match type 20; the one earlier in the list is returned.
    EXPECT_EQ(container.find(20L, FIND_CRITERIA_TYPE), &b);
    EXPECT_EQ(container.find(4L, FIND_CRITERIA_ID), nullptr);
    EXPECT_EQ(container.find(2L, static_cast<find_criteria_t>(9)), nullptr);
    EXPECT_EQ(container.find("b", static_cast<find_criteria_t>(9)), nullptr);
}

TEST_F(TObjectContainerTest, CriteriaThatDoNotFitTheArgumentAreLoggedAndFindNothing)
{
    container.add(&a);
    struct Case {
        std::function<Item*()> search;
        const char* line;
    };
    // Element a does have id 1 and type 10, so a null result comes from the criterion being
    // refused and not from a value that is absent.
    const std::vector<Case> cases = {
        {[&] { return container.find("1", FIND_CRITERIA_ID); },
         "Error! TFinder: Criteria \"ID\" not defined for argument of const char*"},
        {[&] { return container.find("10", FIND_CRITERIA_TYPE); },
         "Error! TFinder: Criteria 'TYPE' not defined for argument of const char*"},
        {[&] { return container.find(1L, FIND_CRITERIA_NAME); }, "Error! TFinder"},
    };
    for (const Case& each : cases) {
        // Starts at a real element so that the null must have come from the search.
        Item* found = &b;
        std::string log = capturedOutput([&] { found = each.search(); });
        EXPECT_EQ(found, nullptr);
        EXPECT_THAT(log, HasSubstr(each.line));
    }
}

TEST_F(TObjectContainerTest, SameNameAndSameIdKeepBothInTheList)
{
    Item first("twin", 5, 1);
    Item second("twin", 5, 2);
    container.add(&first);
    container.add(&second);
    EXPECT_EQ(container.size(), 2);
    // The name index keeps the element added last, while the id search walks the list and stops at
    // the first match.
    EXPECT_EQ(container.find("twin", FIND_CRITERIA_NAME), &second);
    EXPECT_EQ(container.find(5L, FIND_CRITERIA_ID), &first);

    // Removing either drops the name, the other stays reachable otherwise.
    container.remove(&first);
    EXPECT_EQ(container.find("twin", FIND_CRITERIA_NAME), nullptr);
    EXPECT_EQ(container.find(5L, FIND_CRITERIA_ID), &second);
    EXPECT_EQ(container[0], &second);
}

// The result is the element that moves up into the freed place. It is null both for an unknown
// element and after removing the last one, so the size tells the two apart: 3 after the stranger,
// 1 after a and c are gone.
TEST_F(TObjectContainerTest, RemoveGivesTheFollowingElement)
{
    container.add(&a);
    container.add(&b);
    container.add(&c);
    Item stranger("x", 9, 9);
    EXPECT_EQ(container.remove(&stranger), nullptr);
    EXPECT_EQ(container.size(), 3);
    EXPECT_EQ(container.remove(&a), &b);
    EXPECT_EQ(container.remove(&c), nullptr);
    EXPECT_EQ(container.size(), 1);
    EXPECT_EQ(container[0], &b);
}

TEST_F(TObjectContainerTest, IdSearchPassesOverAnElementWithoutId)
{
    // Added ahead of b so that the search for id 2 has to pass it first.
    Item anonymous("anon", 7, 1, false);
    container.add(&anonymous);
    container.add(&b);
    Item* found = nullptr;
    std::string log = capturedOutput([&] { found = container.find(2L, FIND_CRITERIA_ID); });
    EXPECT_EQ(found, &b);
    EXPECT_THAT(log, HasSubstr("No Parameter 'id' found!"));
}

TEST_F(TObjectContainerTest, ACopySearchesItsOwnListAfterTheOriginalIsGone)
{
    std::unique_ptr<TObjectContainer<Item*>> original(new TObjectContainer<Item*>());
    original->add(&a);
    original->add(&b);
    TObjectContainer<Item*> copy(*original);
    TObjectContainer<Item*> assigned;
    assigned = *original;
    // A finder still tied to the original's list would now read freed memory, so each copy has to
    // search its own.
    original.reset();
    EXPECT_EQ(copy.find(2L, FIND_CRITERIA_ID), &b);
    EXPECT_EQ(copy.find(10L, FIND_CRITERIA_TYPE), &a);
    EXPECT_EQ(assigned.find("a", FIND_CRITERIA_NAME), &a);
    copy.add(&c);
    EXPECT_EQ(assigned.size(), 2);
}

TEST(ComparatorTest, NameComparatorKeepsItsNameOnNull)
{
    Item a("a", 1, 1);
    nameComparator byName;
    byName.set("a");
    byName.set(nullptr);
    EXPECT_TRUE(byName(&a));
    EXPECT_FALSE(byName(nullptr));
    idComparator byId;
    EXPECT_FALSE(byId(nullptr));
    typeComparator byType;
    byType.set(1);
    EXPECT_TRUE(byType(&a));
}

TEST(ContainerTypeTest, ValueContainersAreOnlyBuiltAndDestroyed)
{
    TObjectContainer<std::string> values;
    // Pushed straight into the list without add(), and size() counts it all the same.
    values.elements.push_back("row");
    TObjectContainer<std::string> copy(values);
    EXPECT_EQ(copy.size(), 1);

    class Catalogue : public CContainer {
    public:
        Catalogue() : CContainer(CONTAINER_TYPE_CATALOGUE) {}
    };
    std::unique_ptr<IContainer> catalogue(new Catalogue());
    EXPECT_EQ(catalogue->containerType(), CONTAINER_TYPE_CATALOGUE);
}

} // namespace
