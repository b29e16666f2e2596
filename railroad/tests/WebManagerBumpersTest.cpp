// The delimiter and signal of a bumper: made for a new bumper, linked when
// they arrive, and placed anew when the bumper turns or moves.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "railroad/tests/WebRequestRig.h"
#include "template/Settings.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testmanagers;
using norvane::Settings;
using norvane::SIGNAL_SYSTEM_GERMAN;
using norvane::SIGNAL_SYSTEM_SWISS;
using norvane::testsupport::contains;
using norvane::testsupport::parsedJson;

namespace {

// The layout's settings for one test; the defaults again afterwards.
class LayoutSettings {
public:
    // Settings is one object for the whole test program. An instance must therefore be made before
    // the web manager under test and outlive it, which the tests get by declaring it first.
    LayoutSettings(bool pureDigital, int signalSystem)
    {
        Settings::getInstance()->setPureDigital(pureDigital);
        Settings::getInstance()->setSignalSystem(signalSystem);
    }
    ~LayoutSettings()
    {
        Settings::getInstance()->setPureDigital(false);
        Settings::getInstance()->setSignalSystem(SIGNAL_SYSTEM_GERMAN);
    }
    // Copying is ruled out because the destructor of a copy would put the defaults back while the
    // test still needs its own settings.
    LayoutSettings(const LayoutSettings&) = delete;
    LayoutSettings& operator=(const LayoutSettings&) = delete;
};

// The values of these parameters as {name: value}.
Json::Value values(IWebObject* obj, const std::vector<const char*>& names)
{
    // Starts as an object, so an empty list of names gives {} and not null.
    Json::Value found(Json::objectValue);
    for (const char* name : names) {
        norvane::parameter::IProp* value = obj->getPar(name)->getP("value");
        // JsonCpp treats 3 and 3.0 as different, because it compares the type as well. So the
        // accessor follows the name: text for symbolID, double for x2 and y2, and int for the
        // rest, just as the expected texts are parsed.
        if (std::string(name) == "symbolID") {
            found[name] = value->asChar();
        } else if (std::string(name) == "x2" || std::string(name) == "y2") {
            found[name] = value->asDouble();
        } else {
            found[name] = static_cast<int>(value->asInt());
        }
    }
    return found;
}

// What makes up a micro element's place: the grid cell x1 and y1, the layer values layer and z1,
// and the position x2 and y2 as fractions, such as 0.75 and 0.5.
const std::vector<const char*> PLACE = {"x1", "y1", "layer", "z1", "x2", "y2"};

// The parameters of the NEW commands among the messages, by their values.
std::vector<Json::Value> newMicroElements(const std::vector<Json::Value>& sent)
{
    std::vector<Json::Value> found;
    for (const Json::Value& message : sent) {
        const Json::Value& command = message["command"];
        // A new bumper can lead to other commands as well, so those that do not create anything
        // are passed over.
        if (command["type"] != CMD_TYPE_NEW) {
            continue;
        }
        // These checks count against the calling test. They make sure that a request to create
        // something is not merely found but also addressed to the plan manager and meant for a
        // micro element.
        EXPECT_EQ(message["to"], MANAGER_TYPE_PLAN);
        EXPECT_EQ(command["subject"], OBJECT_TYPE_TRACKPLANMICROELEMENT);
        Json::Value parameters(Json::objectValue);
        for (const char* name : {"subtype", "symbolID", "connElem", "x1", "y1", "layer", "z1", "x2", "y2"}) {
            // A parameter the command lacks is read as null, since the message is const. The
            // comparison with the expected text then fails instead of the helper.
            parameters[name] = command["content"]["parameter"][name]["value"];
        }
        found.push_back(parameters);
    }
    return found;
}

// Text of a bumper, subtype 9, at cell (3, 4) on layer 1. A 0 for the delimiter or signal means
// that none is linked yet: bumper(90, 0, 0) is a new one, bumper(90, 41, 42) a complete one.
std::string bumper(int rotation, int delimiter, int signal)
{
    return R"({"subtype": {"value": 9}, "x1": {"value": 3}, "y1": {"value": 4}, "layer": {"value": 1},
        "rotation": {"value": )" +
           std::to_string(rotation) + R"(}, "connDelimME": {"value": )" + std::to_string(delimiter) +
           R"(}, "connSigME": {"value": )" + std::to_string(signal) + "}}";
}

// The two requests must name bumper 40 as connElem, since that is how the finished micro elements
// find their way back to it. At rotation 90 the delimiter stays on the bumper's cell (3, 4), and
// the signal goes one cell to the left, to (2, 4).
TEST(WebManagerBumpersTest, ANewBumperAsksForItsDelimiterThenItsSignal)
{
    struct Case {
        bool pureDigital;
        int signalSystem;
        int rotation;
        const char* delimiter;
        const char* signal;
    };
    // The second case differs from the first only in the signal system, which moves the signal's
    // y2 from 0.75 to 0.25. The third differs in being purely digital, which asks for subtype 15
    // with symbol 2 in place of the isolator and leaves the signal as it was.
    const Case cases[] = {
        {false, SIGNAL_SYSTEM_GERMAN, 90,
         R"({"subtype": 1, "symbolID": "isolator", "connElem": 40, "x1": 3, "y1": 4, "layer": 1, "z1": 1,
             "x2": 0.75, "y2": 0.5})",
         R"({"subtype": 2, "symbolID": "31", "connElem": 40, "x1": 2, "y1": 4, "layer": 1, "z1": 1,
             "x2": 0.95, "y2": 0.75})"},
        {false, SIGNAL_SYSTEM_SWISS, 90,
         R"({"subtype": 1, "symbolID": "isolator", "connElem": 40, "x1": 3, "y1": 4, "layer": 1, "z1": 1,
             "x2": 0.75, "y2": 0.5})",
         R"({"subtype": 2, "symbolID": "31", "connElem": 40, "x1": 2, "y1": 4, "layer": 1, "z1": 1,
             "x2": 0.95, "y2": 0.25})"},
        {true, SIGNAL_SYSTEM_GERMAN, 90,
         R"({"subtype": 15, "symbolID": "2", "connElem": 40, "x1": 3, "y1": 4, "layer": 1, "z1": 1,
             "x2": 0.75, "y2": 0.5})",
         R"({"subtype": 2, "symbolID": "31", "connElem": 40, "x1": 2, "y1": 4, "layer": 1, "z1": 1,
             "x2": 0.95, "y2": 0.75})"},
        // No table knows the rotation: the delimiter lies on the bumper's
        // cell, the signal keeps the place of a new micro element.
        {false, SIGNAL_SYSTEM_GERMAN, 30,
         R"({"subtype": 1, "symbolID": "isolator", "connElem": 40, "x1": 3, "y1": 4, "layer": 1, "z1": 1,
             "x2": 0.0, "y2": 0.0})",
         R"({"subtype": 2, "symbolID": "31", "connElem": 40, "x1": 0, "y1": 0, "layer": 0, "z1": 0,
             "x2": 0.0, "y2": 0.0})"},
    };
    for (const Case& c : cases) {
        LayoutSettings settings(c.pureDigital, c.signalSystem);
        // A fresh manager per case makes bumper 40 a new object again. An existing bumper 40 would
        // turn the set into a change and not an arrival.
        WebRequestRig web;
        web.rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_TRACKPLANELEMENT, 40, bumper(c.rotation, 0, 0));
        std::vector<Json::Value> asked = newMicroElements(web.sent());
        // Has to stop the test on failure, because the next lines index both entries. The
        // delimiter comes first and the signal second.
        ASSERT_EQ(asked.size(), 2u) << c.delimiter;
        EXPECT_EQ(asked[0], parsedJson(c.delimiter));
        EXPECT_EQ(asked[1], parsedJson(c.signal));
    }
}

TEST(WebManagerBumpersTest, ABumperThatArrivesDuringStartUpHasItsMicroElementsAlready)
{
    WebManagerRig rig;
    // Start-up is brought only as far as the plan manager, so the bumper arrives while it is still
    // going on. In a running manager the same bumper, with both links at 0, leads to two NEW
    // commands.
    rig.untilPlanManager();
    rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_TRACKPLANELEMENT, 40, bumper(90, 0, 0));
    rig.fromPlanManager();
    for (const Json::Value& message : rig.peers.received()) {
        EXPECT_NE(message["command"]["type"], CMD_TYPE_NEW);
    }
    // Leaving out the requests must not mean leaving out the bumper: it has to be stored all the
    // same.
    EXPECT_NE(rig.object(40, OBJECT_TYPE_TRACKPLANELEMENT), nullptr);
}

// Second half of the exchange: connElem tells which bumper a micro element belongs to, and its
// subtype tells which link to fill, 1 for connDelimME and 2 for connSigME.
TEST(WebManagerBumpersTest, ArrivingMicroElementsAreEnteredInTheirBumper)
{
    WebRequestRig web;
    // The bumper has to be there first, otherwise connElem 40 would point at nothing when 41 and
    // 42 arrive.
    web.store(OBJECT_TYPE_TRACKPLANELEMENT, 40, bumper(90, 0, 0));
    web.rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_TRACKPLANMICROELEMENT, 41,
                R"({"subtype": {"value": 1}, "connElem": {"value": 40}})");
    web.rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_TRACKPLANMICROELEMENT, 42,
                R"({"subtype": {"value": 2}, "connElem": {"value": 40}})");
    std::vector<Json::Value> sent = web.sent();
    // Each arrival deploys the bumper once, so two SET commands are due and the first already
    // carries the delimiter without waiting for the signal.
    ASSERT_EQ(sent.size(), 2u);
    for (const Json::Value& message : sent) {
        EXPECT_EQ(message["to"], MANAGER_TYPE_PLAN);
        EXPECT_EQ(message["command"]["type"], CMD_TYPE_SET);
        EXPECT_EQ(message["command"]["content"]["id"], 40);
    }
    EXPECT_EQ(sent[0]["command"]["content"]["parameter"]["connDelimME"]["value"], 41);
    EXPECT_EQ(sent[1]["command"]["content"]["parameter"]["connSigME"]["value"], 42);
    EXPECT_EQ(values(web.rig.object(40, OBJECT_TYPE_TRACKPLANELEMENT), {"connDelimME", "connSigME"}),
              parsedJson(R"({"connDelimME": 41, "connSigME": 42})"));
}

// A bumper at (3, 4) on layer 1 with its delimiter 41 and its signal 42.
void storeBumper(WebRequestRig& web, int rotation, int delimiterSubtype)
{
    // The micro elements are stored before the bumper that names them, so its links are good from
    // the start. Their places are those of rotation 90 whatever rotation the bumper gets, which
    // matters when reading the expected results of the test below.
    web.store(OBJECT_TYPE_TRACKPLANMICROELEMENT, 41,
              R"({"subtype": {"value": )" + std::to_string(delimiterSubtype) +
                  R"(}, "connElem": {"value": 40}, "x1": {"value": 3}, "y1": {"value": 4}, "layer": {"value": 1},
                  "z1": {"value": 1}, "x2": {"value": 0.75}, "y2": {"value": 0.5}})");
    web.store(OBJECT_TYPE_TRACKPLANMICROELEMENT, 42,
              R"({"subtype": {"value": 2}, "connElem": {"value": 40}, "x1": {"value": 2}, "y1": {"value": 4},
                  "layer": {"value": 1}, "z1": {"value": 1}, "x2": {"value": 0.95}, "y2": {"value": 0.75}})");
    web.store(OBJECT_TYPE_TRACKPLANELEMENT, 40, bumper(rotation, 41, 42));
}

// Turning and moving touch different parts of a place. Turning renews the fractions x2 and y2 and
// the signal's cell; moving renews cells and layers but keeps the fractions.
TEST(WebManagerBumpersTest, TurningOrMovingABumperPlacesItsMicroElementsAnew)
{
    struct Case {
        bool pureDigital;
        int rotation;
        const char* frame;
        const char* delimiter;
        const char* signal;
        // Pieces that the log must contain. An empty list asks for nothing and does not claim that
        // the log is empty.
        std::vector<const char*> logged;
    };
    // In the second case the bumper stands at 180 and moves to (6, 6): the signal goes to (6, 5),
    // one cell up the grid, but keeps the stored fractions 0.95 and 0.75. At 360 no cell offset is
    // known, so the signal lands on the bumper's own cell (6, 6). At 30 no table has an entry, so
    // both places stay as stored.
    const Case cases[] = {
        {false, 90, R"({"id": 40, "parameter": {"rotation": 180}})",
         R"({"x1": 3, "y1": 4, "layer": 1, "z1": 1, "x2": 0.5, "y2": 0.75})",
         R"({"x1": 3, "y1": 3, "layer": 1, "z1": 1, "x2": 0.25, "y2": 0.95})", {}},
        {false, 180, R"({"id": 40, "parameter": {"x1": 6, "y1": 6, "layer": 2}})",
         R"({"x1": 6, "y1": 6, "layer": 2, "z1": 2, "x2": 0.75, "y2": 0.5})",
         R"({"x1": 6, "y1": 5, "layer": 2, "z1": 2, "x2": 0.95, "y2": 0.75})", {}},
        // An isolator found on a purely digital layout is left alone.
        {true, 90, R"({"id": 40, "parameter": {"rotation": 180}})",
         R"({"x1": 3, "y1": 4, "layer": 1, "z1": 1, "x2": 0.75, "y2": 0.5})",
         R"({"x1": 3, "y1": 3, "layer": 1, "z1": 1, "x2": 0.25, "y2": 0.95})",
         {"delimMeV:41 is not MICRO_ELEMENT_SENSOR"}},
        {false, 90, R"({"id": 40, "parameter": {"rotation": 30}})",
         R"({"x1": 3, "y1": 4, "layer": 1, "z1": 1, "x2": 0.75, "y2": 0.5})",
         R"({"x1": 2, "y1": 4, "layer": 1, "z1": 1, "x2": 0.95, "y2": 0.75})",
         {"rotation:30  nicht in lutBumperRotToDelimiterMicroPos vorhanden!", "BegrenzerPosition nicht anpassbar",
          "rotation:30 oder SignalSystem:0 nicht in lutBumperRotToSignalMicroPosSepCoords vorhanden!",
          "SignalPosition nicht anpassbar"}},
        {false, 360, R"({"id": 40, "parameter": {"x1": 6, "y1": 6, "layer": 2}})",
         R"({"x1": 6, "y1": 6, "layer": 2, "z1": 2, "x2": 0.75, "y2": 0.5})",
         R"({"x1": 6, "y1": 6, "layer": 2, "z1": 2, "x2": 0.95, "y2": 0.75})",
         {"rotation:360 nicht in lutBumperRotToSignalCoordCorrrection vorhanden!",
          "Signal-Koordinatengitterpunkt nicht anpassbar"}},
    };
    for (const Case& c : cases) {
        LayoutSettings settings(c.pureDigital, SIGNAL_SYSTEM_GERMAN);
        WebRequestRig web;
        // The delimiter is an isolator in all cases. On the purely digital layout a sensor is
        // expected instead, which is what makes the third case log its line and leave the
        // delimiter in place.
        storeBumper(web, c.rotation, trackplan::MICRO_ELEMENT_ISOLATOR);
        std::string log = web.poll(c.frame);
        for (const char* line : c.logged) {
            EXPECT_TRUE(contains(log, line)) << c.frame << " " << line << "\n" << log;
        }
        EXPECT_EQ(values(web.rig.object(41, OBJECT_TYPE_TRACKPLANMICROELEMENT), PLACE), parsedJson(c.delimiter))
            << c.frame;
        EXPECT_EQ(values(web.rig.object(42, OBJECT_TYPE_TRACKPLANMICROELEMENT), PLACE), parsedJson(c.signal))
            << c.frame;
        // A set, since one object may be sent more than once in a poll. The count of 1 below thus
        // means that bumper 40 was deployed at least once, even where its micro elements could not
        // be placed.
        std::set<int> deployed;
        for (const Json::Value& message : web.sent()) {
            if (message["command"]["type"] == CMD_TYPE_SET) {
                deployed.insert(message["command"]["content"]["id"].asInt());
            }
        }
        EXPECT_EQ(deployed.count(40), 1u) << c.frame;
    }
}

} // namespace
