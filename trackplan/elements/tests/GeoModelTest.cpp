/*
 * Checks the line list of a geometry: how adding lines builds up the contact points, how crossing
 * picks a line, and how the list goes to JSON and back. Reading appends to what the model already
 * holds. Input from outside is judged line by line, so a malformed line is logged and dropped
 * while its neighbours are kept.
 */
#include <gtest/gtest.h>

#include <json/json.h>

#include "testsupport/CapturedOutput.h"
#include "trackplan/elements/GeoModel.h"

using namespace norvane::railroadcontrol::trackplan;
using norvane::statemachine::State;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;

namespace {

const TrackplanMicroPosition BOTTOM(0, -120, 0);
const TrackplanMicroPosition TOP(0, 120, 0);
const TrackplanMicroPosition TOP_LEFT(-120, 120, 0);
const TrackplanMicroPosition RIGHT(120, 0, 0);

// The default reader also accepts a bare text or number as root, which the cases without an array
// need. The result of parsing is not checked, so a mistyped text would show up as a failing
// expectation later.
Json::Value parse(const std::string& text)
{
    Json::Value value;
    Json::Reader().parse(text, value);
    return value;
}

} // namespace

// Points are shared between lines, lines are not merged. The repeated BOTTOM to TOP adds a fourth
// line but no point, and the line from RIGHT to RIGHT adds one point and is listed once for it.
TEST(GeoModelTest, ContactPointsAreUniqueAndKeptInOrderOfAddition)
{
    GeoModel model;
    model.addConnection(BOTTOM, TOP, 3);
    model.addConnection(BOTTOM, TOP_LEFT, 1);
    model.addConnection(BOTTOM, TOP, 4);
    model.addConnection(RIGHT, RIGHT, 0);

    const auto points = model.contactPoints();
    ASSERT_EQ(4u, points.size());
    EXPECT_EQ(BOTTOM, points[0]->position);
    EXPECT_EQ(TOP, points[1]->position);
    EXPECT_EQ(TOP_LEFT, points[2]->position);
    EXPECT_EQ(RIGHT, points[3]->position);

    EXPECT_EQ(4u, model.connectionLines().size());
    EXPECT_EQ(3u, model.connectionLines(points[0]).size());
    EXPECT_EQ(1u, model.connectionLines(points[3]).size());
    EXPECT_EQ(nullptr, model.getContactPoint(TrackplanMicroPosition(0, 120, 1))) << "z counts";
    // The states on the lines do not show up here.
    EXPECT_TRUE(model.states().empty());
}

// Lines work in both directions: state 3 leads from TOP back to BOTTOM. State -1 means any state;
// the first line touching the point is then taken and its state, here 3, is reported. With a
// definite state nothing is reported, and a state without a line at that point gives null, as does
// a null start.
TEST(GeoModelTest, CrossingTakesTheFirstLineOfTheStateOrOfAnyState)
{
    GeoModel model;
    model.addConnection(BOTTOM, TOP, 3);
    model.addConnection(BOTTOM, TOP_LEFT, 1);
    // Objects of the test, not of the model: crossing finds the point by its position, not by its
    // address.
    ContactPoint bottom(BOTTOM), top(TOP), right(RIGHT);

    struct Case {
        const ContactPoint* in;
        int state;
        const TrackplanMicroPosition* out;
        int reported;
    };
    const Case cases[] = {
        {&bottom, 1, &TOP_LEFT, -7}, {&bottom, 3, &TOP, -7},   {&top, 3, &BOTTOM, -7},
        {&top, 1, nullptr, -7},      {&bottom, -1, &TOP, 3},   {&top, -1, &BOTTOM, 3},
        {&right, -1, nullptr, -7},   {nullptr, -1, nullptr, -7},
    };
    for (const Case& c : cases) {
        int reported = -7;
        ContactPoint* out = model.cross(c.in, State(c.state), &reported);
        if (c.out == nullptr) {
            EXPECT_EQ(nullptr, out) << c.state;
        } else {
            ASSERT_NE(nullptr, out) << c.state;
            EXPECT_EQ(*c.out, out->position) << c.state;
        }
        EXPECT_EQ(c.reported, reported) << c.state;
    }
}

TEST(GeoModelTest, JsonFormWritesEveryLineAndReadsItBack)
{
    GeoModel straight;
    straight.addConnection(BOTTOM, TOP, 0);
    Json::Value written;
    straight.jsonize(written);
    EXPECT_EQ(parse(R"([{"p1":{"x":0,"y":-120,"z":0},"p2":{"x":0,"y":120,"z":0},"state":0}])"), written);

    GeoModel turnout;
    turnout.addConnection(BOTTOM, TOP, 3);
    turnout.addConnection(BOTTOM, TOP_LEFT, 1);
    Json::Value json;
    turnout.jsonize(json);
    GeoModel copy;
    copy.dejsonize(json);
    Json::Value again;
    copy.jsonize(again);
    EXPECT_EQ(json, again);

    // The second reading adds two lines to the two already there, while the three contact points
    // are found again instead of being added.
    copy.dejsonize(json);
    EXPECT_EQ(4u, copy.connectionLines().size()) << "reading twice doubles the lines";
    EXPECT_EQ(3u, copy.contactPoints().size());
}

TEST(GeoModelTest, MissingCoordinatesAndStateReadAsZero)
{
    GeoModel model;
    // The first point lacks z and the line lacks state. A missing value is a default, unlike one
    // of a wrong type, which costs the whole line.
    model.dejsonize(parse(R"([{"p1":{"x":0,"y":-120},"p2":{"x":120,"y":0,"z":0}}])"));
    const auto lines = model.connectionLines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(BOTTOM, lines[0]->start.position);
    EXPECT_EQ(RIGHT, lines[0]->end.position);
    EXPECT_EQ(0, lines[0]->state.asInt());
}

TEST(GeoModelTest, MalformedLinesFromOutsideAreSkippedWithALogLine)
{
    const char* const good = R"({"p1":{"x":0,"y":-120,"z":0},"p2":{"x":0,"y":120,"z":0},"state":3})";
    // In order: no object, a missing point, a point as an array, a coordinate as text, a
    // coordinate beyond the integer range, a state as text and a fractional state.
    const std::string bad[] = {
        R"(7)",
        R"({"p2":{"x":0,"y":120,"z":0},"state":3})",
        R"({"p1":[0,-120,0],"p2":{"x":0,"y":120,"z":0}})",
        R"({"p1":{"x":"0","y":-120},"p2":{"x":0,"y":120}})",
        R"({"p1":{"x":0,"y":-120},"p2":{"x":0,"y":1e30}})",
        R"({"p1":{"x":0,"y":-120},"p2":{"x":0,"y":120},"state":"3"})",
        R"({"p1":{"x":0,"y":-120},"p2":{"x":0,"y":120},"state":1.5})",
    };
    for (const std::string& entry : bad) {
        GeoModel model;
        // The good line comes second, so the log must name index 0 and the reader must carry on
        // after it.
        const std::string out =
            capturedOutput([&] { model.dejsonize(parse("[" + entry + "," + good + "]")); });
        EXPECT_TRUE(contains(out, "connection line 0 of the geometric model is malformed")) << entry << out;
        ASSERT_EQ(1u, model.connectionLines().size()) << entry;
        EXPECT_EQ(3, model.connectionLines()[0]->state.asInt());
    }

    // A root of another type is refused as a whole, with a log line instead of an exception.
    for (const char* root : {R"({"p1":{}})", "\"text\"", "12"}) {
        GeoModel model;
        const std::string out = capturedOutput([&] { model.dejsonize(parse(root)); });
        EXPECT_TRUE(contains(out, "no array")) << root;
        EXPECT_TRUE(model.connectionLines().empty());
    }
}
