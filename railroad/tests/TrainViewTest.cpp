/*
 * Checks what a train view derives from its values: member text, creating call, PWM step,
 * direction bit, speed ramp and whether a speed command is due. A value has a current state, may
 * carry a pending request, and may be marked undeployed, meaning it still has to be sent. The
 * tests set values, settle them where a clean start is needed, change some and read the result
 * back. Most expectations stand in tables, so a changed rule shows up as single failing rows.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <list>
#include <string>
#include <utility>
#include <vector>

#include "railroad/railroadobjects/views/TrainView.h"
#include "testsupport/CapturedOutput.h"

using namespace norvane;
using namespace norvane::railroadcontrol;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;

namespace {

// The ramp and the re-sending mark are the view's own steps; the tests call them.
class OpenTrainView : public TrainView {
public:
    using TrainView::setParametersPropValueUndeployed__;
    using TrainView::setParamsForDirPwmChange__;

    // Every value current and deployed, as after a turn of the plan manager.
    void settle()
    {
        // Accepting comes first: it makes pending requests current, and deploying then clears the
        // undeployed marks, including those the acceptance may have set.
        acceptChange();
        deployChange();
    }
};

// Reads a value as a double, so that one table can mix whole numbers, flags and fractions. `name`
// must be a parameter of the view, because the returned pointer is used unchecked.
double number(TrainView& view, const char* name)
{
    return view.getValueP(name)->asDouble();
}

} // namespace

TEST(TrainViewTest, NewTrainHoldsItsDefaults)
{
    TrainView view;
    // The expected numbers are whole or 0.5, which a double holds exactly, so EXPECT_EQ needs no
    // tolerance.
    const std::vector<std::pair<const char*, double>> numbers = {
        {"type", 11},          {"active", 0},       {"subtype", 1},          {"speedIntMin", 70},
        {"speedIntMax", 800},  {"speedIntStart", 15}, {"useKickStart", 1},   {"speedMax", 120},
        {"speedLimit", 120},   {"maxAcceleration", 20}, {"maxDeceleration", 20}, {"signalSpeedLimit", -1},
        {"digitalSlot", -1},   {"x2", 0.5},         {"y2", 0.5},             {"distTPosToNextDelim", -1},
        {"speed", 0},          {"direction", 0},    {"functions", 0},
    };
    for (const auto& expected : numbers) {
        EXPECT_EQ(number(view, expected.first), expected.second) << expected.first;
    }
    EXPECT_STREQ(view.name(), "Neuer Zug");
    EXPECT_STREQ(view.getValueP("trainMembers")->asChar(), "");
    EXPECT_TRUE(view.getTrainMembers().empty());
    // The count also covers parameters that the table leaves out; adding or removing one means
    // changing it here.
    EXPECT_EQ(view.countPar(), 52u);
    EXPECT_FALSE(view.hasViewObjectModel());
}

TEST(TrainViewTest, MembersTravelAsSpaceSeparatedIds)
{
    TrainView view;
    std::string log = capturedOutput([&] { view.setTrainMembers({3, 12, 7}); });
    EXPECT_STREQ(view.getValueP("trainMembers")->asChar(), "3 12 7");
    EXPECT_TRUE(contains(log, "Anzahl: 3, Member: '3 12 7'")) << log;
    EXPECT_EQ(view.numMembers(), 3);
    log = capturedOutput([&] { view.setTrainMembers({}); });
    EXPECT_STREQ(view.getValueP("trainMembers")->asChar(), "");
    EXPECT_TRUE(contains(log, "Anzahl: 0, Member: ''")) << log;

    // Each single space separates, and a piece is read as its leading integer: "8y" gives 8, while
    // "x9" and an empty piece give 0. So the double space in "3  7" yields 3, 0, 7 and the leading
    // space in " 4" yields 0, 4, but an entirely empty text yields no members.
    const std::vector<std::pair<const char*, std::list<int>>> texts = {
        {"3  7", {3, 0, 7}}, {"", {}}, {"5", {5}}, {" 4", {0, 4}}, {"-2 x9 8y", {-2, 0, 8}},
    };
    for (const auto& text : texts) {
        view.setPar("trainMembers", text.first);
        EXPECT_EQ(view.getTrainMembers(), text.second) << '"' << text.first << '"';
    }
}

TEST(TrainViewTest, CreatingCallBindsItsValues)
{
    TrainView view;
    // The quotes and the bracket must arrive unchanged in values(), since the statement text holds
    // nothing but placeholders.
    view.setPar("name", "Zug 'A'\"); DROP TABLE trains; --");
    view.setPar("subtype", 22);
    view.setPar("maxAcceleration", 2.5);
    view.setPar("maxDeceleration", 7.9);
    view.setTrainMembers({4, 9});
    NewObjectStatement statement = view.buildNewObjectStatement();
    EXPECT_STREQ(statement.procedureName(), "newTrain");
    EXPECT_EQ(statement.text(), "newTrain(?,?,?,?,?,?)");
    // Five values face six placeholders, so one placeholder has no entry here. Fractions are cut,
    // not rounded: 2.5 becomes "2" and 7.9 becomes "7".
    EXPECT_EQ(statement.values(),
              (std::vector<std::string>{"Zug 'A'\"); DROP TABLE trains; --", "22", "2", "7", "4 9"}));
}

TEST(TrainViewTest, PwmFollowsTheSpeedWithinTheRange)
{
    struct Case {
        int minPWM, maxPWM;
        double speed, maxSpeed;
        int pwm;
    };
    // Below 1 km/h the result is 0. From there it is minPWM + (maxPWM - minPWM) * speed / maxSpeed
    // without its fraction: 70 + 730 / 120 = 76.08 gives 76, and 60 of 120 gives 70 + 365 = 435. A
    // speed above the top speed is held at maxPWM.
    const Case cases[] = {
        {70, 800, 0.5, 120, 0},  {70, 800, 1, 120, 76},    {70, 800, 60, 120, 435}, {70, 800, 120, 120, 800},
        {70, 800, 150, 120, 800}, {0, 1000, 1, 120, 8},    {70, 800, -5, 120, 0},
        // No top speed: the lowest step drives instead of a division by zero.
        {70, 800, 30, 0, 70},    {70, 800, 30, -10, 70},   {70, 800, 0.5, 0, 0},
        // Stored values anywhere in the int range: no overflow.
        {INT_MIN, INT_MAX, 60, 120, -1}, {70, INT_MIN, 60, 120, INT_MIN}, {70, 800, 1e308, 120, 800},
    };
    // The order of the checks shows in 0.5 of 0, which gives 0 and not the lowest step 70. Over
    // the full int range the exact middle is -0.5 and the result -1, so it goes down, not towards
    // zero. A maxPWM below minPWM wins outright.
    for (const Case& c : cases) {
        EXPECT_EQ(TrainView::calculatePWM(c.minPWM, c.maxPWM, c.speed, c.maxSpeed), c.pwm)
            << c.minPWM << ".." << c.maxPWM << " at " << c.speed << " of " << c.maxSpeed;
    }

    // The default range 70 to 800 and the default top speed 120 lead to the same 435 as in the
    // table.
    TrainView view;
    view.setPar("speed", 60.0);
    EXPECT_EQ(view.getSpeedPWM(), 435);
}

TEST(TrainViewTest, DirectionBitDependsOnTheDecoder)
{
    struct Case {
        int decoder, direction, bit;
    };
    // Decoders 1 and 3 give 1 for direction 1 only, decoder 2 gives 1 whatever the direction.
    // Decoders 0 and 7 give 1 for direction -1, whereas decoder 6 gives 0 both ways.
    const Case cases[] = {
        {1, 1, 1}, {1, -1, 0}, {1, 0, 0}, {3, 1, 1}, {3, 0, 0}, {2, 1, 1}, {2, -1, 1}, {2, 0, 1},
        {6, 1, 0}, {6, -1, 0}, {7, -1, 1}, {7, 1, 0}, {0, -1, 1}, {8, 0, 0},
    };
    TrainView view;
    for (const Case& c : cases) {
        view.setPar("decoderType", c.decoder);
        view.setPar("direction", c.direction);
        EXPECT_EQ(view.getDirForBrick(), c.bit) << "decoder " << c.decoder << ", direction " << c.direction;
        EXPECT_EQ(view.isDigital(), c.decoder >= 1 && c.decoder <= 3) << c.decoder;
    }
}

TEST(TrainViewTest, RampRunsFromSpeedToTheLimitedTarget)
{
    struct Case {
        const char* what;
        double speed, target, limit, acceleration, deceleration;
        double end;
        int duration;
    };
    // The ramp ends at the target capped by the speed limit, and its duration is the speed
    // difference over the rate, in milliseconds: 0 to 40 at 20 takes 2 s, so 2000. Going down uses
    // the size of the deceleration: (50 - 10) / 8 = 5 s. A rate of 0 means no ramp, so the
    // duration is 0 and the end is still 60.
    const Case cases[] = {
        {"up under a limit", 0, 60, 40, 20, 20, 40, 2000},
        {"down without a model", 60, 0, 120, 20, 20, 0, 3000},
        {"target reached", 30, 30, 120, 20, 20, 30, 0},
        {"no acceleration", 0, 60, 120, 0, 20, 60, 0},
        {"negative deceleration counts by its size", 50, 10, 120, 20, -8, 10, 5000},
    };
    for (const Case& c : cases) {
        OpenTrainView view;
        view.setPar("speed", c.speed);
        view.setPar("speedLimit", c.limit);
        view.setPar("maxAcceleration", c.acceleration);
        view.setPar("maxDeceleration", c.deceleration);
        view.settle();
        view.getValueP("speedTarget")->request(c.target);
        // The second turn has the same inputs, and deployChange() has cleared the marks in
        // between. It therefore proves that the marks return even when the computed values are
        // equal.
        for (int turn = 0; turn < 2; ++turn) {
            view.setParamsForDirPwmChange__();
            EXPECT_EQ(number(view, "startSpeed"), c.speed) << c.what;
            EXPECT_EQ(number(view, "endSpeed"), c.end) << c.what;
            EXPECT_EQ(view.getValueP("driveDuration")->asInt(), c.duration) << c.what;
            // Marked for re-sending every time, changed or not.
            for (const char* name : {"startSpeed", "endSpeed", "driveDuration"}) {
                EXPECT_TRUE(view.getValueP(name)->undeployed()) << c.what << ": " << name;
                EXPECT_FALSE(view.getValueP(name)->requested()) << c.what << ": " << name;
            }
            view.deployChange();
        }
    }
}

TEST(TrainViewTest, MarkingForResendingKeepsTheValue)
{
    OpenTrainView view;
    view.setPar("name", "Ost");
    view.setPar("direction", -1);
    // INT_MIN has no smaller neighbour and no positive counterpart, so it would expose a marking
    // that alters the value for a moment.
    view.setPar("functions", INT_MIN);
    view.settle();
    view.getValueP("speedIntMax")->request(900);
    std::string log = capturedOutput([&] {
        // The unknown name stands second on purpose: it is reported, and the names after it must
        // still be marked.
        view.setParametersPropValueUndeployed__({"speedMax", "nosuch", "name", "direction", "useKickStart",
                                                  "speedIntMax", "functions"});
    });
    EXPECT_TRUE(contains(log, "Parameter mit Name \"nosuch\" nicht vorhanden")) << log;
    EXPECT_EQ(number(view, "speedMax"), 120.0);
    EXPECT_STREQ(view.name(), "Ost");
    EXPECT_EQ(number(view, "direction"), -1);
    EXPECT_EQ(view.getValueP("functions")->asInt(), INT_MIN);
    EXPECT_TRUE(view.getValueP("useKickStart")->asBool());
    // A pending request is accepted first.
    EXPECT_EQ(number(view, "speedIntMax"), 900);
    for (const char* name : {"speedMax", "name", "direction", "useKickStart", "speedIntMax", "functions"}) {
        EXPECT_TRUE(view.getValueP(name)->undeployed()) << name;
        EXPECT_FALSE(view.getValueP(name)->requested()) << name;
    }
    Json::Value form;
    view.ruvoize(form, RUVOIZE_UPDATE);
    // The value is still 120, yet the update form carries it, which is what the marking is for.
    EXPECT_EQ(form["parameter"]["speedMax"]["value"], Json::Value(120.0));

    // An undeployed value is left as it is.
    view.setPar("speedMax", 90.0);
    view.setParametersPropValueUndeployed__({"speedMax"});
    EXPECT_EQ(number(view, "speedMax"), 90.0);
    EXPECT_TRUE(view.getValueP("speedMax")->undeployed());
}

TEST(TrainViewTest, SpeedCommandIsDueWhenTheDriveValuesChanged)
{
    // Digital trains count requests, the others undeployed values.
    struct Case {
        const char* what;
        int decoder;
        double speed;
        std::vector<std::pair<const char*, double>> changes;
        bool due;
    };
    // In motion, a changed ramp value or top speed makes a command due, but a start step changed
    // along with the ramp holds it back unless speedIntMin changed too. Below 1 km/h the train
    // counts as standing and the ramp's end decides: 30 is due, 0 is not. A start step alone is
    // due only for a standing train that is not digital.
    const Case cases[] = {
        {"digital moving, new ramp start", 1, 50, {{"startSpeed", 20}}, true},
        {"digital moving, nothing new", 3, 50, {}, false},
        {"digital moving, new top speed", 2, 50, {{"speedMax", 100}}, true},
        {"digital moving, start step alone", 1, 50, {{"speedIntStart", 30}}, false},
        {"analogue moving, ramp with start step", 7, 50, {{"driveDuration", 900}, {"speedIntStart", 30}}, false},
        {"analogue moving, ramp, start step and range", 7, 50,
         {{"driveDuration", 900}, {"speedIntStart", 30}, {"speedIntMin", 60}}, true},
        {"analogue moving, ramp", 6, 50, {{"driveDuration", 900}}, true},
        {"standing, ramp ends at 0", 7, 0, {{"endSpeed", 0.0}, {"driveDuration", 900}}, false},
        {"standing, ramp ends at 30", 7, 0, {{"endSpeed", 30}}, true},
        {"standing below 1 km/h", 7, 0.6, {{"endSpeed", 30}}, true},
        {"standing analogue, start step", 0, 0, {{"speedIntStart", 30}}, true},
        {"standing digital, start step", 1, 0, {{"speedIntStart", 30}}, false},
        {"standing digital, ramp ends at 30", 1, 0, {{"endSpeed", 30}}, true},
    };
    for (const Case& c : cases) {
        OpenTrainView view;
        view.setPar("decoderType", c.decoder);
        view.setPar("speed", c.speed);
        // With 5 as the settled end speed, both 0 and 30 in the table are real changes.
        view.setPar("endSpeed", 5.0);
        view.settle();
        for (const auto& change : c.changes) {
            parameter::IProp* value = view.getValueP(change.first);
            bool digital = c.decoder >= 1 && c.decoder <= 3;
            // The table keeps each change as a double, so integer values are cast back before they
            // are passed on.
            if (value->propType() == parameter::NORVANE_PROP_TYPE_INTEGER) {
                digital ? value->request(static_cast<int>(change.second)) : value->set(static_cast<int>(change.second));
            } else {
                digital ? value->request(change.second) : value->set(change.second);
            }
        }
        EXPECT_EQ(view.hasToSendChangeSpeedCommand(), c.due) << c.what;

        // Asking does not use up the changes: the same view is queried three times and must answer
        // alike. 17 is the length of the text without its terminator.
        char buffer[64] = "";
        EXPECT_EQ(view.buildBrickCommand(buffer), c.due ? 17 : 0) << c.what;
        EXPECT_STREQ(buffer, c.due ? "Send new command!" : "") << c.what;
        // A short buffer gets as much as fits, terminated.
        char shortBuffer[6] = "";
        // Six bytes hold five characters and the terminator; the result counts what was written,
        // not the length of the whole text.
        EXPECT_EQ(view.buildBrickCommand(shortBuffer, sizeof(shortBuffer)), c.due ? 5 : 0) << c.what;
    }
}

TEST(TrainViewTest, ViewDeletesItsModelOnce)
{
    // The sanitizer reports a model that is leaked or deleted twice.
    TrainView* view = new TrainView();
    // A second creation is refused with -1 and must leave a model in place, which goes away
    // together with the view.
    ASSERT_EQ(view->createViewObjectModel(), 0);
    EXPECT_EQ(view->createViewObjectModel(), -1);
    ASSERT_NE(view->viewObjectModel(), nullptr);
    delete view;
}
