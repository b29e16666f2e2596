/*
 * Checks how parameters are made, singly, in groups or from definitions, how they keep their
 * properties, and how they are written to and read from JSON. A property that is set counts as
 * undeployed until it is deployed. A requested value waits beside the current one until it is
 * accepted, which makes it current but undeployed, or refused, which drops it. The parameter
 * answers for all its properties together, and update forms carry only what is undeployed. Tests
 * that expect an error line run the call inside a capture of the output.
 */
#include "parameter/Parameter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "parameter/CParameterContainer.h"
#include "parameter/ParameterFactory.h"
#include "parameter/TProp.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/ParsedJson.h"

using namespace norvane::parameter;
using ::testing::HasSubstr;
using ::testing::Not;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::parsedJson;

namespace {

// The type given here is that of the value and also of properties later made by name without a
// type of their own.
std::unique_ptr<Parameter> integerParameter(const char* name = "state")
{
    return std::unique_ptr<Parameter>(new Parameter(name, NORVANE_PROP_TYPE_INTEGER, NORVANE_PAR_VISIBILITY_VISIBLE));
}

TEST(ParameterFactoryTest, EveryKindGetsItsValueType)
{
    // Indexed by the number of the kind. Kinds 0 and 19 have no value type, so the factory makes
    // no parameter for them and returns null.
    const norvane_prop_t expected[] = {
        NORVANE_PROP_TYPE_UNKNOWN, NORVANE_PROP_TYPE_DOUBLE,  NORVANE_PROP_TYPE_INTEGER, NORVANE_PROP_TYPE_STRING,
        NORVANE_PROP_TYPE_INTEGER, NORVANE_PROP_TYPE_BOOL,    NORVANE_PROP_TYPE_INTEGER, NORVANE_PROP_TYPE_INTEGER,
        NORVANE_PROP_TYPE_INTEGER, NORVANE_PROP_TYPE_INTEGER, NORVANE_PROP_TYPE_INTEGER, NORVANE_PROP_TYPE_DOUBLE,
        NORVANE_PROP_TYPE_INTEGER, NORVANE_PROP_TYPE_BOOL,    NORVANE_PROP_TYPE_INTEGER, NORVANE_PROP_TYPE_INTEGER,
        NORVANE_PROP_TYPE_INTEGER, NORVANE_PROP_TYPE_DOUBLE,  NORVANE_PROP_TYPE_INTEGER, NORVANE_PROP_TYPE_UNKNOWN,
    };
    for (int kind = 0; kind <= 19; ++kind) {
        norvane_par_t parKind = static_cast<norvane_par_t>(kind);
        EXPECT_EQ(ParameterFactory::getProperty(parKind), expected[kind]) << kind;
        IPar* par = ParameterFactory::getInstance("p", parKind, NORVANE_PAR_VISIBILITY_VISIBLE);
        if (expected[kind] == NORVANE_PROP_TYPE_UNKNOWN) {
            EXPECT_EQ(par, nullptr) << kind;
            continue;
        }
        ASSERT_NE(par, nullptr);
        EXPECT_EQ(par->getP("value")->propType(), expected[kind]) << kind;
        EXPECT_TRUE(par->visible());
        EXPECT_FALSE(par->isDatabasePar());
        EXPECT_EQ(ParameterFactory::deleteInstance(par), 0);
    }
    // Deleting null is allowed and reports success; a later test relies on it.
    EXPECT_EQ(ParameterFactory::deleteInstance(nullptr), 0);
}

// Parameters made together are each a parameter of their own: each goes
// with the last container that holds it or when deleted by hand, in any
// order, and those still held keep what they hold.
TEST(ParameterFactoryTest, ParametersMadeTogetherGoEachOnTheirOwn)
{
    // The names also serve as the values stored below, so a text mixed up between parameters would
    // show.
    const char* const names[] = {"first", "second", "a name too long to be kept within the text itself", "fourth"};
    // Holder 4 holds the first parameter beside holder 0; the second is
    // also taken out of its holder and deleted by hand (-1).
    const std::vector<std::vector<int>> orders = {{0, 1, 2, 3, 4}, {4, 3, 2, 1, 0}, {2, 4, -1, 0, 3, 1}};
    // A step of 0 or more destroys that holder. In the third order holder 4 goes while holder 0
    // still keeps the first parameter, -1 then deletes the second by hand, and holder 1 is already
    // empty when its turn comes last.
    for (const std::vector<int>& order : orders) {
        IPar* made[4] = {};
        ASSERT_TRUE(ParameterFactory::getInstances(names, 4, NORVANE_PAR_TEXT, NORVANE_PAR_VISIBILITY_INVISIBLE, made));
        std::vector<std::unique_ptr<CParameterContainer>> holders;
        for (IPar* par : made) {
            EXPECT_EQ(par->getValueP()->propType(), NORVANE_PROP_TYPE_STRING);
            EXPECT_FALSE(par->visible());
            holders.emplace_back(new CParameterContainer());
            holders.back()->add(par);
        }
        holders.emplace_back(new CParameterContainer());
        holders.back()->add(made[0]);
        for (int i = 0; i < 4; ++i) {
            EXPECT_STREQ(made[i]->name(), names[i]);
            made[i]->getValueP()->set(names[i]);
        }
        // The holders of each parameter.
        std::vector<std::vector<int>> heldBy = {{0, 4}, {1}, {2}, {3}};
        for (int step : order) {
            if (step < 0) {
                // Taken out before it is deleted, or holder 1 would still refer to a freed
                // parameter when it is destroyed. Clearing the list of its holders keeps the check
                // below from reading it.
                holders[1]->remove(made[1]);
                heldBy[1].clear();
                EXPECT_EQ(ParameterFactory::deleteInstance(made[1]), 0);
            } else {
                holders[step].reset();
            }
            for (int i = 0; i < 4; ++i) {
                for (int holder : heldBy[i]) {
                    // A parameter may be read only while one of its holders exists; after that the
                    // pointer in made dangles. One living holder is enough, hence the break.
                    if (holders[holder]) {
                        EXPECT_STREQ(made[i]->getValueP()->asChar(), names[i]) << i;
                        break;
                    }
                }
            }
        }
    }
    // A kind without a value type fails the whole call and leaves the output null. A count of 0
    // succeeds and makes nothing, whatever the names say.
    IPar* none[2] = {};
    EXPECT_FALSE(ParameterFactory::getInstances(names, 2, static_cast<norvane_par_t>(0), NORVANE_PAR_VISIBILITY_VISIBLE,
                                                none));
    EXPECT_EQ(none[0], nullptr);
    EXPECT_TRUE(ParameterFactory::getInstances(names, 0, NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE, none));
}

// Parameters made from a table take each definition's kind and visibility, skip
// the kinds without a value type, fill as many blocks as they need, and go
// each on its own in any order, the others keeping what they hold.
TEST(ParameterFactoryTest, ParametersMadeFromDefinitionsTakeEachDefinitionAndGoEachOnTheirOwn)
{
    // 600 definitions go 30 times through the 20 kinds. Two kinds have no value type, so 60 places
    // stay empty and 540 parameters are made.
    const size_t COUNT = 600;
    std::vector<ParameterDefinition> definitions;
    for (size_t i = 0; i < COUNT; ++i) {
        definitions.push_back({SharedName(("p" + std::to_string(i)).c_str()), static_cast<norvane_par_t>(i % 20),
                         i % 3 == 0 ? NORVANE_PAR_VISIBILITY_VISIBLE : NORVANE_PAR_VISIBILITY_INVISIBLE});
    }
    std::vector<IPar*> made(COUNT, nullptr);
    // A skipped definition leaves null at its own place, so made[i] still belongs to
    // definitions[i].
    ParameterFactory::getInstances(definitions.data(), COUNT, made.data());
    for (size_t i = 0; i < COUNT; ++i) {
        const norvane_prop_t type = ParameterFactory::getProperty(definitions[i].kind);
        if (type == NORVANE_PROP_TYPE_UNKNOWN) {
            EXPECT_EQ(made[i], nullptr) << i;
            continue;
        }
        ASSERT_NE(made[i], nullptr) << i;
        EXPECT_STREQ(made[i]->name(), definitions[i].name.get());
        EXPECT_EQ(made[i]->getValueP()->propType(), type) << i;
        EXPECT_EQ(made[i]->visible(), i % 3 == 0) << i;
        // The index is stored as the value so that the integer parameters can be checked against
        // it while others are being deleted.
        made[i]->getValueP()->set(static_cast<int>(i));
    }
    // Every seventh first, then the rest from the back: blocks empty in
    // turns, not in the order they were made.
    std::vector<size_t> order;
    for (size_t i = 0; i < COUNT; i += 7) {
        order.push_back(i);
    }
    for (size_t i = COUNT; i-- > 0;) {
        if (i % 7 != 0) {
            order.push_back(i);
        }
    }
    for (size_t k = 0; k < order.size(); ++k) {
        // The order also names the places that got no parameter; deleteInstance answers 0 for
        // their null pointers.
        EXPECT_EQ(ParameterFactory::deleteInstance(made[order[k]]), 0);
        // Set to null so that the walk over the survivors does not read a freed parameter.
        made[order[k]] = nullptr;
        // Looks at the survivors after the first deletion and then after every fiftieth more, 12
        // times in all, since a full walk after each would cost 600 times 600 reads.
        if (k % 50 == 0) {
            for (size_t i = 0; i < COUNT; ++i) {
                if (made[i] != nullptr && made[i]->getValueP()->propType() == NORVANE_PROP_TYPE_INTEGER) {
                    EXPECT_EQ(made[i]->getValueP()->asInt(), static_cast<int>(i));
                }
            }
        }
    }
}

// A parameter keeps its name beside its other properties once it has any:
// the name reads alike before, while and after they are there, and a
// container finds the parameter by it.
TEST(ParameterTest, NameStaysWhileOtherPropertiesComeAndGo)
{
    CParameterContainer container;
    IPar* par = ParameterFactory::getInstance("speed", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    container.add(par);
    // Each step names the properties that shall exist beside the value: one, then two, then none.
    const std::vector<std::vector<const char*>> steps = {{"min"}, {"min", "max"}, {}};
    for (const std::vector<const char*>& others : steps) {
        for (const char* name : {"min", "max"}) {
            // The std::string makes this a comparison of text, not of the addresses of two
            // literals. Deleting a property that is not there, as "max" in the first step, only
            // returns -1.
            if (std::find(others.begin(), others.end(), std::string(name)) == others.end()) {
                par->delP(name);
            } else {
                par->getP(name)->set(3);
            }
        }
        EXPECT_STREQ(par->name(), "speed");
        EXPECT_EQ(container.find("speed", FIND_CRITERIA_NAME), par);
        Json::Value form;
        container.jsonize(form, JSONIZE_FULL);
        // The value and the others are the only members, so the sizes are 2, 3 and 1; the name is
        // the key of the form and is not repeated inside it.
        EXPECT_EQ(form["speed"].size(), others.size() + 1);
    }
}

TEST(ParameterTest, PropertiesAreMadeOnceByName)
{
    std::unique_ptr<Parameter> par = integerParameter();
    // getP makes a property it does not find, with the parameter's value type unless another is
    // given; the next call returns the same object.
    IProp* min = par->getP("min");
    ASSERT_NE(min, nullptr);
    EXPECT_EQ(min->propType(), NORVANE_PROP_TYPE_INTEGER);
    EXPECT_EQ(par->getP("min"), min);
    EXPECT_EQ(par->getP("text", NORVANE_PROP_TYPE_STRING)->propType(), NORVANE_PROP_TYPE_STRING);

    // addP, unlike getP, refuses a name that exists, even when another type is asked for.
    std::string log = capturedOutput([&] { EXPECT_EQ(par->addP("value", NORVANE_PROP_TYPE_DOUBLE), -1); });
    EXPECT_THAT(log, HasSubstr("Property Already exists"));
    capturedOutput([&] { EXPECT_EQ(par->addP("odd", NORVANE_PROP_TYPE_UNKNOWN), -1); });
    // Asking with getP would make the property, so deleting it, and failing, is how its absence is
    // shown.
    EXPECT_EQ(par->delP("odd"), -1);
    EXPECT_EQ(par->delP("min"), 0);
    EXPECT_EQ(par->delP("min"), -1);

    TProp<int> source("s", NORVANE_PROP_TYPE_INTEGER);
    source.set(6);
    // setP writes only to a property that exists and makes none. The listing is searched
    // afterwards because getP would create what it looks for.
    EXPECT_EQ(par->setP("nothing", &source), -1);
    EXPECT_EQ(par->listP().find("nothing"), std::string::npos);
    EXPECT_EQ(par->setP("value", &source), 0);
    EXPECT_EQ(par->getP("value")->asInt(), 6);
    // setP changes the value at once, like set: there is nothing to accept, only something to
    // deploy.
    EXPECT_FALSE(par->requested());
    EXPECT_TRUE(par->undeployed());

    // A null name is taken as an empty one.
    EXPECT_STREQ(Parameter(nullptr, NORVANE_PROP_TYPE_BOOL, NORVANE_PAR_VISIBILITY_INVISIBLE).name(), "");
    EXPECT_FALSE(Parameter("x", NORVANE_PROP_TYPE_BOOL, NORVANE_PAR_VISIBILITY_INVISIBLE).visible());
}

// The parameter's answer follows its properties however they change: through
// the parameter, directly, by assignment, and when they are deleted.
TEST(ParameterTest, UndeployedFollowsEveryPropertyChange)
{
    std::unique_ptr<Parameter> par = integerParameter();
    // These pointers are used directly from here on, so the parameter has to learn of changes that
    // do not pass through its own methods.
    IProp* value = par->getP("value");
    IProp* min = par->getP("min");
    EXPECT_FALSE(par->undeployed());

    value->set(3);
    min->set(1);
    EXPECT_TRUE(par->undeployed());
    value->deployChange();
    // Two properties were undeployed and one still is, so the answer turns false only with the
    // second deployment.
    EXPECT_TRUE(par->undeployed());
    min->deployChange();
    EXPECT_FALSE(par->undeployed());

    min->set(2);
    // The deleted property was undeployed; it must take its share of the answer along, or the
    // parameter would stay undeployed with nothing left to deploy.
    EXPECT_EQ(par->delP("min"), 0);
    EXPECT_FALSE(par->undeployed());

    // A set value is undeployed, and assignment carries that state into the property assigned to.
    TProp<int> changed("c", NORVANE_PROP_TYPE_INTEGER);
    changed.set(9);
    // Made inside the parameter.
    TProp<int, ValuePlace>* held = static_cast<TProp<int, ValuePlace>*>(value);
    *held = changed;
    EXPECT_TRUE(par->undeployed());
    // The copy belongs to no parameter, so deploying it must leave the parameter's answer as it
    // was.
    TProp<int> copy(*held);
    copy.deployChange();
    EXPECT_TRUE(par->undeployed());
    *held = TProp<int>("d", NORVANE_PROP_TYPE_INTEGER);
    // The source assigned last was never set, so the held property is no longer undeployed either.
    EXPECT_FALSE(par->undeployed());

    par->getP("text", NORVANE_PROP_TYPE_STRING)->set("x");
    EXPECT_TRUE(par->undeployed());
    par->deployChange();
    EXPECT_FALSE(par->undeployed());
}

TEST(ParameterTest, ListsPropertiesInNameOrder)
{
    std::unique_ptr<Parameter> par = integerParameter();
    par->getP("value")->set(5);
    par->getP("max")->set(9);
    EXPECT_EQ(par->listP(), "Properties: max=9; value=5; ");
}

// The value lies apart from the other properties, yet every walk over the
// properties meets it at its place in name order, also once it was deleted
// and made again.
TEST(ParameterTest, ValueTakesItsPlaceAmongTheOtherPropertiesInEveryWalk)
{
    struct Case {
        std::vector<const char*> others;
        bool remade;
        const char* listed;
    };
    // The names are chosen around "value": "valu" sorts just before it as its beginning and
    // "values" just after it. The others lie further off on either side.
    const Case cases[] = {
        {{}, false, "Properties: value=5; "},
        {{"max"}, false, "Properties: max=1; value=5; "},
        {{"zeta"}, false, "Properties: value=5; zeta=1; "},
        {{"zeta", "alpha", "valu", "values"}, false, "Properties: alpha=1; valu=1; value=5; values=1; zeta=1; "},
        {{"zeta", "alpha"}, true, "Properties: alpha=1; value=5; zeta=1; "},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Parameter> par = integerParameter();
        if (c.remade) {
            IProp* first = par->getP("value");
            // The value is left undeployed before it is deleted, so the check that the parameter
            // is not undeployed shows that the deletion took this along.
            first->set(9);
            EXPECT_EQ(par->delP("value"), 0);
            EXPECT_EQ(par->delP("value"), -1);
            TProp<int> source("s", NORVANE_PROP_TYPE_INTEGER);
            // The value is no exception to the rule of setP: once deleted it is not made again by
            // setting it, only by addP or by asking for it.
            EXPECT_EQ(par->setP("value", &source), -1);
            EXPECT_FALSE(par->undeployed()) << c.listed;
            EXPECT_EQ(par->addP("value", NORVANE_PROP_TYPE_INTEGER), 0);
        }
        Json::Value expected(Json::objectValue);
        for (const char* name : c.others) {
            par->getP(name)->set(1);
            expected[name] = 1;
        }
        par->getP("value")->set(5);
        expected["value"] = 5;
        EXPECT_EQ(par->listP(), c.listed);
        Json::Value full;
        par->jsonize(full, JSONIZE_FULL);
        EXPECT_EQ(full, expected) << c.listed;

        // Requests of several properties are accepted, refused and deployed together.
        for (const char* name : c.others) {
            par->getP(name)->request(2);
        }
        // The value goes from 5 to 6 by acceptance and the others from 1 to 2. The next requests,
        // 7 and 3, are refused.
        par->getP("value")->request(6);
        par->acceptChange();
        EXPECT_FALSE(par->requested()) << c.listed;
        EXPECT_EQ(par->getP("value")->asInt(), 6);
        for (const char* name : c.others) {
            EXPECT_EQ(par->getP(name)->asInt(), 2) << name;
            par->getP(name)->request(3);
        }
        par->getP("value")->request(7);
        par->refuseChange();
        EXPECT_FALSE(par->requested()) << c.listed;
        // Refusing puts the requested value back to the current one: 7 was asked for, and 6 is
        // answered again.
        EXPECT_EQ(par->getP("value")->ReqAsInt(), 6);
        par->deployChange();
        EXPECT_FALSE(par->undeployed()) << c.listed;
    }
}

// The value asked for directly is the one asked for by name, and is made
// again with the parameter's value type once deleted.
TEST(ParameterTest, ValueAskedForDirectlyIsTheValueByName)
{
    for (norvane_prop_t type : {NORVANE_PROP_TYPE_INTEGER, NORVANE_PROP_TYPE_STRING, NORVANE_PROP_TYPE_BOOL}) {
        Parameter par("p", type, NORVANE_PAR_VISIBILITY_VISIBLE);
        IProp* value = par.getValueP();
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value, par.getP("value"));
        // This leaves the pointer in value dangling; only the one fetched afterwards may be used.
        EXPECT_EQ(par.delP("value"), 0);
        IProp* remade = par.getValueP();
        ASSERT_NE(remade, nullptr);
        EXPECT_EQ(remade->propType(), type);
        EXPECT_EQ(remade, par.getP("value"));
        // The value comes right behind the heading, at position 12, so no other property is listed
        // before it.
        EXPECT_EQ(par.listP().find("value="), std::string("Properties: ").size());
    }
}

TEST(ParameterTest, StorageFormCarriesEveryPropertyOrOnlyTheUndeployedOnes)
{
    std::unique_ptr<Parameter> par = integerParameter();
    par->getP("value")->set(3);
    par->getP("max")->set(9);
    Json::Value full;
    EXPECT_EQ(par->jsonize(full, JSONIZE_FULL), 0);
    EXPECT_EQ(full, parsedJson(R"({"max": 9, "value": 3})"));

    par->deployChange();
    // Only "max" changed since the deployment, so the update leaves out the value although it is 3
    // and not 0.
    par->getP("max")->set(10);
    Json::Value update;
    par->jsonize(update, JSONIZE_UPDATE);
    EXPECT_EQ(update, parsedJson(R"({"max": 10})"));

    par->deployChange();
    Json::Value nothing;
    par->jsonize(nothing, JSONIZE_UPDATE);
    // With nothing to write the result stays null and does not become an empty object, so a caller
    // can tell that there is no update.
    EXPECT_TRUE(nothing.isNull());
}

TEST(ParameterTest, UpdateOfTheValueAloneIsTheSameIntoAFreshOrAFilledMember)
{
    // Into a fresh member the value's member is copied in place; into one
    // that holds members already it is put in beside them.
    struct Case {
        const char* what;
        bool minChanged;
        bool valueChanged;
        const char* fresh;
    };
    const Case cases[] = {
        {"the value alone", false, true, R"({"value": 4})"},
        {"value and another property", true, true, R"({"min": 1, "value": 4})"},
        {"another property alone", true, false, R"({"min": 1})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Parameter> par = integerParameter();
        // Makes "min" in every case, so that an update without it shows it was left out as
        // unchanged and not for want of the property.
        par->getP("min");
        par->deployChange();
        if (c.minChanged) {
            par->getP("min")->set(1);
        }
        if (c.valueChanged) {
            par->getP("value")->set(4);
        }
        Json::Value fresh;
        par->jsonize(fresh, JSONIZE_UPDATE);
        EXPECT_EQ(fresh, parsedJson(c.fresh));
        // Values that compare equal must also give the same text when written.
        EXPECT_EQ(Json::FastWriter().write(fresh), Json::FastWriter().write(parsedJson(c.fresh)));
        Json::Value filled = parsedJson(R"({"max": 9})");
        // The member already there must survive, and the update must add to it just what it puts
        // into a fresh one.
        par->jsonize(filled, JSONIZE_UPDATE);
        Json::Value expected = parsedJson(c.fresh);
        expected["max"] = 9;
        EXPECT_EQ(filled, expected);
    }
}

TEST(ParameterTest, DejsonizeRequestsValuesAndCreatesMissingProperties)
{
    std::unique_ptr<Parameter> par = integerParameter();
    // The fraction is cut off for an integer property, so 7.9 is requested as 7. "extra" does not
    // exist yet and takes its type from the JSON value, here a bool.
    Json::Value seven = parsedJson(R"({"value": 7.9, "extra": true})");
    EXPECT_EQ(par->dejsonize(seven), 0);
    EXPECT_EQ(par->getP("value")->ReqAsInt(), 7);
    // Reading JSON only requests: the current value stays 0 and nothing is undeployed until the
    // change is accepted.
    EXPECT_EQ(par->getP("value")->asInt(), 0);
    EXPECT_EQ(par->getP("extra")->propType(), NORVANE_PROP_TYPE_BOOL);
    EXPECT_TRUE(par->getP("extra")->requested());
    EXPECT_TRUE(par->requested());
    EXPECT_FALSE(par->undeployed());

    par->acceptChange();
    EXPECT_EQ(par->getP("value")->asInt(), 7);
    Json::Value update;
    par->jsonize(update, JSONIZE_UPDATE);
    EXPECT_EQ(update, parsedJson(R"({"extra": true, "value": 7})"));
    par->deployChange();
    Json::Value nothing;
    par->jsonize(nothing, JSONIZE_UPDATE);
    EXPECT_TRUE(nothing.isNull());

    std::string before = par->listP();
    // An array matches no property type, so no property can be made for it; an error line is
    // written and the listing stays the same.
    Json::Value list = parsedJson(R"({"list": []})");
    std::string log = capturedOutput([&] { par->dejsonize(list); });
    EXPECT_THAT(log, HasSubstr("Property not found"));
    EXPECT_EQ(par->listP(), before);
}

TEST(ParameterTest, DejsonizeOfBadShapesKeepsTheRest)
{
    std::unique_ptr<Parameter> par = integerParameter();
    Json::Value mixed = parsedJson(R"({"a": "text for a number", "value": 4})");
    // Made beforehand as an integer. Had it been missing, it would have taken its type from the
    // JSON, and the text would have been no mismatch.
    par->getP("a");
    std::string log = capturedOutput([&] { par->dejsonize(mixed); });
    EXPECT_THAT(log, HasSubstr("Property \"a\""));
    EXPECT_FALSE(par->getP("a")->requested());
    // The failed member does not stop the walk: "value" comes after "a" and is still requested.
    EXPECT_EQ(par->getP("value")->ReqAsInt(), 4);

    for (const char* text : {"[1, 2]", "\"word\"", "12"}) {
        Json::Value notAnObject = parsedJson(text);
        log = capturedOutput([&] { EXPECT_EQ(par->dejsonize(notAnObject), -1); });
        EXPECT_THAT(log, HasSubstr("instead of an object")) << text;
    }
    Json::Value null;
    // Null counts as a form without members and succeeds, unlike the other shapes that are no
    // object.
    EXPECT_EQ(par->dejsonize(null), 0);
}

// A form naming more properties than a parameter counts gets an error line
// for those left out, and every property made still has its change taken.
TEST(ParameterTest, PropertiesBeyondWhatItCountsAreRefusedAndTheRestStillChange)
{
    std::unique_ptr<Parameter> par = integerParameter();
    Json::Value form(Json::objectValue);
    // 32769 names, more than the parameter counts. In name order "p9999" comes last of "p0" to
    // "p32768", which puts it among those left out.
    const int named = INT16_MAX + 2;
    for (int k = 0; k < named; ++k) {
        form["p" + std::to_string(k)] = 1;
    }
    std::string output = capturedOutput([&] { par->dejsonize(form); });
    EXPECT_THAT(output, HasSubstr("\"p9999\" not made"));
    EXPECT_TRUE(par->requested());
    // A parameter that is full refuses a single new property too, whichever way it is added.
    EXPECT_EQ(par->addP("later", NORVANE_PROP_TYPE_INTEGER), -1);
    par->acceptChange();
    // Every request taken must also be accounted for at this size, so that the answers return to
    // false once all are accepted and, further down, deployed.
    EXPECT_FALSE(par->requested());
    EXPECT_TRUE(par->undeployed());
    EXPECT_EQ(par->getP("p0")->asInt(), 1);
    par->deployChange();
    EXPECT_FALSE(par->undeployed());
}

TEST(ParameterTest, WebFormWritesValueOnlyInFullFormOrWhenUndeployed)
{
    struct Case {
        norvane_prop_t type;
        void (*fill)(IProp*);
        const char* expected;
    };
    const Case cases[] = {
        {NORVANE_PROP_TYPE_STRING, [](IProp* p) { p->set("abc"); }, R"({"p": {"value": "abc"}})"},
        {NORVANE_PROP_TYPE_INTEGER, [](IProp* p) { p->set(-4); }, R"({"p": {"value": -4}})"},
        {NORVANE_PROP_TYPE_DOUBLE, [](IProp* p) { p->set(1.5); }, R"({"p": {"value": 1.5}})"},
        {NORVANE_PROP_TYPE_BOOL, [](IProp* p) { p->set(true); }, R"({"p": {"value": true}})"},
    };
    for (const Case& c : cases) {
        Parameter par("p", c.type, NORVANE_PAR_VISIBILITY_VISIBLE);
        c.fill(par.getP("value"));
        // Undeployed as well, yet missing from every expected form: the web form carries the value
        // alone.
        par.getP("other")->set(true);
        Json::Value update;
        par.view(update, VIEW_TYPE_UPDATE);
        EXPECT_EQ(update, parsedJson(c.expected));
        par.deployChange();
        // Once deployed, the value is written neither into an update nor into a reply, and the
        // root stays null. Only the full form still shows it.
        for (view_type_t quiet : {VIEW_TYPE_UPDATE, VIEW_TYPE_REPLY}) {
            Json::Value nothing;
            par.view(nothing, quiet);
            EXPECT_TRUE(nothing.isNull());
        }
        Json::Value full;
        par.view(full, VIEW_TYPE_FULL);
        EXPECT_EQ(full, parsedJson(c.expected));

        // The form just written is read back. As it holds the current value, it must not raise a
        // request.
        Json::Value untouched = full;
        par.unview(untouched);
        EXPECT_FALSE(par.requested());
    }
}

TEST(ParameterTest, WebFormOfAPasswordFieldCarriesAnEmptyValue)
{
    Parameter par("secret", NORVANE_PROP_TYPE_STRING, NORVANE_PAR_VISIBILITY_VISIBLE);
    par.getP("value")->set("hunter2");
    // The root already holds the member with its setup, where the password mark is found. The view
    // must add an empty value in place of the stored text and keep the rest of the setup.
    Json::Value root = parsedJson(R"({"secret": {"setup": {"password": true, "type": "text"}}})");
    par.view(root, VIEW_TYPE_FULL);
    EXPECT_EQ(root["secret"]["value"], Json::Value(""));
    EXPECT_EQ(root["secret"]["setup"]["type"], Json::Value("text"));
}

} // namespace
