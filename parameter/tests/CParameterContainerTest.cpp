#include "parameter/CParameterContainer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "parameter/Parameter.h"
#include "parameter/ParameterFactory.h"
#include "parameter/ParameterNames.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/ParsedJson.h"

using namespace norvane::parameter;
using ::testing::HasSubstr;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::parsedJson;

namespace {

// A container with an INTEGER "state" holding 2 and an invisible BOOL
// "invert" holding false, everything deployed.
class CParameterContainerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        state = ParameterFactory::getInstance("state", NORVANE_PAR_STATE, NORVANE_PAR_VISIBILITY_VISIBLE);
        invert = ParameterFactory::getInstance("invert", NORVANE_PAR_FLAG, NORVANE_PAR_VISIBILITY_INVISIBLE);
        container.add(state);
        container.add(invert);
        state->getP("value")->set(2);
        container.deployChange();
    }

    Json::Value storage(jsonize_type_t type)
    {
        Json::Value root;
        container.jsonize(root, type);
        return root;
    }

    Json::Value web(view_type_t type)
    {
        Json::Value root;
        container.view(root, type);
        return root;
    }

    CParameterContainer container;
    IPar* state = nullptr;
    IPar* invert = nullptr;
};

TEST_F(CParameterContainerTest, UpdateFormCarriesExactlyTheUndeployedValues)
{
    EXPECT_EQ(storage(JSONIZE_FULL), parsedJson(R"({"invert": {"value": false}, "state": {"value": 2}})"));
    EXPECT_TRUE(storage(JSONIZE_UPDATE).isNull());

    state->getP("value")->request(3);
    EXPECT_TRUE(container.requested());
    EXPECT_TRUE(storage(JSONIZE_UPDATE).isNull());
    container.acceptChange();
    EXPECT_FALSE(container.requested());
    EXPECT_TRUE(container.undeployed());
    EXPECT_EQ(storage(JSONIZE_UPDATE), parsedJson(R"({"state": {"value": 3}})"));

    // Only the undeployed property of a parameter goes into the update.
    container.deployChange();
    state->getP("max")->set(9);
    EXPECT_EQ(storage(JSONIZE_UPDATE), parsedJson(R"({"state": {"max": 9}})"));

    container.deployChange();
    EXPECT_FALSE(container.undeployed());
    Json::Value member(Json::objectValue);
    container.jsonize(member["parameter"], JSONIZE_UPDATE);
    EXPECT_TRUE(member["parameter"].isNull());
}

TEST_F(CParameterContainerTest, DeployingPassesOnOneOrManyChangedParameters)
{
    // A single changed parameter is deployed without a copy of the list.
    IPar* ratio = ParameterFactory::getInstance("ratio", NORVANE_PAR_DECIMAL, NORVANE_PAR_VISIBILITY_VISIBLE);
    container.add(ratio);
    container.deployChange();
    const std::vector<std::vector<IPar*>> changes = {{state}, {invert}, {state, ratio}, {state, invert, ratio}};
    for (const std::vector<IPar*>& changed : changes) {
        SCOPED_TRACE(changed.size());
        for (IPar* par : changed) {
            par->getP("value")->set(par->getP("value")->asInt() == 0 ? 1 : 0);
        }
        EXPECT_EQ(storage(JSONIZE_UPDATE).size(), changed.size());
        container.deployChange();
        EXPECT_FALSE(container.undeployed());
        for (IPar* par : {state, invert, ratio}) {
            EXPECT_FALSE(par->undeployed()) << par->name();
        }
        EXPECT_TRUE(storage(JSONIZE_UPDATE).isNull());
    }
}

TEST_F(CParameterContainerTest, RefusedRequestsLeaveNothingToSend)
{
    Json::Value change = parsedJson(R"({"state": {"value": 8}, "invert": {"value": true}})");
    container.dejsonize(change);
    container.refuseChange();
    EXPECT_FALSE(container.requested());
    EXPECT_FALSE(container.undeployed());
    EXPECT_EQ(state->getP("value")->asInt(), 2);
    EXPECT_TRUE(storage(JSONIZE_UPDATE).isNull());
}

TEST_F(CParameterContainerTest, DejsonizeRequestsOnKnownParametersAndCreatesMissingOnes)
{
    Json::Value message = parsedJson(R"({"state": {"value": 5, "max": 9}, "speed": {"value": 1.5}})");
    EXPECT_EQ(container.dejsonize(message), 0);
    EXPECT_EQ(state->getP("value")->ReqAsInt(), 5);
    EXPECT_EQ(state->getP("max")->propType(), NORVANE_PROP_TYPE_INTEGER);
    EXPECT_EQ(state->getP("max")->ReqAsInt(), 9);

    IPar* speed = container.find("speed", FIND_CRITERIA_NAME);
    ASSERT_NE(speed, nullptr);
    EXPECT_TRUE(speed->visible());
    EXPECT_FALSE(speed->isDatabasePar());
    EXPECT_EQ(speed->getP("value")->propType(), NORVANE_PROP_TYPE_DOUBLE);
    EXPECT_DOUBLE_EQ(speed->getP("value")->ReqAsDouble(), 1.5);
    EXPECT_TRUE(container.requested());
    EXPECT_FALSE(container.undeployed());
    container.acceptChange();
    EXPECT_TRUE(container.undeployed());
    EXPECT_EQ(container[2], speed);
}

TEST_F(CParameterContainerTest, DejsonizeSkipsWhatItCannotPlace)
{
    const char* unplaceable[] = {
        R"({"x": {"value": [1]}})", R"({"x": {"min": 1}})", R"({"x": {"value": null}})", R"({"x": 5})",
    };
    for (const char* text : unplaceable) {
        Json::Value message = parsedJson(text);
        std::string log = capturedOutput([&] { EXPECT_EQ(container.dejsonize(message), 0); });
        EXPECT_THAT(log, HasSubstr("Parameter not found")) << text;
        EXPECT_EQ(container.size(), 2) << text;
    }

    // A bad member is skipped, the good ones are still taken in.
    Json::Value mixed = parsedJson(R"({"invert": 7, "state": {"value": "three"}, "zeta": {"value": 4}})");
    std::string log = capturedOutput([&] { container.dejsonize(mixed); });
    EXPECT_THAT(log, HasSubstr("Parameter \"invert\""));
    EXPECT_THAT(log, HasSubstr("Property \"value\""));
    EXPECT_FALSE(state->requested());
    EXPECT_FALSE(invert->requested());
    ASSERT_NE(container.find("zeta", FIND_CRITERIA_NAME), nullptr);

    for (const char* text : {"[]", "\"parameter\"", "3"}) {
        Json::Value notAnObject = parsedJson(text);
        log = capturedOutput([&] { EXPECT_EQ(container.dejsonize(notAnObject), -1); });
        EXPECT_THAT(log, HasSubstr("instead of an object")) << text;
    }
}

// Member names that end at a NUL name the same parameter: the one the
// first of them brings takes in the later ones, in either order.
TEST_F(CParameterContainerTest, MembersNamingOneNewParameterMakeItOnce)
{
    for (const std::string& later : {std::string("fresh\0x", 7), std::string("fresh")}) {
        CParameterContainer taking;
        Json::Value message;
        message[std::string("fresh\0y", 7)]["value"] = 1;
        message[later]["value"] = 2;
        message["other"]["value"] = 3;
        ASSERT_EQ(taking.dejsonize(message), 0);
        EXPECT_EQ(taking.size(), 2);
        ASSERT_NE(taking.find("fresh", FIND_CRITERIA_NAME), nullptr);
        EXPECT_EQ(taking.find("other", FIND_CRITERIA_NAME)->getP("value")->ReqAsInt(), 3);
    }
}

TEST_F(CParameterContainerTest, LongMessageIsTakenInWholeAndInOrder)
{
    // More members than dejsonize asks ahead for at once; every third
    // parameter is known before.
    const int count = 150;
    std::vector<std::string> names;
    Json::Value message;
    for (int i = 0; i < count; ++i) {
        names.push_back("p" + std::to_string(1000 + i));
        if (i % 3 == 0) {
            container.add(ParameterFactory::getInstance(names.back().c_str(), NORVANE_PAR_STATE,
                                                        NORVANE_PAR_VISIBILITY_VISIBLE));
        }
        message[names.back()]["value"] = i;
    }
    ASSERT_EQ(container.dejsonize(message), 0);
    ASSERT_EQ(container.size(), 2 + count);
    for (int i = 0; i < count; ++i) {
        IPar* par = container.find(names[i], FIND_CRITERIA_NAME);
        ASSERT_NE(par, nullptr) << names[i];
        EXPECT_EQ(par->getP("value")->ReqAsInt(), i) << names[i];
    }
    // The parameters the message brought follow the known ones in its order.
    long next = 2 + (count + 2) / 3;
    for (int i = 0; i < count; ++i) {
        if (i % 3 != 0) {
            EXPECT_STREQ(container[next++]->name(), names[i].c_str());
        }
    }
}

TEST_F(CParameterContainerTest, StorageAndMessageFormsRoundTrip)
{
    IPar* name = ParameterFactory::getInstance("name", NORVANE_PAR_TEXT, NORVANE_PAR_VISIBILITY_VISIBLE);
    IPar* length = ParameterFactory::getInstance("length", NORVANE_PAR_DECIMAL, NORVANE_PAR_VISIBILITY_VISIBLE);
    container.add(name);
    container.add(length);
    name->getP("value")->set("Köf II \"rot\"");
    length->getP("value")->set(0.1);
    length->getP("unit")->set(3.0);
    invert->getP("value")->set(true);
    state->getP("value")->set(-2147483647);

    // Through the text as it travels between the managers.
    std::string text = Json::FastWriter().write(storage(JSONIZE_FULL));
    Json::Value received = parsedJson(text);
    CParameterContainer receiver;
    receiver.dejsonize(received);
    receiver.acceptChange();
    Json::Value again;
    receiver.jsonize(again, JSONIZE_FULL);
    EXPECT_EQ(again, storage(JSONIZE_FULL));

    // An update applied on the receiver gives it the sender's values.
    receiver.deployChange();
    container.deployChange();
    state->getP("value")->set(4);
    Json::Value update = parsedJson(Json::FastWriter().write(storage(JSONIZE_UPDATE)));
    receiver.dejsonize(update);
    receiver.acceptChange();
    Json::Value receiverUpdate;
    receiver.jsonize(receiverUpdate, JSONIZE_UPDATE);
    EXPECT_EQ(receiverUpdate, parsedJson(R"({"state": {"value": 4}})"));
    receiver.jsonize(again = Json::Value(), JSONIZE_FULL);
    EXPECT_EQ(again, storage(JSONIZE_FULL));
}

TEST_F(CParameterContainerTest, WebFormShowsVisibleValuesOnly)
{
    state->getP("max")->set(9);
    EXPECT_EQ(web(VIEW_TYPE_FULL), parsedJson(R"({"state": {"value": 2}})"));
    EXPECT_TRUE(web(VIEW_TYPE_UPDATE).isNull());

    invert->getP("value")->set(true);
    state->getP("value")->set(6);
    EXPECT_EQ(web(VIEW_TYPE_UPDATE), parsedJson(R"({"state": {"value": 6}})"));
    EXPECT_EQ(web(VIEW_TYPE_REPLY), web(VIEW_TYPE_UPDATE));
}

TEST_F(CParameterContainerTest, UnviewChangesNothingAndNamesUnknownFields)
{
    Json::Value form = parsedJson(R"({"nothing": {"value": 1}, "state": {"value": 5},
                                  "states": {"state": {"value": 1}, "ghost": {"value": 1}}})");
    std::string log = capturedOutput([&] { container.unview(form); });
    EXPECT_THAT(log, HasSubstr("Parameter not found..\n"));
    EXPECT_THAT(log, HasSubstr("(): nothing\n"));
    EXPECT_EQ(log.find("ghost"), std::string::npos);
    EXPECT_FALSE(container.requested());

    Json::Value odd = parsedJson(R"({"states": 4})");
    container.unview(odd);
    Json::Value notAnObject = parsedJson("[1]");
    log = capturedOutput([&] { container.unview(notAnObject); });
    EXPECT_THAT(log, HasSubstr("instead of an object"));
}

TEST(CParameterContainerEmptyTest, HasNothingToSayAndWritesNothing)
{
    CParameterContainer empty;
    EXPECT_FALSE(empty.requested());
    EXPECT_FALSE(empty.undeployed());
    Json::Value root;
    empty.jsonize(root, JSONIZE_FULL);
    empty.view(root, VIEW_TYPE_FULL);
    EXPECT_TRUE(root.isNull());
}

// Copies share their parameters; the last container that holds a parameter
// deletes it. The sanitizer build turns a leak or a second delete into a failure.
TEST(CParameterContainerOwnershipTest, CopiesShareAndTheLastHolderDeletes)
{
    std::unique_ptr<CParameterContainer> original(new CParameterContainer());
    IPar* kept = ParameterFactory::getInstance("kept", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    original->add(kept);
    original->add(kept);

    CParameterContainer copy(*original);
    CParameterContainer assigned;
    assigned.add(ParameterFactory::getInstance("dropped", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE));
    assigned = *original;
    assigned = assigned;
    EXPECT_EQ(copy.find("kept", FIND_CRITERIA_NAME), kept);

    original->find("kept", FIND_CRITERIA_NAME)->getP("value")->set(4);
    original.reset();
    EXPECT_EQ(copy.find("kept", FIND_CRITERIA_NAME)->getP("value")->asInt(), 4);

    // A parameter still held is not deleted through the factory.
    std::string log = capturedOutput([&] { ParameterFactory::deleteInstance(kept); });
    EXPECT_THAT(log, HasSubstr("still held"));
    EXPECT_EQ(assigned.find("kept", FIND_CRITERIA_NAME), kept);

    // Removed from the last container, it goes back to the caller.
    copy.remove(kept);
    log = capturedOutput([&] { ParameterFactory::deleteInstance(kept); });
    EXPECT_THAT(log, HasSubstr("still held"));
    assigned.remove(kept);
    EXPECT_EQ(assigned.size(), 0);
    log = capturedOutput([&] { EXPECT_EQ(ParameterFactory::deleteInstance(kept), 0); });
    EXPECT_EQ(log, "");
}

// A later parameter of a name already held is the one found under it; once
// it is removed, the earlier one again, in the container and in a copy.
TEST(CParameterContainerNamesTest, NameLookupFollowsAddsRemovalsAndCopies)
{
    CParameterContainer container;
    IPar* first = ParameterFactory::getInstance("state", NORVANE_PAR_STATE, NORVANE_PAR_VISIBILITY_VISIBLE);
    IPar* second = ParameterFactory::getInstance("state", NORVANE_PAR_STATE, NORVANE_PAR_VISIBILITY_VISIBLE);
    IPar* invert = ParameterFactory::getInstance("invert", NORVANE_PAR_FLAG, NORVANE_PAR_VISIBILITY_INVISIBLE);
    container.add(first);
    container.add(invert);
    container.add(second);
    EXPECT_EQ(container.find("state", FIND_CRITERIA_NAME), second);
    EXPECT_EQ(container.find("invert", FIND_CRITERIA_NAME), invert);
    EXPECT_EQ(container.find("stat", FIND_CRITERIA_NAME), nullptr);

    container.remove(second);
    CParameterContainer copy(container);
    CParameterContainer assigned;
    assigned = container;
    for (CParameterContainer* held : {&container, &copy, &assigned}) {
        EXPECT_EQ(held->find("state", FIND_CRITERIA_NAME), first);
        EXPECT_EQ(held->find("invert", FIND_CRITERIA_NAME), invert);
        EXPECT_EQ(held->size(), 2);
    }

    // A name filed again after its removal is found again.
    container.add(second);
    EXPECT_EQ(container.find("state", FIND_CRITERIA_NAME), second);
    EXPECT_EQ(copy.find("state", FIND_CRITERIA_NAME), first);
    // The hashed index is the only one: the ordered one stays empty.
    EXPECT_TRUE(container.namedElements.empty());
    EXPECT_TRUE(copy.namedElements.empty());
}

// A container files its names at the first lookup: whatever came before,
// it then answers as a container that filed each name on its way in and
// was asked after every step, and its layout changed at every step.
TEST(CParameterContainerNamesTest, NamesFiledAtTheFirstLookupAnswerAsNamesFiledOnTheWayIn)
{
    enum Step { ADD_FIRST, ADD_SECOND, ADD_OTHER, REMOVE_FIRST, REMOVE_SECOND };
    const std::vector<std::vector<Step>> sequences = {
        {ADD_FIRST, ADD_SECOND},
        {ADD_FIRST, ADD_SECOND, REMOVE_SECOND},
        {ADD_FIRST, ADD_OTHER, ADD_SECOND, REMOVE_FIRST},
        {ADD_SECOND, ADD_FIRST, REMOVE_SECOND, ADD_OTHER},
        {ADD_FIRST, REMOVE_FIRST, ADD_SECOND},
    };
    for (size_t s = 0; s < sequences.size(); ++s) {
        SCOPED_TRACE("sequence " + std::to_string(s));
        // Both containers hold the same parameters; each adds and removes them in turn.
        IPar* first = ParameterFactory::getInstance("state", NORVANE_PAR_STATE, NORVANE_PAR_VISIBILITY_VISIBLE);
        IPar* second = ParameterFactory::getInstance("state", NORVANE_PAR_STATE, NORVANE_PAR_VISIBILITY_VISIBLE);
        IPar* other = ParameterFactory::getInstance("invert", NORVANE_PAR_FLAG, NORVANE_PAR_VISIBILITY_VISIBLE);
        CParameterContainer keeper;
        keeper.add(first);
        keeper.add(second);
        keeper.add(other);
        CParameterContainer asked;
        CParameterContainer late;
        for (Step step : sequences[s]) {
            const unsigned long layout = late.layout();
            for (CParameterContainer* container : {&asked, &late}) {
                switch (step) {
                case ADD_FIRST:
                    container->add(first);
                    break;
                case ADD_SECOND:
                    container->add(second);
                    break;
                case ADD_OTHER:
                    container->add(other);
                    break;
                case REMOVE_FIRST:
                    container->remove(first);
                    break;
                case REMOVE_SECOND:
                    container->remove(second);
                    break;
                }
            }
            EXPECT_NE(late.layout(), layout);
            asked.find("state", FIND_CRITERIA_NAME);
        }
        EXPECT_EQ(late.find("state", FIND_CRITERIA_NAME), asked.find("state", FIND_CRITERIA_NAME));
        EXPECT_EQ(late.find("invert", FIND_CRITERIA_NAME), asked.find("invert", FIND_CRITERIA_NAME));
    }
}

// Accepting lists each parameter that becomes undeployed at its place in
// the list, whatever the parameters before and after it hold: of the
// parameters that share a name, the update form carries the value of the
// last undeployed one. Every mix of states of six parameters is tried.
TEST(CParameterContainerRequestTest, AcceptedChangesAreListedInTheOrderOfTheList)
{
    // What a parameter holds before the acceptance.
    enum State { DEPLOYED, CHANGED, REQUESTED, CHANGED_AND_REQUESTED, CHANGED_AND_REQUESTED_BACK, STATES };
    const char* const names[] = {"a", "b", "a", "c", "b", "a"};
    const int count = 6;
    int mixes = 1;
    for (int i = 0; i < count; ++i) {
        mixes *= STATES;
    }
    for (int mix = 0; mix < mixes; ++mix) {
        IPar* pars[count] = {};
        ASSERT_TRUE(
            ParameterFactory::getInstances(names, count, NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE, pars));
        CParameterContainer container;
        container.add(pars, count);
        int states = mix;
        for (int i = 0; i < count; ++i, states /= STATES) {
            IProp* value = pars[i]->getValueP();
            const int own = 10 * (i + 1);
            switch (states % STATES) {
            case CHANGED:
                value->set(own);
                break;
            case REQUESTED:
                value->request(own + 1);
                break;
            case CHANGED_AND_REQUESTED:
                value->set(own);
                value->request(own + 2);
                break;
            case CHANGED_AND_REQUESTED_BACK:
                value->set(own);
                value->request(0);
                break;
            default:
                break;
            }
        }
        container.acceptChange();
        EXPECT_FALSE(container.requested()) << mix;
        Json::Value expected;
        for (int i = 0; i < count; ++i) {
            if (pars[i]->undeployed()) {
                expected[names[i]]["value"] = pars[i]->getValueP()->asInt();
            }
        }
        Json::Value update;
        container.jsonize(update, JSONIZE_UPDATE);
        ASSERT_EQ(update, expected) << mix;
        EXPECT_EQ(container.undeployed(), !expected.isNull()) << mix;
        // Each is listed once: deploying leaves none behind.
        container.deployChange();
        Json::Value deployed;
        container.jsonize(deployed, JSONIZE_UPDATE);
        ASSERT_TRUE(deployed.isNull()) << mix;
    }
}

// Adding several parameters at once holds them as adding each in turn
// does: one held already or null is passed over, requested and undeployed
// ones are counted, and the revision moves only when one was added.
TEST(CParameterContainerNamesTest, AddingSeveralAtOnceIsAddingEachInTurn)
{
    const char* const names[] = {"plain", "requested", "changed", "later"};
    IPar* pars[4] = {};
    ASSERT_TRUE(ParameterFactory::getInstances(names, 4, NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE, pars));
    pars[1]->getValueP()->request(5);
    pars[2]->getValueP()->set(6);
    pars[3]->getValueP()->request(7);
    CParameterContainer one;
    CParameterContainer several;
    IPar* const offered[] = {pars[0], pars[1], pars[2], pars[1], nullptr, pars[3]};
    for (IPar* par : offered) {
        one.add(par);
    }
    const unsigned long before = several.revision();
    several.add(offered, 6);
    EXPECT_NE(several.revision(), before);
    for (CParameterContainer* held : {&one, &several}) {
        ASSERT_EQ(held->size(), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ((*held)[i], pars[i]);
            EXPECT_EQ(held->find(names[i], FIND_CRITERIA_NAME), pars[i]);
        }
        EXPECT_TRUE(held->requested());
        EXPECT_TRUE(held->undeployed());
    }
    const unsigned long full = several.revision();
    several.add(offered, 4);
    several.add(offered, 0);
    EXPECT_EQ(several.revision(), full);
    EXPECT_EQ(several.size(), 4);

    several.acceptChange();
    EXPECT_FALSE(several.requested());
    EXPECT_FALSE(one.requested());
    Json::Value update;
    several.jsonize(update, JSONIZE_UPDATE);
    EXPECT_EQ(update, parsedJson(R"({"requested": {"value": 5}, "changed": {"value": 6}, "later": {"value": 7}})"));
}

// A parameter held by several containers (copies, and a container it was
// added to on its own) tells each of them when it changes or is deployed,
// through whichever container the change came.
TEST(CParameterContainerOwnershipTest, EveryHolderSeesAChangeInItsUpdateForm)
{
    CParameterContainer original;
    IPar* speed = ParameterFactory::getInstance("speed", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    IPar* name = ParameterFactory::getInstance("name", NORVANE_PAR_TEXT, NORVANE_PAR_VISIBILITY_VISIBLE);
    original.add(speed);
    original.add(name);
    CParameterContainer copy(original);
    CParameterContainer assigned;
    assigned = original;
    CParameterContainer other;
    other.add(speed);
    CParameterContainer* holders[] = {&original, &copy, &assigned, &other};

    auto update = [](CParameterContainer& container) {
        Json::Value root;
        container.jsonize(root, JSONIZE_UPDATE);
        return root;
    };

    copy.find("speed", FIND_CRITERIA_NAME)->getP("value")->set(7);
    for (CParameterContainer* holder : holders) {
        EXPECT_TRUE(holder->undeployed());
        EXPECT_EQ(update(*holder), parsedJson(R"({"speed": {"value": 7}})"));
    }

    // A value taken in through one container, deployed through another.
    Json::Value message = parsedJson(R"({"name": {"value": "Lok 1"}})");
    assigned.dejsonize(message);
    assigned.acceptChange();
    EXPECT_EQ(update(original), parsedJson(R"({"name": {"value": "Lok 1"}, "speed": {"value": 7}})"));
    EXPECT_EQ(update(other), parsedJson(R"({"speed": {"value": 7}})"));
    other.deployChange();
    EXPECT_EQ(update(copy), parsedJson(R"({"name": {"value": "Lok 1"}})"));
    EXPECT_FALSE(other.undeployed());

    // A container that let go of a parameter no longer hears of it.
    copy.remove(name);
    EXPECT_FALSE(copy.undeployed());
    EXPECT_TRUE(update(copy).isNull());
    original.deployChange();
    name->getP("value")->set("Lok 2");
    EXPECT_TRUE(update(copy).isNull());
    EXPECT_EQ(update(assigned), parsedJson(R"({"name": {"value": "Lok 2"}})"));
    copy.add(name);
    EXPECT_EQ(update(copy), parsedJson(R"({"name": {"value": "Lok 2"}})"));
}

TEST(CParameterContainerOwnershipTest, ParametersCreatedByDejsonizeAreReleased)
{
    CParameterContainer container;
    Json::Value message = parsedJson(R"({"a": {"value": 1}, "b": {"value": "x"}})");
    container.dejsonize(message);
    CParameterContainer catalogueEntry;
    catalogueEntry = container;
    EXPECT_EQ(catalogueEntry.size(), 2);
}

// However many containers hold a parameter, and in whichever order they let
// go of it, it lives while one holds it and goes with the last. The
// sanitizer build turns a leak or a second delete into a failure.
TEST(CParameterContainerOwnershipTest, AnyNumberOfHoldersLetGoInAnyOrder)
{
    const std::vector<std::vector<int>> orders = {{0, 1, 2, 3}, {3, 2, 1, 0}, {1, 3, 0, 2}, {2, 0, 3, 1}};
    for (const std::vector<int>& order : orders) {
        std::unique_ptr<CParameterContainer> holders[4];
        holders[0].reset(new CParameterContainer());
        IPar* speed = ParameterFactory::getInstance("speed", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
        holders[0]->add(speed);
        holders[1].reset(new CParameterContainer(*holders[0]));
        holders[2].reset(new CParameterContainer(*holders[1]));
        holders[3].reset(new CParameterContainer());
        holders[3]->add(speed);
        holders[3]->add(speed);
        int number = 0;
        for (int gone : order) {
            holders[gone].reset();
            for (const std::unique_ptr<CParameterContainer>& holder : holders) {
                if (holder == nullptr) {
                    continue;
                }
                // Still alive, and still telling each remaining holder of its changes.
                IPar* held = holder->find("speed", FIND_CRITERIA_NAME);
                ASSERT_EQ(held, speed);
                held->getP("value")->set(++number);
                EXPECT_TRUE(holder->undeployed());
                holder->deployChange();
            }
        }
    }
}

// Accepting starts no later than the first requested parameter, wherever
// the requests come in the list and in whichever order.
TEST(CParameterContainerRequestTest, EveryRequestIsAcceptedWhateverItsPlace)
{
    const char* const names[] = {"a", "b", "c", "d", "e", "f"};
    const std::vector<std::vector<int>> rounds = {{4, 1}, {5}, {0, 5, 2}, {3, 3, 0}, {2, 4, 1, 5}};
    CParameterContainer container;
    for (const char* name : names) {
        container.add(ParameterFactory::getInstance(name, NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE));
    }
    int number = 0;
    for (const std::vector<int>& round : rounds) {
        for (int at : round) {
            container[at]->getP("value")->request(++number);
        }
        EXPECT_TRUE(container.requested());
        container.acceptChange();
        EXPECT_FALSE(container.requested());
        for (int at : round) {
            EXPECT_FALSE(container[at]->requested()) << names[at];
        }
        // A value set at once (requested and accepted) leaves no request behind.
        container[2]->getP("value")->set(++number);
        EXPECT_FALSE(container.requested());
    }
    EXPECT_EQ(container[5]->getP("value")->asInt(), 17);
    EXPECT_EQ(container[3]->getP("value")->asInt(), 11);
}

// A container assigned another one counts the requested and undeployed
// parameters of what it now holds, not of what it held.
TEST(CParameterContainerOwnershipTest, AssignedContainerCountsTheChangesOfItsNewParameters)
{
    CParameterContainer before;
    IPar* old = ParameterFactory::getInstance("old", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    before.add(old);
    old->getP("value")->request(1);
    CParameterContainer keeper(before);

    CParameterContainer source;
    IPar* late = ParameterFactory::getInstance("late", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    IPar* early = ParameterFactory::getInstance("early", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    source.add(early);
    source.add(late);
    late->getP("value")->set(4);
    late->getP("value")->request(5);

    before = source;
    EXPECT_TRUE(before.requested());
    EXPECT_EQ(before.find("old", FIND_CRITERIA_NAME), nullptr);
    Json::Value update;
    before.jsonize(update, JSONIZE_UPDATE);
    EXPECT_EQ(update, parsedJson(R"({"late": {"value": 4}})"));
    early->getP("value")->request(2);
    before.acceptChange();
    EXPECT_FALSE(before.requested());
    EXPECT_FALSE(source.requested());
    EXPECT_EQ(late->getP("value")->asInt(), 5);
    EXPECT_EQ(early->getP("value")->asInt(), 2);
    // The parameter it held before is still the other holder's, with its request.
    EXPECT_TRUE(keeper.requested());
    EXPECT_TRUE(old->requested());
}

// Containers whose parameters have the same names in the same order share
// one name index and one layout, and each finds its own parameters; one
// that adds or removes a parameter after its lookups leaves the others'
// index as it was and finds its own at their new places.
TEST(CParameterContainerNamesTest, ContainersOfOneSequenceOfNamesShareOneIndex)
{
    const char* const names[] = {"shareSpeed", "shareState", "shareName", "shareState", "shareAddress"};
    const size_t inUse = ParameterNames::inUse();
    std::vector<std::unique_ptr<CParameterContainer>> containers;
    for (int i = 0; i < 30; ++i) {
        containers.emplace_back(new CParameterContainer());
        for (const char* name : names) {
            containers.back()->add(ParameterFactory::getInstance(name, NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE));
        }
    }
    for (const std::unique_ptr<CParameterContainer>& container : containers) {
        EXPECT_EQ(container->layout(), containers[0]->layout());
        EXPECT_EQ(container->find("shareState", FIND_CRITERIA_NAME), (*container)[3]);
        EXPECT_EQ(container->find("shareAddress", FIND_CRITERIA_NAME), (*container)[4]);
        EXPECT_EQ(container->find("shareSpee", FIND_CRITERIA_NAME), nullptr);
    }
    EXPECT_EQ(ParameterNames::inUse(), inUse + 1);

    CParameterContainer& grown = *containers[1];
    IPar* added = ParameterFactory::getInstance("shareSpeed", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    grown.add(added);
    CParameterContainer& shrunk = *containers[2];
    IPar* removed = shrunk[1];
    shrunk.remove(removed);
    ParameterFactory::deleteInstance(removed);
    EXPECT_NE(grown.layout(), containers[0]->layout());
    EXPECT_NE(shrunk.layout(), containers[0]->layout());
    EXPECT_NE(shrunk.layout(), grown.layout());
    EXPECT_EQ(grown.find("shareSpeed", FIND_CRITERIA_NAME), added);
    EXPECT_EQ(grown.find("shareAddress", FIND_CRITERIA_NAME), grown[4]);
    EXPECT_EQ(shrunk.find("shareState", FIND_CRITERIA_NAME), shrunk[2]);
    EXPECT_EQ(shrunk.find("shareAddress", FIND_CRITERIA_NAME), shrunk[3]);
    EXPECT_EQ(containers[0]->find("shareSpeed", FIND_CRITERIA_NAME), (*containers[0])[0]);
    EXPECT_EQ(containers[0]->find("shareAddress", FIND_CRITERIA_NAME), (*containers[0])[4]);
    EXPECT_EQ(ParameterNames::inUse(), inUse + 3);

    // Another that grows the same way shares the grown one's index.
    containers[3]->find("shareName", FIND_CRITERIA_NAME);
    containers[3]->add(ParameterFactory::getInstance("shareSpeed", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE));
    EXPECT_EQ(containers[3]->layout(), grown.layout());
    EXPECT_EQ(containers[3]->find("shareSpeed", FIND_CRITERIA_NAME), (*containers[3])[5]);
    containers.clear();
    EXPECT_EQ(ParameterNames::inUse(), inUse);
}

// Containers made alike, each adding parameters after lookups, alone, by
// several at once and through a message, find the index of every step in
// use already, made by the first of them, and answer as it does.
TEST(CParameterContainerNamesTest, ContainersMadeAlikeFindTheIndexOfEveryStepMadeOnce)
{
    auto make = [](CParameterContainer& container) {
        container.add(ParameterFactory::getInstance("alikeA", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE));
        container.find("alikeA", FIND_CRITERIA_NAME);
        container.add(ParameterFactory::getInstance("alikeB", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE));
        container.find("alikeB", FIND_CRITERIA_NAME);
        const char* const names[] = {"alikeC", "alikeA"};
        IPar* pars[2] = {};
        ParameterFactory::getInstances(names, 2, NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE, pars);
        container.add(pars, 2);
        container.find("alikeC", FIND_CRITERIA_NAME);
        Json::Value message = parsedJson(R"({"alikeB": {"value": 1}, "alikeD": {"value": 2}, "alikeE": {"value": 3}})");
        container.dejsonize(message);
    };
    CParameterContainer first;
    make(first);
    const size_t inUse = ParameterNames::inUse();
    for (int i = 0; i < 5; ++i) {
        CParameterContainer alike;
        make(alike);
        EXPECT_EQ(ParameterNames::inUse(), inUse);
        EXPECT_EQ(alike.layout(), first.layout());
        EXPECT_EQ(alike.find("alikeA", FIND_CRITERIA_NAME), alike[3]);
        EXPECT_EQ(alike.find("alikeE", FIND_CRITERIA_NAME), alike[5]);
        EXPECT_EQ(alike.find("alikeB", FIND_CRITERIA_NAME)->getP("value")->ReqAsInt(), 1);
    }
}

// Random adds (new parameters, parameters held already, a second of a
// name, several at once), removals (of held parameters and of strangers), copies and lookups
// on containers of few to hundreds of names: each lookup answers with the
// last parameter of the name in the list, as an ordered map filled from the
// list does. Two containers taking the same steps share their layout.
TEST(CParameterContainerNamesTest, LookupsAnswerAsAMapOfTheListAfterAnySteps)
{
    std::mt19937 random(20261219);
    for (size_t pool : {3, 12, 60, 250}) {
        SCOPED_TRACE(pool);
        std::vector<std::string> names;
        for (size_t i = 0; i < pool; ++i) {
            names.push_back("random" + std::to_string(i));
        }
        CParameterContainer container;
        CParameterContainer twin;
        std::vector<IPar*> strangers;
        auto expected = [&](const std::string& name) {
            std::map<std::string, IPar*> byName;
            for (IPar* par : container.elements) {
                byName[par->name()] = par;
            }
            std::map<std::string, IPar*>::const_iterator found = byName.find(name);
            return found == byName.end() ? nullptr : found->second;
        };
        for (int step = 0; step < 4 * static_cast<int>(pool) + 40; ++step) {
            const std::string& name = names[random() % pool];
            const unsigned what = random() % 10;
            if (what < 4 || container.size() == 0) {
                container.add(ParameterFactory::getInstance(name.c_str(), NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE));
                twin.add(ParameterFactory::getInstance(name.c_str(), NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE));
            } else if (what < 5) {
                const char* const several[] = {name.c_str(), names[random() % pool].c_str(), name.c_str()};
                for (CParameterContainer* held : {&container, &twin}) {
                    IPar* made[3] = {};
                    ParameterFactory::getInstances(several, 3, NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE, made);
                    held->add(made, 3);
                }
            } else if (what < 8) {
                const long at = static_cast<long>(random() % static_cast<unsigned long>(container.size()));
                for (CParameterContainer* held : {&container, &twin}) {
                    IPar* removed = (*held)[at];
                    held->remove(removed);
                    ParameterFactory::deleteInstance(removed);
                }
            } else if (what < 9) {
                container.add(container[container.size() - 1]);
                strangers.push_back(ParameterFactory::getInstance(name.c_str(), NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE));
                container.remove(strangers.back());
            } else {
                CParameterContainer copy(container);
                container = copy;
            }
            if (step % 3 == 0) {
                EXPECT_EQ(container.layout(), twin.layout()) << step;
            }
            for (int ask = 0; ask < 4; ++ask) {
                const std::string& asked = names[random() % pool];
                ASSERT_EQ(container.find(asked, FIND_CRITERIA_NAME), expected(asked)) << step << " " << asked;
            }
        }
        for (const std::string& name : names) {
            EXPECT_EQ(container.find(name, FIND_CRITERIA_NAME), expected(name)) << name;
        }
        for (IPar* stranger : strangers) {
            ParameterFactory::deleteInstance(stranger);
        }
    }
}

} // namespace
