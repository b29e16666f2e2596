/*
 * Checks how an object's named settings are added, looked up, converted, copied and marked as
 * changed, mostly on a small object with one parameter for each of four types. A value moves
 * through stages: a request waits beside the current value, accepting or setting makes it current,
 * and deploying ends its undeployed state. The tests read the effect back through requested(),
 * undeployed(), the typed getters and the revision number. Every test builds its own objects, so
 * none depends on the order they run in.
 */
#include "parameter/Parameterisable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "testsupport/CapturedOutput.h"

using namespace norvane::parameter;
using ::testing::HasSubstr;
using norvane::testsupport::capturedOutput;

namespace {

// An output item with a few settings of every type.
class Output : public Parameterisable {
public:
    // The order counts: tests reach these parameters by position, from state at 0 to label at 3,
    // and expect exactly four.
    Output()
    {
        addPar("state", NORVANE_PAR_STATE, NORVANE_PAR_VISIBILITY_VISIBLE);
        addPar("voltage", NORVANE_PAR_DECIMAL, NORVANE_PAR_VISIBILITY_VISIBLE);
        addPar("invert", NORVANE_PAR_FLAG, NORVANE_PAR_VISIBILITY_VISIBLE);
        addPar("label", NORVANE_PAR_TEXT, NORVANE_PAR_VISIBILITY_VISIBLE);
    }
};

TEST(ParameterisableTest, ParametersAreFoundByNameAndPosition)
{
    Parameterisable empty;
    EXPECT_EQ(empty.countPar(), 0u);
    EXPECT_EQ(empty.getPar(0), nullptr);
    EXPECT_EQ(empty.getPar("state"), nullptr);

    Output output;
    EXPECT_EQ(output.countPar(), 4u);
    EXPECT_EQ(output.getPar(std::string("voltage")), output.getPar(1));
    // With four parameters held, position 4 is the first one past the end; it gives null, as a
    // negative position does.
    EXPECT_EQ(output.getPar(output.countPar()), nullptr);
    EXPECT_EQ(output.getPar(-1), nullptr);
    // getValueP(name) yields the very property that getP("value") does, and an unknown name gives
    // null rather than a new parameter.
    EXPECT_EQ(output.getValueP("state"), output.getPar("state")->getP("value"));
    EXPECT_EQ(output.getValueP("absent"), nullptr);

    // A kind without a value type is refused with null, and the count stays at four.
    EXPECT_EQ(output.addPar("bad", static_cast<norvane_par_t>(19), NORVANE_PAR_VISIBILITY_VISIBLE), nullptr);
    EXPECT_EQ(output.countPar(), 4u);

    // Adding a name already in use does not replace the older parameter. Both are held, the new
    // one at position 4, and the name now finds the newer while position 0 still reaches the
    // older.
    IPar* second = output.addPar(std::string("state"), NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_INVISIBLE);
    EXPECT_EQ(output.countPar(), 5u);
    EXPECT_EQ(output.getPar("state"), second);
    EXPECT_NE(output.getPar(size_t(0)), second);
    EXPECT_EQ(output.getPar(4), second);
}

// Parameters added from a table stand after those added before, in the
// table's order, found by name as any other; kinds without a value type
// are left out.
TEST(ParameterisableTest, ParametersAddedFromATableAreHeldAsAddedOneByOne)
{
    Output output;
    const ParameterDefinition definitions[] = {
        {SharedName("speed"), NORVANE_PAR_VELOCITY, NORVANE_PAR_VISIBILITY_VISIBLE},
        {SharedName("bad"), static_cast<norvane_par_t>(0), NORVANE_PAR_VISIBILITY_VISIBLE},
        {SharedName("name"), NORVANE_PAR_TEXT, NORVANE_PAR_VISIBILITY_INVISIBLE},
        {SharedName("state"), NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE},
    };
    // Taken before the table is added, because afterwards the name "state" leads to the table's
    // entry at position 6.
    IPar* first = output.getPar("state");
    output.addPars(definitions, 4);
    // Four held plus four in the table, less the refused "bad", makes seven. This must be an
    // ASSERT: the loop below uses each returned pointer without a null check.
    ASSERT_EQ(output.countPar(), 7u);
    const char* const names[] = {"state", "voltage", "invert", "label", "speed", "name", "state"};
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_STREQ(output.getPar(i)->name(), names[i]) << i;
    }
    EXPECT_EQ(output.getPar("speed")->getValueP()->propType(), NORVANE_PROP_TYPE_DOUBLE);
    EXPECT_FALSE(output.getPar("name")->visible());
    EXPECT_EQ(output.getPar("bad"), nullptr);
    EXPECT_NE(output.getPar("state"), first);
    EXPECT_EQ(output.getPar("state"), output.getPar(6));

    // A parameter from the table must take part in change tracking like one added singly: setting
    // it marks the object undeployed, and deploying clears that.
    EXPECT_EQ(output.setPar("speed", 2.5), 0);
    EXPECT_TRUE(output.undeployed());
    output.deployChange();
    EXPECT_FALSE(output.undeployed());
}

TEST(ParameterisableTest, SetParMakesTheValueCurrentAndUndeployed)
{
    Output output;
    EXPECT_EQ(output.setPar("state", 5), 0);
    EXPECT_FALSE(output.requested());
    EXPECT_TRUE(output.undeployed());
    output.deployChange();
    EXPECT_FALSE(output.requested());
    EXPECT_FALSE(output.undeployed());

    // The value is already 5 and deployed, so setting it again is no change and leaves nothing to
    // deploy.
    output.setPar("state", 5);
    EXPECT_FALSE(output.undeployed());
    // With 5 current and 8 requested, setting 5 must still do something: it drops the pending 8,
    // although the current value stays the same.
    output.getValueP("state")->request(8);
    output.setPar("state", 5);
    EXPECT_FALSE(output.requested());
    EXPECT_EQ(output.getValueP("state")->asInt(), 5);

    // An unknown name gives -1 and a log line, and no parameter is made for it, so the count stays
    // at four.
    std::string log = capturedOutput([&] { EXPECT_EQ(output.setPar("nope", 1), -1); });
    EXPECT_THAT(log, HasSubstr("ERROR: parameter nope is missing"));
    EXPECT_EQ(output.countPar(), 4u);
}

TEST(ParameterisableTest, SetParConvertsByThePropertyType)
{
    Output output;
    // Text for an integer is read up to the first character that is no digit, so "12abc" gives 12
    // and no error.
    output.setPar("state", std::string("12abc"));
    EXPECT_EQ(output.getValueP("state")->asInt(), 12);
    output.setPar("state", 3L);
    EXPECT_EQ(output.getValueP("state")->asInt(), 3);
    output.setPar("voltage", "2.5");
    EXPECT_DOUBLE_EQ(output.getValueP("voltage")->asDouble(), 2.5);
    // Text and numbers differ for a flag: the text "1" does not make it true, while the number 2.0
    // does, being other than zero.
    output.setPar("invert", "1");
    EXPECT_FALSE(output.getValueP("invert")->asBool());
    output.setPar("invert", 2.0);
    EXPECT_TRUE(output.getValueP("invert")->asBool());
    output.setPar("label", 7);
    EXPECT_STREQ(output.getValueP("label")->asChar(), "7");
    output.setPar("label", true);
    EXPECT_STREQ(output.getValueP("label")->asChar(), "true");
}

TEST(ParameterisableTest, CopyParTakesCurrentOrRequestedValues)
{
    Output source;
    Output target;
    Parameterisable bare;
    bare.addPar("state", NORVANE_PAR_STATE, NORVANE_PAR_VISIBILITY_VISIBLE);
    // The parameter must exist on both sides. First the target lacks "voltage", then the source
    // does; both give -1, and the target is left unchanged.
    EXPECT_EQ(Parameterisable::copyPar(&source, &bare, "voltage", false, false), -1);
    EXPECT_EQ(Parameterisable::copyPar(&bare, &target, "voltage", false, false), -1);
    EXPECT_FALSE(target.undeployed());

    source.setPar("state", 4);
    EXPECT_EQ(Parameterisable::copyPar(&source, &target, "state", false, false), 0);
    EXPECT_EQ(target.getValueP("state")->asInt(), 4);

    source.setPar("voltage", 1.5);
    // The fourth argument chooses how the target receives the value: true makes it a request, so
    // the target still shows 0.0 and has 1.5 pending; false makes it current at once.
    Parameterisable::copyPar(&source, &target, "voltage", true, false);
    EXPECT_DOUBLE_EQ(target.getValueP("voltage")->asDouble(), 0.0);
    EXPECT_TRUE(target.getValueP("voltage")->requested());
    EXPECT_DOUBLE_EQ(target.getValueP("voltage")->ReqAsDouble(), 1.5);

    // Requested values pass on as requests; the source's stay pending too.
    source.getValueP("label")->request("pending");
    source.getValueP("invert")->request(true);
    // The last argument takes the source's requested value instead of its current one. The label
    // arrives as a request, so the target's current text stays empty, while invert is set directly
    // and is true at once.
    Parameterisable::copyPar(&source, &target, "label", true, true);
    Parameterisable::copyPar(&source, &target, "invert", false, true);
    EXPECT_STREQ(target.getValueP("label")->ReqAsChar(), "pending");
    EXPECT_STREQ(target.getValueP("label")->asChar(), "");
    EXPECT_TRUE(target.getValueP("invert")->asBool());
    EXPECT_TRUE(source.getValueP("invert")->requested());

    // Different types with requested values: nothing is copied.
    Parameterisable textState;
    textState.addPar("state", NORVANE_PAR_TEXT, NORVANE_PAR_VISIBILITY_VISIBLE);
    textState.setPar("state", "9");
    // The result is 0 although the target keeps its 4, so a 0 does not prove that a value was
    // copied.
    EXPECT_EQ(Parameterisable::copyPar(&textState, &target, "state", false, true), 0);
    EXPECT_EQ(target.getValueP("state")->asInt(), 4);
}

TEST(ParameterisableTest, CopyRelevantParametersCopiesOnlyTheSharedSettings)
{
    Parameterisable source;
    source.addPar("voltage", NORVANE_PAR_DECIMAL, NORVANE_PAR_VISIBILITY_VISIBLE);
    source.addPar("invert", NORVANE_PAR_FLAG, NORVANE_PAR_VISIBILITY_VISIBLE);
    source.addPar("name", NORVANE_PAR_TEXT, NORVANE_PAR_VISIBILITY_VISIBLE);
    source.setPar("voltage", 12.0);
    source.setPar("invert", true);
    source.setPar("name", "source");
    Output target;
    // Both sides now hold "name", which shows that sharing a name is not enough: this parameter is
    // not among those copied, while voltage and invert are.
    target.addPar("name", NORVANE_PAR_TEXT, NORVANE_PAR_VISIBILITY_VISIBLE);
    Parameterisable::copyRelevantParameters(&source, &target, false, false);
    EXPECT_DOUBLE_EQ(target.getValueP("voltage")->asDouble(), 12.0);
    EXPECT_TRUE(target.getValueP("invert")->asBool());
    EXPECT_STREQ(target.getValueP("name")->asChar(), "");
    EXPECT_EQ(target.getValueP("state")->asInt(), 0);
}

TEST(ParameterisableTest, ForceRequestedValuesArePendingAgain)
{
    Output output;
    output.setPar("state", 3);
    output.setPar("voltage", 1.5);
    output.setPar("label", "x");
    output.setPar("invert", true);
    output.deployChange();
    // An empty list forces nothing, so the deployed object stays without requests.
    output.setParametersPropValueForceRequested({});
    EXPECT_FALSE(output.requested());

    // Current is true and false is requested. Forcing must keep this pending false and not
    // overwrite it with the current value, as the last check shows.
    output.getValueP("invert")->request(false);
    std::string log = capturedOutput([&] {
        output.setParametersPropValueForceRequested({"state", "voltage", "label", "invert", "ghost"});
    });
    EXPECT_THAT(log, HasSubstr("Parameter mit Name \"ghost\" nicht vorhanden"));
    for (const char* name : {"state", "voltage", "label", "invert"}) {
        EXPECT_TRUE(output.getValueP(name)->requested()) << name;
    }
    // Where nothing was pending, the forced request carries the current value: 3 for state and "x"
    // for the label.
    EXPECT_EQ(output.getValueP("state")->ReqAsInt(), 3);
    EXPECT_STREQ(output.getValueP("label")->ReqAsChar(), "x");
    EXPECT_FALSE(output.getValueP("invert")->ReqAsBool());
}

TEST(ParameterisableTest, EveryChangeOfTheParametersGivesANewRevision)
{
    struct Case {
        const char* change;
        std::function<void(Output&)> apply;
        bool revised;
    };
    // Requests alone, refusals, deploying and setting an equal value keep the revision; a changed
    // value or a changed set of parts gives a new one. Note that getP("min") counts as a change,
    // since asking for a property that is not there makes it.
    const Case cases[] = {
        {"a value set", [](Output& o) { o.setPar("state", 5); }, true},
        {"a text set", [](Output& o) { o.setPar("label", "Gleis 3"); }, true},
        {"the value it has", [](Output& o) { o.setPar("invert", 0); }, false},
        {"a request only", [](Output& o) { o.getValueP("state")->request(3); }, false},
        {"a request accepted",
         [](Output& o) {
             o.getValueP("state")->request(3);
             o.acceptChange();
         },
         true},
        {"a request refused",
         [](Output& o) {
             o.getValueP("state")->request(3);
             o.refuseChange();
         },
         false},
        {"passed on", [](Output& o) { o.deployChange(); }, false},
        {"another property made", [](Output& o) { o.getPar("voltage")->getP("min"); }, true},
        {"a property deleted", [](Output& o) { o.getPar("voltage")->delP("value"); }, true},
        {"a parameter added", [](Output& o) { o.addPar("extra", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE); },
         true},
        {"read only",
         [](Output& o) {
             o.getValueP("state")->asInt();
             o.getPar("label");
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        Output output;
        const unsigned long before = output.revision();
        c.apply(output);
        // Tests for a difference, not for a larger number: a caller may compare revisions but
        // should not read an order into them.
        EXPECT_EQ(output.revision() != before, c.revised);
    }
}

TEST(ParameterisableTest, NoTwoObjectsShareARevisionAndSharedParametersReviseEveryHolder)
{
    Output output;
    Output other;
    EXPECT_NE(output.revision(), other.revision());
    // A copy holds the very same parameters: a change through it changes
    // what the original shows too.
    Output copy(output);
    // The copy gets a revision of its own although it shares its parameters, so equal content
    // cannot be told from revisions of two objects.
    EXPECT_NE(copy.revision(), output.revision());
    const unsigned long before = output.revision();
    copy.setPar("state", 2);
    EXPECT_NE(output.revision(), before);
    EXPECT_EQ(output.getValueP("state")->asInt(), 2);
}

} // namespace
