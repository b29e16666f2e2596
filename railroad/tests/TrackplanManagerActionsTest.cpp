// The plan manager's internal actions: element counts after an edit, a
// train stopped when its speed cannot change, the CV editor's train list.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "railroad/railroadobjects/views/TrainView.h"
#include "railroad/tests/TrackplanManagerFixture.h"
#include "testsupport/CapturedOutput.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testmanagers;
using norvane::physics::VELOCITY_UNIT_KILOMETER_PER_HOUR;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;
using trackplan::testsupport::ReferenceLayout;

namespace {

// Speaks to the manager as the web and database peers do, by delivering JSON messages, and reads
// its reactions from the messages it sent, its log and its stored objects.
class TrackplanManagerActionsTest : public TrackplanManagerTest {
protected:
    // The ids text is pasted in as raw JSON behind the action number, so it must bring its own
    // leading comma; an empty text gives a message without "ids" at all.
    void action(int id, const std::string& ids)
    {
        deliver(MANAGER_TYPE_WEB, CMD_TYPE_ACTION, 0, CONTAINER_TYPE_NDEF,
                R"({"actionID": )" + std::to_string(id) + ids + "}");
    }

    void trainStored(int id, int isSet, int decoderType)
    {
        deliver(MANAGER_TYPE_DATABASE, CMD_TYPE_SET, OBJECT_TYPE_TRAIN, CONTAINER_TYPE_SINGLE,
                R"({"id": )" + std::to_string(id) + R"(, "type": 11, "parameter": {"isSet": {"value": )" +
                    std::to_string(isSet) + R"(}, "decoderType": {"value": )" + std::to_string(decoderType) + "}}}");
    }

    // The ids of the trains the CV editor is offered; "-" when no answer came.
    std::string cvEditorList(const std::string& content)
    {
        // Reads away what was sent before, so that an answer to an earlier request is not taken
        // for the answer to this one.
        peers.received();
        deliver(MANAGER_TYPE_WEB, CMD_TYPE_ACTION_CMD_CONTENT, 0, CONTAINER_TYPE_NDEF, content);
        std::string listed = "-";
        for (const Json::Value& message : peers.received()) {
            const Json::Value& answer = message["command"]["content"];
            // The answer is told apart from other traffic by receiver, command type and action
            // number together.
            if (message["to"].asInt() == MANAGER_TYPE_WEB && message["command"]["type"].asInt() == CMD_TYPE_ACTION &&
                answer["actionID"].asInt() == INTERNAL_NOTIFICATION_ACTION_CVE_GENERATE_TRAIN_LIST) {
                // Turns the "-" into an empty text, so an answer without trains ("") differs from
                // no answer ("-"). If several answers came, the last one counts.
                listed.clear();
                for (const Json::Value& id : answer["ids"]) {
                    // A blank follows each id, so trains 31 and 34 read "31 34 ", with the blank
                    // at the end.
                    listed += std::to_string(id.asInt()) + " ";
                }
            }
        }
        return listed;
    }
};

} // namespace

// The action names no ids, yet element counts for blocks all over the plan are expected as new
// objects sent to the plan peer.
TEST_F(TrackplanManagerActionsTest, AnAddedMeasurementMarksManualLengthsAndCountsTheElementsOfEveryBlock)
{
    // Five isolators: five blocks, each counted between its two delimiters.
    std::unique_ptr<ReferenceLayout> ovals = ReferenceLayout::signalledOvals(1, 5);
    runningWith(*ovals);
    loopedBack();
    const std::string log =
        capturedOutput([&] { action(INTERNAL_NOTIFICATION_ACTION_MEASUREMENT_ADDED, R"(, "ids": [])"); });
    EXPECT_TRUE(contains(log, "Segment 1, ManualLength vorhanden: nein")) << log;
    // The expected delimiters come from the layout itself, so the test does not depend on how it
    // numbers its elements.
    std::set<int> isolators;
    for (trackplan::MicroElement* micro : ovals->microElements()) {
        if (micro->type() == trackplan::MICRO_ELEMENT_ISOLATOR) {
            isolators.insert(micro->getId());
        }
    }
    ASSERT_EQ(isolators.size(), 5u);
    std::set<int> countedBetweenIsolators;
    for (const Json::Value& message : peers.received()) {
        const Json::Value& parameter = message["command"]["content"]["parameter"];
        // Other messages carry no new counts and are passed over before their parameters are
        // looked at.
        if (message["to"].asInt() != MANAGER_TYPE_PLAN || message["command"]["type"].asInt() != CMD_TYPE_NEW) {
            continue;
        }
        // A missing "numElems" reads as 0 from the null JSON value, so it fails here just like a
        // count of zero.
        EXPECT_GT(parameter["numElems"]["value"].asDouble(), 0);
        const int start = parameter["startElem"]["value"].asInt();
        const int end = parameter["endElem"]["value"].asInt();
        // A count with just one isolator as its end is left out. Neighbouring blocks share an
        // isolator, and the set folds the repeats.
        if (isolators.count(start) != 0 && isolators.count(end) != 0) {
            countedBetweenIsolators.insert(start);
            countedBetweenIsolators.insert(end);
        }
    }
    EXPECT_EQ(countedBetweenIsolators, isolators);
}

TEST_F(TrackplanManagerActionsTest, ASpeedChangeThatIsNotPossibleStopsTheNamedTrainOnly)
{
    runningWith(*ReferenceLayout::oval());
    trainStored(31, 1, 3);
    // An absent list, an empty one and an unknown id leave the train at 20. In the last case the
    // unknown 999 must not keep train 31 from being stopped.
    struct Case {
        std::string ids;
        double speedAfter;
    } const cases[] = {
        {"", 20},
        {R"(, "ids": [])", 20},
        {R"(, "ids": [999])", 20},
        {R"(, "ids": [31, 999])", 0},
    };
    // The pointer is fetched once, so the messages in the loop have to change this same object.
    TrainView* train = dynamic_cast<TrainView*>(stored(31, OBJECT_TYPE_TRAIN));
    ASSERT_NE(train, nullptr);
    for (const Case& c : cases) {
        // Both speeds are set anew in each round, which keeps the cases independent of their
        // order.
        deliver(MANAGER_TYPE_WEB, CMD_TYPE_SET, OBJECT_TYPE_TRAIN, CONTAINER_TYPE_SINGLE,
                R"({"id": 31, "type": 11, "parameter": {"speedTarget": {"value": 20}, "speed": {"value": 20}}})");
        // Without this check, a SET that never reached the model would let the stopping case pass
        // for the wrong reason.
        ASSERT_DOUBLE_EQ(train->viewObjectModel()->speed().get(VELOCITY_UNIT_KILOMETER_PER_HOUR), 20);
        action(INTERNAL_NOTIFICATION_ACTION_SPEED_CHANGE_NOT_POSSIBLE, c.ids);
        // The view's parameters and the model's speeds are separate values; stopping must bring
        // both pairs to the same result.
        EXPECT_DOUBLE_EQ(train->getValueP("speed")->asDouble(), c.speedAfter) << c.ids;
        EXPECT_DOUBLE_EQ(train->getValueP("speedTarget")->asDouble(), c.speedAfter) << c.ids;
        EXPECT_DOUBLE_EQ(train->viewObjectModel()->speed().get(VELOCITY_UNIT_KILOMETER_PER_HOUR), c.speedAfter) << c.ids;
        EXPECT_DOUBLE_EQ(train->viewObjectModel()->getSpeedTarget().get(VELOCITY_UNIT_KILOMETER_PER_HOUR), c.speedAfter) << c.ids;
    }
}

TEST_F(TrackplanManagerActionsTest, TheCvEditorIsOfferedTheSetTrainsOfTheAskedProtocolAndAlwaysAnswered)
{
    runningWith(*ReferenceLayout::oval());
    trainStored(31, 1, 3);  // MM2
    trainStored(32, 1, 1);  // DCC
    trainStored(33, 0, 3);  // not set
    trainStored(34, 1, 3);
    trainStored(35, 1, 2);  // MM1
    const std::string list = std::to_string(INTERNAL_NOTIFICATION_ACTION_CVE_GENERATE_TRAIN_LIST);
    // The protocol asked for and the stored decoder type are numbered differently: protocol 1
    // finds decoder type 3 and protocol 0 finds type 1. A request without a protocol lists
    // nothing, so absence is not read as 0, and the text "1" is not read as the number. Train 33
    // has a matching decoder but is not set.
    struct Case {
        std::string content;
        std::string listed;
    } const cases[] = {
        {R"({"actionID": )" + list + R"(, "protocol": 1})", "31 34 "},
        {R"({"actionID": )" + list + R"(, "protocol": 0})", "32 "},
        {R"({"actionID": )" + list + "}", ""},
        {R"({"actionID": )" + list + R"(, "protocol": "1"})", ""},
        {R"({"actionID": )" + list + R"(, "protocol": 7})", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cvEditorList(c.content), c.listed) << c.content;
    }
}
