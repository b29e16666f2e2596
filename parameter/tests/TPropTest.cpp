/*
 * Pins down the value holder TVal, the typed property TProp and the factory that makes properties.
 * A property has a current value, a requested value and an undeployed mark: request() fills the
 * second, acceptChange() makes it current and raises the mark if the value changed, refuseChange()
 * drops the request and deployChange() clears the mark. The tests walk this cycle for numbers and
 * texts, then cover conversions between types, readings as text, JSON in both directions and the
 * calls that end the process.
 */
#include "parameter/TProp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "parameter/IPar.h"
#include "parameter/PropertyFactory.h"
#include "testsupport/CapturedOutput.h"

using namespace norvane::parameter;
using ::testing::HasSubstr;
using norvane::testsupport::capturedOutput;

namespace {

TEST(TValTest, TextHolderOwnsACopyAndComparesByContent)
{
    char buffer[] = "abc";
    TVal<const char*> text(buffer);
    // Changing the source after construction shows that the holder does not point into the
    // caller's buffer.
    buffer[0] = 'x';
    EXPECT_STREQ(text.get(), "abc");
    EXPECT_TRUE(text == "abc");
    EXPECT_TRUE(text != "abcd");
    EXPECT_FALSE(text == nullptr);

    // Setting null is ignored and the old text stays, so a holder cannot be emptied this way.
    text.set(nullptr);
    EXPECT_STREQ(text.get(), "abc");
    TVal<const char*> copy(text);
    text = "other";
    EXPECT_STREQ(copy.get(), "abc");
    EXPECT_STREQ(TVal<const char*>().get(), "");

    EXPECT_EQ(TVal<long>().get(), 0);
    EXPECT_TRUE(TVal<unsigned int>(3) < TVal<unsigned int>(4));
    EXPECT_EQ(TVal<norvane_par_visibility_t>().get(), 0);
}

TEST(TPropTest, NewIntegerPropertyIsSettledAndWritesOnlyItsFullForm)
{
    TProp<int> value("value", NORVANE_PROP_TYPE_INTEGER);
    EXPECT_STREQ(value.name(), "value");
    EXPECT_EQ(value.asInt(), 0);
    EXPECT_FALSE(value.requested());
    EXPECT_FALSE(value.undeployed());

    // The starting text makes it visible that a jsonize() returning -1 leaves the target as it
    // was. A new property has nothing undeployed, so the update form has nothing to write; the
    // full form writes the value regardless.
    Json::Value root("untouched");
    EXPECT_EQ(value.jsonize(root, JSONIZE_UPDATE), -1);
    EXPECT_EQ(root, Json::Value("untouched"));
    // A form outside the known ones is refused just like an update with nothing to report.
    EXPECT_EQ(value.jsonize(root, static_cast<jsonize_type_t>(7)), -1);
    EXPECT_EQ(value.jsonize(root, JSONIZE_FULL), 0);
    EXPECT_EQ(root, Json::Value(0));
}

TEST(TPropTest, RequestAcceptDeployCycle)
{
    TProp<int> value("value", NORVANE_PROP_TYPE_INTEGER);
    value.request(5);
    EXPECT_TRUE(value.requested());
    EXPECT_EQ(value.asInt(), 0);
    EXPECT_EQ(value.ReqAsInt(), 5);

    value.acceptChange();
    EXPECT_EQ(value.asInt(), 5);
    EXPECT_FALSE(value.requested());
    EXPECT_TRUE(value.undeployed());
    Json::Value root;
    // The update form depends on the undeployed mark, which acceptChange() raised when 0 became 5.
    EXPECT_EQ(value.jsonize(root, JSONIZE_UPDATE), 0);
    EXPECT_EQ(root, Json::Value(5));

    // Writing the update form deploys nothing.
    EXPECT_TRUE(value.undeployed());
    value.deployChange();
    EXPECT_FALSE(value.requested());
    EXPECT_FALSE(value.undeployed());
}

TEST(TPropTest, RequestsAreWithdrawnReplacedOrRefused)
{
    TProp<int> value("value", NORVANE_PROP_TYPE_INTEGER);
    // Asking for the value already held leaves nothing pending, and accepting then changes
    // nothing, so the undeployed mark stays down.
    value.request(0);
    EXPECT_FALSE(value.requested());
    value.acceptChange();
    EXPECT_FALSE(value.undeployed());

    value.request(5);
    // Going back to the current value 0 withdraws the pending 5, while a different value, as 7
    // after 5 below, replaces it.
    value.request(0);
    EXPECT_FALSE(value.requested());
    EXPECT_EQ(value.ReqAsInt(), 0);

    value.request(5);
    value.request(7);
    EXPECT_TRUE(value.requested());
    EXPECT_EQ(value.ReqAsInt(), 7);

    // Refusing sets the requested value back to the current one, so ReqAsInt() reads 0 again and
    // not 7.
    value.refuseChange();
    EXPECT_FALSE(value.requested());
    EXPECT_EQ(value.asInt(), 0);
    EXPECT_EQ(value.ReqAsInt(), 0);
    EXPECT_FALSE(value.undeployed());
}

TEST(TPropTest, ForceRequestIsPendingEvenForTheCurrentValue)
{
    TProp<int> value("value", NORVANE_PROP_TYPE_INTEGER);
    // Unlike request(0), this stays pending although 0 is already the value. Accepting it settles
    // the request but raises no undeployed mark, because the value did not change.
    value.forceRequest(0);
    EXPECT_TRUE(value.requested());
    value.acceptChange();
    EXPECT_FALSE(value.requested());
    EXPECT_EQ(value.asInt(), 0);
    EXPECT_FALSE(value.undeployed());
}

TEST(TPropTest, UndeployedStaysRaisedUntilDeployedEvenWhenBackAtTheDeployedValue)
{
    TProp<int> value("value", NORVANE_PROP_TYPE_INTEGER);
    value.set(5);
    value.deployChange();
    // After 5 was deployed, the value goes to 7 and back to 5. The mark records that a change took
    // place and is not a comparison with the deployed value, so only deployChange() lowers it.
    value.set(7);
    value.set(5);
    EXPECT_EQ(value.asInt(), 5);
    EXPECT_TRUE(value.undeployed());

    // Deploying concerns the current value alone; the request for 9 stays pending.
    value.request(9);
    value.deployChange();
    EXPECT_FALSE(value.undeployed());
    EXPECT_TRUE(value.requested());
    EXPECT_EQ(value.ReqAsInt(), 9);
}

TEST(TPropTest, ArgumentsAreConvertedToThePropertyType)
{
    TProp<int> integer("i", NORVANE_PROP_TYPE_INTEGER);
    // Fractions are cut toward zero and not rounded: 2.9 gives 2 and -2.9 gives -2.
    integer.request(2.9);
    EXPECT_EQ(integer.ReqAsInt(), 2);
    integer.request(-2.9);
    EXPECT_EQ(integer.ReqAsInt(), -2);
    integer.request(true);
    EXPECT_EQ(integer.ReqAsInt(), 1);
    // C++ leaves a plain cast of 1e20 to int undefined, so the conversion has to stop at the
    // nearest int limit.
    integer.request(1e20);
    EXPECT_EQ(integer.ReqAsInt(), INT_MAX);
    integer.request(-1e20);
    EXPECT_EQ(integer.ReqAsInt(), INT_MIN);

    TProp<bool> flag("b", NORVANE_PROP_TYPE_BOOL);
    flag.request(2);
    EXPECT_TRUE(flag.ReqAsBool());
    flag.request(0.0);
    EXPECT_FALSE(flag.ReqAsBool());

    TProp<double> real("d", NORVANE_PROP_TYPE_DOUBLE);
    real.set(2.9);
    EXPECT_EQ(real.asInt(), 2);
    EXPECT_DOUBLE_EQ(real.asDouble(), 2.9);
    EXPECT_STREQ(real.asChar(), "2.9");
    real.set(0.0);
    EXPECT_FALSE(real.asBool());

    TProp<int> other("o", NORVANE_PROP_TYPE_INTEGER);
    other.set(3);
    // A request may name another property; its value is read in this property's type, so the
    // integer 3 becomes 3.0.
    real.request(&other);
    EXPECT_DOUBLE_EQ(real.ReqAsDouble(), 3.0);

    flag.set(true);
    // A bool property reads as "1", whereas a bool set into a text property becomes "true" or
    // "false".
    EXPECT_STREQ(flag.asChar(), "1");
    EXPECT_EQ(flag.asInt(), 1);
    EXPECT_DOUBLE_EQ(flag.asDouble(), 1.0);
}

// Each reading of a number as text keeps its own text until read again,
// whatever other properties are read meanwhile, and a property made where
// another ended reads only its own.
TEST(TPropTest, EachNumberReadAsTextKeepsItsOwnText)
{
    std::unique_ptr<TProp<int>> first(new TProp<int>("a", NORVANE_PROP_TYPE_INTEGER));
    TProp<double> second("b", NORVANE_PROP_TYPE_DOUBLE);
    first->set(7);
    first->request(8);
    second.set(1.5);
    // The four pointers are all taken before the first comparison. If the readings shared one
    // buffer, each of them would show "1.5", the text written last.
    const char* value = first->asChar();
    const char* requested = first->ReqAsChar();
    const char* printed = first->print();
    const char* other = second.asChar();
    EXPECT_STREQ(value, "7");
    EXPECT_STREQ(requested, "8");
    EXPECT_STREQ(printed, "7");
    EXPECT_STREQ(other, "1.5");

    first.reset();
    TProp<int> later("c", NORVANE_PROP_TYPE_INTEGER);
    later.set(42);
    // set() brings the requested value along, so this reads 42 although nothing was requested.
    EXPECT_STREQ(later.ReqAsChar(), "42");
    EXPECT_STREQ(second.asChar(), "1.5");
}

TEST(TPropTest, TextsSetIntoNumberPropertiesAreReadLikeAtoiAndAtof)
{
    struct Case {
        const char* text;
        int integer;
        double real;
    };
    // Leading blanks are skipped and reading stops at the first character that does not fit:
    // "12abc" gives 12, and "2.5" gives 2 as an integer. A text without a leading number gives 0.
    // 99999999999 is beyond int and ends at INT_MAX, while a double holds it.
    const Case cases[] = {
        {"12abc", 12, 12.0}, {"abc", 0, 0.0}, {"  -7", -7, -7.0}, {"2.5", 2, 2.5}, {"99999999999", INT_MAX, 99999999999.0},
    };
    for (const Case& c : cases) {
        TProp<int> integer("i", NORVANE_PROP_TYPE_INTEGER);
        integer.set(c.text);
        EXPECT_EQ(integer.asInt(), c.integer) << c.text;
        TProp<double> real("d", NORVANE_PROP_TYPE_DOUBLE);
        real.set(c.text);
        EXPECT_DOUBLE_EQ(real.asDouble(), c.real) << c.text;
    }

    TProp<bool> flag("b", NORVANE_PROP_TYPE_BOOL);
    // A bool property does not read texts at all: even "1" leaves it false and unmarked.
    flag.set("1");
    EXPECT_FALSE(flag.asBool());
    EXPECT_FALSE(flag.undeployed());

    TProp<int> integer("i", NORVANE_PROP_TYPE_INTEGER);
    integer.set(static_cast<const char*>(nullptr));
    EXPECT_EQ(integer.asInt(), 0);
}

TEST(TPropTest, NumbersAndBoolsSetIntoATextPropertyBecomeTheirTexts)
{
    struct Case {
        const char* expected;
        void (*write)(TProp<const char*>&);
    };
    // Doubles take a short form: 2.5e6 becomes "2.5e+06" and not "2500000", and 0.1 shows no
    // trailing digits.
    const Case cases[] = {
        {"42", [](TProp<const char*>& p) { p.set(42); }},
        {"-7", [](TProp<const char*>& p) { p.set(-7L); }},
        {"0.1", [](TProp<const char*>& p) { p.set(0.1); }},
        {"2.5e+06", [](TProp<const char*>& p) { p.set(2.5e6); }},
        {"true", [](TProp<const char*>& p) { p.set(true); }},
        {"false", [](TProp<const char*>& p) { p.set(false); }},
    };
    for (const Case& c : cases) {
        TProp<const char*> text("t", NORVANE_PROP_TYPE_STRING);
        c.write(text);
        EXPECT_STREQ(text.asChar(), c.expected);
        EXPECT_STREQ(text.print(), c.expected);
        // set() changes the value directly, so nothing is left to accept, but the change still
        // counts as undeployed.
        EXPECT_FALSE(text.requested());
        EXPECT_TRUE(text.undeployed());
    }
}

TEST(TPropTest, TextPropertyIsAlwaysTextAndCopiesItsTexts)
{
    // The type argument does not count for a text property, which reports STRING even when made
    // with INTEGER, and a null name becomes the empty name.
    TProp<const char*> text(nullptr, NORVANE_PROP_TYPE_INTEGER);
    EXPECT_EQ(text.propType(), NORVANE_PROP_TYPE_STRING);
    EXPECT_STREQ(text.name(), "");

    text.set("first");
    TProp<const char*> copy(text);
    text.set("second");
    EXPECT_STREQ(copy.asChar(), "first");

    // Null is ignored by set() and request() alike: the value stays "second" and nothing becomes
    // pending.
    text.set(static_cast<const char*>(nullptr));
    text.request(static_cast<const char*>(nullptr));
    EXPECT_STREQ(text.asChar(), "second");
    EXPECT_FALSE(text.requested());

    text.request("third");
    EXPECT_STREQ(text.asChar(), "second");
    EXPECT_STREQ(text.ReqAsChar(), "third");
    // Requesting the current text withdraws the pending "third"; texts are compared by content
    // here, as numbers are by value.
    text.request("second");
    EXPECT_FALSE(text.requested());
}

TEST(TPropTest, TextPropertyGoesThroughTheSameChangeCycle)
{
    TProp<const char*> text("t", NORVANE_PROP_TYPE_STRING);
    Json::Value root("untouched");
    EXPECT_EQ(text.jsonize(root, JSONIZE_UPDATE), -1);
    EXPECT_EQ(root, Json::Value("untouched"));

    text.request("a");
    text.request("b");
    EXPECT_TRUE(text.requested());
    EXPECT_STREQ(text.ReqAsChar(), "b");
    text.refuseChange();
    EXPECT_FALSE(text.requested());
    EXPECT_STREQ(text.ReqAsChar(), "");

    // The empty text is already the value, so this is pending only because it is forced, and
    // accepting it marks nothing.
    text.forceRequest("");
    EXPECT_TRUE(text.requested());
    text.acceptChange();
    EXPECT_FALSE(text.undeployed());

    text.request("b");
    text.acceptChange();
    EXPECT_STREQ(text.asChar(), "b");
    EXPECT_TRUE(text.undeployed());
    EXPECT_EQ(text.jsonize(root, JSONIZE_UPDATE), 0);
    EXPECT_EQ(root, Json::Value("b"));
    text.deployChange();
    EXPECT_FALSE(text.undeployed());
    EXPECT_EQ(text.jsonize(root, JSONIZE_UPDATE), -1);

    // The deployed text is "b"; going to "c" and back keeps the mark raised, as with numbers.
    text.set("c");
    text.set("b");
    EXPECT_TRUE(text.undeployed());
}

// Integer properties are also kept by value, made with the defaults.
TEST(TPropTest, IntegerPropertiesLiveInMapsByValue)
{
    std::map<std::string, TProp<int>> registers;
    // The map's operator[] makes the property with the default constructor, so it has an empty
    // name and the integer type.
    registers["mode"].set(3);
    EXPECT_EQ(registers["mode"].propType(), NORVANE_PROP_TYPE_INTEGER);
    EXPECT_STREQ(registers["mode"].name(), "");
    EXPECT_STREQ(registers["mode"].asChar(), "3");

    // The copy takes the value 3 and the undeployed mark with it, then goes its own way when the
    // entry in the map changes to 4.
    TProp<int> copy = registers["mode"];
    registers["mode"].set(4);
    EXPECT_STREQ(registers["mode"].asChar(), "4");
    EXPECT_STREQ(copy.asChar(), "3");
    EXPECT_TRUE(copy.undeployed());
    copy = registers["mode"];
    EXPECT_EQ(copy.asInt(), 4);
}

TEST(TPropTest, TakingAnotherPropertyRespectsTheTypes)
{
    TProp<int> integer("i", NORVANE_PROP_TYPE_INTEGER);
    integer.set(4);
    TProp<const char*> text("t", NORVANE_PROP_TYPE_STRING);
    text.set("x");

    // A text property ignores a number property, and its pending request stays.
    text.request("pending");
    text.set(&integer);
    EXPECT_STREQ(text.asChar(), "x");
    EXPECT_TRUE(text.requested());

    // A number property ignores the text's value but still accepts what was pending.
    integer.request(9);
    integer.set(&text);
    // The 4 set earlier gives way to the pending 9, although the text itself contributed nothing.
    EXPECT_EQ(integer.asInt(), 9);
    EXPECT_FALSE(integer.requested());
    integer.set(static_cast<IProp*>(nullptr));
    EXPECT_EQ(integer.asInt(), 9);

    TProp<const char*> other("o", NORVANE_PROP_TYPE_STRING);
    other.set("y");
    text.set(&other);
    EXPECT_STREQ(text.asChar(), "y");
    // Taking its own value must not lose the text while it is being replaced.
    text.set(&text);
    EXPECT_STREQ(text.asChar(), "y");
}

TEST(TPropTest, ComparisonsNeedTheSameType)
{
    TProp<const char*> a("a", NORVANE_PROP_TYPE_STRING);
    TProp<const char*> b("b", NORVANE_PROP_TYPE_STRING);
    TProp<int> number("n", NORVANE_PROP_TYPE_INTEGER);
    TProp<int> otherNumber("m", NORVANE_PROP_TYPE_INTEGER);
    a.set("same");
    b.set("same");
    EXPECT_TRUE(a == &b);
    EXPECT_FALSE(a != &b);
    b.set("different");
    EXPECT_FALSE(a == &b);
    EXPECT_TRUE(a != &b);
    EXPECT_FALSE(a == &number);
    // Between different types both == and != are false, so one is not the negation of the other: a
    // caller cannot conclude from a false == that two values differ.
    EXPECT_FALSE(a != &number);
    EXPECT_FALSE(a == nullptr);

    EXPECT_TRUE(number == &otherNumber);
    otherNumber.set(1);
    EXPECT_TRUE(number != &otherNumber);
    EXPECT_FALSE(number == &a);
    EXPECT_FALSE(number != &a);
}

TEST(TPropTest, EachTextReadingKeepsItsOwnText)
{
    TProp<int> value("value", NORVANE_PROP_TYPE_INTEGER);
    value.set(3);
    value.request(8);
    const char* current = value.asChar();
    const char* requestedText = value.ReqAsChar();
    // print() follows the current value, so it gives 3 while 8 is still pending.
    const char* printed = value.print();
    EXPECT_STREQ(current, "3");
    EXPECT_STREQ(requestedText, "8");
    EXPECT_STREQ(printed, "3");
}

TEST(TPropTest, DejsonizeRequestsTheValueWithoutSettingIt)
{
    TProp<double> real("d", NORVANE_PROP_TYPE_DOUBLE);
    Json::Value root(2.5);
    // Reading JSON only places a request and returns 0; the value stays 0.0 until acceptChange().
    EXPECT_EQ(real.dejsonize(root), 0);
    EXPECT_TRUE(real.requested());
    EXPECT_DOUBLE_EQ(real.asDouble(), 0.0);
    EXPECT_DOUBLE_EQ(real.ReqAsDouble(), 2.5);
    real.acceptChange();
    EXPECT_DOUBLE_EQ(real.asDouble(), 2.5);

    TProp<int> integer("i", NORVANE_PROP_TYPE_INTEGER);
    Json::Value cut(7.9);
    // A fraction is cut as in request(), so 7.9 asks for 7.
    integer.dejsonize(cut);
    EXPECT_EQ(integer.ReqAsInt(), 7);

    TProp<const char*> text("t", NORVANE_PROP_TYPE_STRING);
    Json::Value word("hello");
    text.dejsonize(word);
    EXPECT_STREQ(text.ReqAsChar(), "hello");
}

// JSON from outside may hold anything: what cannot be read is skipped with a
// log line, and the process goes on.
TEST(TPropTest, DejsonizeSkipsJsonOfAnUnreadableType)
{
    Json::Value array(Json::arrayValue);
    array.append(1);
    // The JSON string "12" is refused even though set() would read the same text as 12: numbers
    // from JSON must arrive as numbers.
    const Json::Value unreadableNumbers[] = {Json::Value("12"), array, Json::Value(Json::objectValue)};
    for (Json::Value bad : unreadableNumbers) {
        TProp<int> integer("i", NORVANE_PROP_TYPE_INTEGER);
        TProp<double> real("d", NORVANE_PROP_TYPE_DOUBLE);
        TProp<bool> flag("b", NORVANE_PROP_TYPE_BOOL);
        std::string log = capturedOutput([&] {
            EXPECT_EQ(integer.dejsonize(bad), -1);
            EXPECT_EQ(real.dejsonize(bad), -1);
            EXPECT_EQ(flag.dejsonize(bad), -1);
        });
        EXPECT_THAT(log, HasSubstr("Property \"i\""));
        EXPECT_FALSE(integer.requested() || real.requested() || flag.requested());
    }

    // 4000000000 is above INT_MAX (2147483647) and NaN has no integer value. Where request(1e20)
    // settles for INT_MAX, JSON that does not fit is refused and leaves nothing pending.
    const Json::Value outOfRange[] = {Json::Value(1e20), Json::Value(Json::UInt(4000000000u)),
                                      Json::Value(std::nan(""))};
    for (Json::Value bad : outOfRange) {
        TProp<int> integer("i", NORVANE_PROP_TYPE_INTEGER);
        capturedOutput([&] { EXPECT_EQ(integer.dejsonize(bad), -1); });
        EXPECT_FALSE(integer.requested());
    }

    // A text property accepts JSON strings only; 3, true, null and an array are not turned into
    // their texts.
    const Json::Value notTexts[] = {Json::Value(3), Json::Value(true), Json::Value(), array};
    for (Json::Value bad : notTexts) {
        TProp<const char*> text("t", NORVANE_PROP_TYPE_STRING);
        std::string log = capturedOutput([&] { EXPECT_EQ(text.dejsonize(bad), -1); });
        EXPECT_THAT(log, HasSubstr("cannot be read as a text"));
        EXPECT_FALSE(text.requested());
    }
}

TEST(TPropTest, LongsOutsideTheIntRangeSaturate)
{
    TProp<int> integer("i", NORVANE_PROP_TYPE_INTEGER);
    // A bare narrowing of INT_MAX + 10 would typically wrap to a negative number; the property
    // stops at the limit instead.
    integer.set(static_cast<long>(INT_MAX) + 10);
    EXPECT_EQ(integer.asInt(), INT_MAX);
    integer.set(static_cast<long>(INT_MIN) - 10);
    EXPECT_EQ(integer.asLong(), INT_MIN);
}

TEST(PropertyFactoryTest, MakesTheClassOfEachTypeAndRefusesTheRest)
{
    const norvane_prop_t known[] = {NORVANE_PROP_TYPE_STRING, NORVANE_PROP_TYPE_INTEGER, NORVANE_PROP_TYPE_DOUBLE,
                                    NORVANE_PROP_TYPE_BOOL};
    for (norvane_prop_t type : known) {
        IProp* property = PropertyFactory::getInstance("p", type);
        ASSERT_NE(property, nullptr);
        EXPECT_EQ(property->propType(), type);
        EXPECT_STREQ(property->name(), "p");
        // The caller owns what getInstance() returns and hands it back here; 0 reports success,
        // and -1 at the end of this test is the answer to null.
        EXPECT_EQ(PropertyFactory::deleteInstance(property), 0);
    }
    // The cast looks at the concrete class, which propType() alone would not prove. The temporary
    // unique_ptr frees the property once the comparison is done.
    EXPECT_NE(dynamic_cast<TProp<bool>*>(std::unique_ptr<IProp>(PropertyFactory::getInstance("b", NORVANE_PROP_TYPE_BOOL)).get()),
              nullptr);

    // These numbers lie outside the four known types; the factory answers with null and a log line
    // and does not end the process.
    for (int type : {0, 5, 6}) {
        IProp* property = nullptr;
        std::string log =
            capturedOutput([&] { property = PropertyFactory::getInstance("p", static_cast<norvane_prop_t>(type)); });
        EXPECT_EQ(property, nullptr);
        EXPECT_THAT(log, HasSubstr("Propertytype unknown!"));
    }
    EXPECT_EQ(PropertyFactory::deleteInstance(nullptr), -1);
}

// Asking a property for what its kind cannot give is a programming error
// that ends the process with status -1.
TEST(TPropDeathTest, UnsupportedReadingsAndRequestsEndTheProcess)
{
    TProp<const char*> text("t", NORVANE_PROP_TYPE_STRING);
    TProp<int> integer("i", NORVANE_PROP_TYPE_INTEGER);
    // Each statement runs in a child process, so text and integer are still usable here for the
    // next check. An exit status keeps only its low eight bits, which turns -1 into 255.
    EXPECT_EXIT(text.asInt(), ::testing::ExitedWithCode(255), "");
    EXPECT_EXIT(text.ReqAsDouble(), ::testing::ExitedWithCode(255), "");
    EXPECT_EXIT(text.asLong(), ::testing::ExitedWithCode(255), "");
    EXPECT_EXIT(text.asBool(), ::testing::ExitedWithCode(255), "");
    EXPECT_EXIT(text.request(1), ::testing::ExitedWithCode(255), "");
    EXPECT_EXIT(text.forceRequest(true), ::testing::ExitedWithCode(255), "");
    // Requesting a text from a number property ends the process, while set() with a text reads it
    // as a number.
    EXPECT_EXIT(integer.request("1"), ::testing::ExitedWithCode(255), "");
    EXPECT_EXIT(integer.forceRequest("1"), ::testing::ExitedWithCode(255), "");
}

} // namespace
