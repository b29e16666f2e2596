// Measured block lengths in the plan manager: applied to the trackplan,
// refused and removed with their notices, and the requests of the trackplan
// going out to the database and back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "railroad/railroadobjects/views/BlockView.h"
#include "railroad/railroadobjects/views/MeasureView.h"
#include "railroad/tests/TrackplanManagerFixture.h"
#include "trackplan/abstractelements/LineDistanceProperties.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testmanagers;
using norvane::physics::LENGTH_UNIT_MILLIMETER;
using trackplan::testsupport::ReferenceLayout;

namespace {

// The oval's elements have the ids 1 to 8, its two isolators 9 and 10: two
// blocks between the same two delimiters.
const int ISOLATOR_A = 9;
const int ISOLATOR_B = 10;

class TrackplanManagerMeasurementsTest : public TrackplanManagerTest {
protected:
    Json::Value measureForm(int id, int start, int end, double manLength)
    {
        MeasureView measure;
        measure.setParValue("id", id);
        measure.setParValue("startElem", start);
        measure.setParValue("endElem", end);
        measure.getValueP("manLength")->set(manLength);
        Json::Value form;
        measure.ruvoize(form, RUVOIZE_FULL);
        return form;
    }

    void measureStored(int id, int start, int end, double manLength)
    {
        deliverForm(MANAGER_TYPE_DATABASE, CMD_TYPE_SET, OBJECT_TYPE_MEASURE, CONTAINER_TYPE_SINGLE,
                    measureForm(id, start, end, manLength));
    }

    // The manual length in millimetres of the record between the two micro
    // elements in any block; -1 when no block holds one.
    double recordedLength(int start, int end)
    {
        std::unique_ptr<TRuvoObjectContainer<ITrackplanObject*>> blocks(
            manager.objectstorage.objects->get(OBJECT_TYPE_BLOCK, CONTAINER_TYPE_ALL));
        for (ITrackplanObject* object : blocks->elements) {
            BlockView* block = dynamic_cast<BlockView*>(object);
            const trackplan::LineDistanceProperties* record =
                block != nullptr && block->viewObjectModel() != nullptr ? block->viewObjectModel()->getLDPs(start, end)
                                                                        : nullptr;
            if (record != nullptr) {
                return record->manualLength.get(LENGTH_UNIT_MILLIMETER);
            }
        }
        return -1;
    }

    // "to type subject" per message about measurements, one line each; a
    // measurement's notice adds its id. The requests at start are left out.
    static std::string aboutMeasures(const std::vector<Json::Value>& messages)
    {
        std::string text;
        for (const Json::Value& message : messages) {
            const Json::Value& command = message["command"];
            const int notice = command["type"].asInt() == CMD_TYPE_NOTIFICATION ? command["content"]["type"].asInt() : 0;
            const bool measure = command["subject"].asInt() == OBJECT_TYPE_MEASURE && command["type"].asInt() != CMD_TYPE_GET;
            if (!measure && (notice < 11000050 || notice > 11000061)) {
                continue;
            }
            text += std::to_string(message["to"].asInt()) + " " + std::to_string(command["type"].asInt()) + " " +
                    std::to_string(command["subject"].asInt()) + (notice != 0 ? " " + std::to_string(notice) : "") +
                    "\n";
        }
        return text;
    }

    std::unique_ptr<ReferenceLayout> oval = ReferenceLayout::oval();
};

} // namespace

TEST_F(TrackplanManagerMeasurementsTest, AStoredMeasurementIsAppliedWithItsLengthTakenAsPositive)
{
    upToTheBuild();
    cataloguesDelivered();
    trackElementCatalogueDelivered();
    layoutDelivered(*oval);
    // Stored before the build: applied at INIT_MEASURE.
    measureStored(70, ISOLATOR_A, ISOLATOR_B, -500);
    turns(204);
    ASSERT_EQ(manager.state(), TrackplanManager::TRACKPLAN_MANAGER_STATE_RUN);
    EXPECT_DOUBLE_EQ(recordedLength(ISOLATOR_A, ISOLATOR_B), 500);
    EXPECT_TRUE(manager.trackplan_.hasAnyBlockLineDistPropsStored());
}

// From an isolator to itself: no block has such a pair of delimiters.
TEST_F(TrackplanManagerMeasurementsTest, AnEditedLengthIsAppliedAndStored)
{
    upToTheBuild();
    cataloguesDelivered();
    trackElementCatalogueDelivered();
    layoutDelivered(*oval);
    measureStored(70, ISOLATOR_A, ISOLATOR_B, 500);
    turns(204);
    loopedBack();
    // The browser's edit, as the web manager passes it on.
    deliver(MANAGER_TYPE_WEB, CMD_TYPE_SET, OBJECT_TYPE_MEASURE, CONTAINER_TYPE_SINGLE,
            R"({"id": 70, "type": 12, "parameter": {"manLength": {"value": 700}}})");
    EXPECT_DOUBLE_EQ(recordedLength(ISOLATOR_A, ISOLATOR_B), 700);
    std::vector<Json::Value> messages = loopedBack();
    ASSERT_EQ(aboutMeasures(messages), "6 2 12\n0 2 12\n");
    EXPECT_DOUBLE_EQ(messages[0]["command"]["content"]["parameter"]["manLength"]["value"].asDouble(), 700);
}

TEST_F(TrackplanManagerMeasurementsTest, AMeasurementRefusedAtTheStartIsRemovedSilently)
{
    upToTheBuild();
    cataloguesDelivered();
    trackElementCatalogueDelivered();
    layoutDelivered(*oval);
    measureStored(70, ISOLATOR_A, ISOLATOR_A, 300);
    turns(204);
    ASSERT_EQ(manager.state(), TrackplanManager::TRACKPLAN_MANAGER_STATE_RUN);
    // To itself, then on to every other manager that may hold it.
    EXPECT_EQ(aboutMeasures(loopedBack()), "8 4 12\n1 4 12\n0 4 12\n4 4 12\n6 4 12\n");
    EXPECT_EQ(stored(70, OBJECT_TYPE_MEASURE), nullptr);
}

TEST_F(TrackplanManagerMeasurementsTest, AMeasurementRefusedInRunIsShownAsInfoAndRemoved)
{
    runningWith(*oval);
    loopedBack();
    measureStored(70, ISOLATOR_A, ISOLATOR_A, 300);
    EXPECT_EQ(aboutMeasures(loopedBack()), "0 7 0 11000057\n8 4 12\n1 4 12\n0 4 12\n4 4 12\n6 4 12\n");
    EXPECT_EQ(stored(70, OBJECT_TYPE_MEASURE), nullptr);
}

TEST_F(TrackplanManagerMeasurementsTest, ABumperMeasurementMakesWayForMeasurementsOfItsDelimiters)
{
    // The bumper is element 1; the isolators are 10 and 11.
    std::unique_ptr<ReferenceLayout> line = ReferenceLayout::lineWithReversingLoop();
    runningWith(*line);
    deliver(MANAGER_TYPE_WEB, CMD_TYPE_SET, OBJECT_TYPE_TRACKPLANELEMENT, CONTAINER_TYPE_SINGLE,
            R"({"id": 1, "type": 5, "parameter": {"connSigME": {"value": 11}, "connDelimME": {"value": 10}}})");
    loopedBack();
    measureStored(70, 10, 1, 640);
    std::vector<Json::Value> messages = loopedBack();
    // Two new measurements and the removal go to the plan manager itself;
    // the new ones on to the database, the removal to every other holder.
    EXPECT_EQ(aboutMeasures(messages), "8 3 12\n8 3 12\n8 4 12\n6 3 12\n6 3 12\n1 4 12\n0 4 12\n4 4 12\n6 4 12\n");
    std::string requested;
    for (const Json::Value& message : messages) {
        const Json::Value& content = message["command"]["content"];
        if (message["to"].asInt() == MANAGER_TYPE_DATABASE && message["command"]["type"].asInt() == CMD_TYPE_NEW) {
            requested += std::to_string(content["parameter"]["startElem"]["value"].asInt()) + "-" +
                         std::to_string(content["parameter"]["endElem"]["value"].asInt()) + " " +
                         std::to_string(content["parameter"]["manLength"]["value"].asInt()) + "\n";
        }
    }
    EXPECT_EQ(requested, "10-11 640\n10-10 640\n");
    EXPECT_EQ(stored(70, OBJECT_TYPE_MEASURE), nullptr);
}

TEST_F(TrackplanManagerMeasurementsTest, WhileThePlanIsInvalidAnUpdateIsAppliedAndANewOneWaitsForTheNextAnalysis)
{
    // No elements: the plan is invalid.
    upToTheBuild();
    cataloguesDelivered();
    trackElementCatalogueDelivered();
    turns(204);
    ASSERT_EQ(manager.state(), TrackplanManager::TRACKPLAN_MANAGER_STATE_RUN);
    loopedBack();
    measureStored(70, ISOLATOR_A, ISOLATOR_B, 800);
    measureStored(71, ISOLATOR_A, ISOLATOR_A, 900);
    EXPECT_EQ(aboutMeasures(loopedBack()), "");

    // Applied: its ends are not there, so it goes.
    deliverForm(MANAGER_TYPE_WEB, CMD_TYPE_SET, OBJECT_TYPE_MEASURE, CONTAINER_TYPE_SINGLE,
                measureForm(71, ISOLATOR_A, ISOLATOR_A, 950));
    EXPECT_EQ(aboutMeasures(loopedBack()), "0 7 2 11000050\n8 4 12\n1 4 12\n0 4 12\n4 4 12\n6 4 12\n");

    layoutDelivered(*oval);
    deliver(MANAGER_TYPE_WEB, CMD_TYPE_ACTION, 0, CONTAINER_TYPE_NDEF,
            R"({"actionID": )" + std::to_string(INTERNAL_NOTIFICATION_ACTION_TRACKPLAN_CHANGED) + "}");
    turns(204);
    ASSERT_EQ(manager.state(), TrackplanManager::TRACKPLAN_MANAGER_STATE_RUN);
    EXPECT_DOUBLE_EQ(recordedLength(ISOLATOR_A, ISOLATOR_B), 800);
}

TEST_F(TrackplanManagerMeasurementsTest, MovingATrackElementRemovesTheLengthsMeasuredAcrossIt)
{
    upToTheBuild();
    cataloguesDelivered();
    trackElementCatalogueDelivered();
    layoutDelivered(*oval);
    measureStored(70, ISOLATOR_A, ISOLATOR_B, 500);
    turns(204);
    loopedBack();
    ASSERT_DOUBLE_EQ(recordedLength(ISOLATOR_A, ISOLATOR_B), 500);

    deliver(MANAGER_TYPE_WEB, CMD_TYPE_SET, OBJECT_TYPE_TRACKPLANELEMENT, CONTAINER_TYPE_SINGLE,
            R"({"id": 2, "type": 5, "parameter": {"y1": {"value": 7}}})");
    EXPECT_EQ(aboutMeasures(loopedBack()), "8 4 12\n1 4 12\n0 4 12\n4 4 12\n6 4 12\n");
    EXPECT_EQ(recordedLength(ISOLATOR_A, ISOLATOR_B), -1);
    EXPECT_EQ(stored(70, OBJECT_TYPE_MEASURE), nullptr);
}

// The block must not keep the record of a measurement that is gone: a later
// removal of the block's lengths would name the freed measurement.
TEST_F(TrackplanManagerMeasurementsTest, ARemovedMeasurementLeavesNoRecordInItsBlock)
{
    upToTheBuild();
    cataloguesDelivered();
    trackElementCatalogueDelivered();
    layoutDelivered(*oval);
    measureStored(70, ISOLATOR_A, ISOLATOR_B, 500);
    turns(204);
    loopedBack();
    deliver(MANAGER_TYPE_WEB, CMD_TYPE_REMOVE, OBJECT_TYPE_MEASURE, CONTAINER_TYPE_SINGLE, R"({"id": 70})");
    EXPECT_EQ(aboutMeasures(loopedBack()), "1 4 12\n4 4 12\n6 4 12\n");
    EXPECT_EQ(recordedLength(ISOLATOR_A, ISOLATOR_B), -1);
    EXPECT_FALSE(manager.trackplan_.hasAnyBlockLineDistPropsStored());

    deliver(MANAGER_TYPE_WEB, CMD_TYPE_SET, OBJECT_TYPE_TRACKPLANELEMENT, CONTAINER_TYPE_SINGLE,
            R"({"id": 2, "type": 5, "parameter": {"y1": {"value": 7}}})");
    EXPECT_EQ(aboutMeasures(loopedBack()), "");
}

// Removed while it waits for the build: the build must not apply it.
TEST_F(TrackplanManagerMeasurementsTest, AMeasurementRemovedBeforeTheBuildIsNotApplied)
{
    upToTheBuild();
    cataloguesDelivered();
    trackElementCatalogueDelivered();
    layoutDelivered(*oval);
    measureStored(70, ISOLATOR_A, ISOLATOR_B, 500);
    deliver(MANAGER_TYPE_WEB, CMD_TYPE_REMOVE, OBJECT_TYPE_MEASURE, CONTAINER_TYPE_SINGLE, R"({"id": 70})");
    turns(204);
    ASSERT_EQ(manager.state(), TrackplanManager::TRACKPLAN_MANAGER_STATE_RUN);
    EXPECT_EQ(aboutMeasures(loopedBack()), "1 4 12\n4 4 12\n6 4 12\n");
    EXPECT_EQ(recordedLength(ISOLATOR_A, ISOLATOR_B), -1);
}

TEST_F(TrackplanManagerMeasurementsTest, TheTrackplansCallsBecomeCommandsAndNotifications)
{
    runningWith(*oval);
    loopedBack();
    trackplan::LineDistanceProperties learnt;
    learnt.startID = ISOLATOR_A;
    learnt.endID = ISOLATOR_B;
    learnt.estimatedLength = norvane::physics::Length(1234, LENGTH_UNIT_MILLIMETER);
    EXPECT_EQ(manager.requestNewMeasure(learnt), 0);
    std::vector<Json::Value> messages = loopedBack();
    ASSERT_EQ(aboutMeasures(messages), "8 3 12\n6 3 12\n");
    const Json::Value& stored = messages[1]["command"]["content"]["parameter"];
    EXPECT_EQ(stored["startElem"]["value"].asInt(), ISOLATOR_A);
    EXPECT_EQ(stored["endElem"]["value"].asInt(), ISOLATOR_B);
    EXPECT_DOUBLE_EQ(stored["estLength"]["value"].asDouble(), 1234);

    // A measurement the store does not hold is not asked to go.
    MeasureView unknown;
    unknown.setParValue("id", 99);
    EXPECT_EQ(manager.removeMeasure(&unknown), -1);
    EXPECT_EQ(aboutMeasures(loopedBack()), "");

    const std::string language = norvane::Settings::getInstance()->getLanguage();
    norvane::Settings::getInstance()->setLanguage("de");
    manager.reportTrackerError("Zug 7");
    norvane::Settings::getInstance()->setLanguage(language);
    std::vector<Json::Value> notice = peers.received();
    ASSERT_EQ(notice.size(), 1u);
    EXPECT_EQ(notice[0]["to"].asInt(), MANAGER_TYPE_WEB);
    EXPECT_EQ(notice[0]["command"]["subject"].asInt(), WEB_NOTIFICATION_TYPE_ERROR);
    EXPECT_EQ(notice[0]["command"]["content"]["type"].asInt(), 11000016);
    EXPECT_EQ(notice[0]["command"]["content"]["value"].asString(), "Interner Fehler - Zug entfernt - Zug 7")
        << notice[0].toStyledString();
}

// A pair of delimiters keeps one measurement. A tracker's newer one, taken
// the other way round, adds its calculated length and its height to the
// stored manual length; a newer manual length replaces it. The row of the
// stored one is updated and the newer ones go.
TEST_F(TrackplanManagerMeasurementsTest, ANewerMeasurementOfAPairIsMergedIntoTheStoredOne)
{
    runningWith(*oval);
    measureStored(70, ISOLATOR_A, ISOLATOR_B, 500);
    loopedBack();
    Json::Value learnt = measureForm(71, ISOLATOR_B, ISOLATOR_A, 0);
    learnt["parameter"]["calcLength"]["value"] = 600.0;
    learnt["parameter"]["vHeight"]["value"] = 12.0;
    deliverForm(MANAGER_TYPE_DATABASE, CMD_TYPE_SET, OBJECT_TYPE_MEASURE, CONTAINER_TYPE_SINGLE, learnt);
    std::vector<Json::Value> messages = loopedBack();
    EXPECT_EQ(aboutMeasures(messages), "8 4 12\n6 2 12\n0 2 12\n1 4 12\n0 4 12\n4 4 12\n6 4 12\n");
    for (const Json::Value& message : messages) {
        const Json::Value& command = message["command"];
        if (command["type"] == CMD_TYPE_REMOVE) {
            EXPECT_EQ(command["content"]["id"], 71);
        } else if (command["type"] == CMD_TYPE_SET) {
            EXPECT_EQ(command["content"]["id"], 70);
        }
    }
    ITrackplanObject* stored70 = stored(70, OBJECT_TYPE_MEASURE);
    ASSERT_NE(stored70, nullptr);
    EXPECT_EQ(stored(71, OBJECT_TYPE_MEASURE), nullptr);
    EXPECT_DOUBLE_EQ(stored70->getPar("manLength")->getP("value")->asDouble(), 500);
    EXPECT_DOUBLE_EQ(stored70->getPar("calcLength")->getP("value")->asDouble(), 600);
    EXPECT_DOUBLE_EQ(stored70->getPar("vHeight")->getP("value")->asDouble(), -12);
    EXPECT_DOUBLE_EQ(recordedLength(ISOLATOR_A, ISOLATOR_B), 500);

    measureStored(72, ISOLATOR_A, ISOLATOR_B, 450);
    loopedBack();
    EXPECT_EQ(stored(72, OBJECT_TYPE_MEASURE), nullptr);
    EXPECT_DOUBLE_EQ(stored70->getPar("manLength")->getP("value")->asDouble(), 450);
    EXPECT_DOUBLE_EQ(recordedLength(ISOLATOR_A, ISOLATOR_B), 450);
}

// Two stored measurements of a pair, as an older database holds them, in
// whatever order they come: the newer one's length is the one applied.
TEST_F(TrackplanManagerMeasurementsTest, OfTwoStoredMeasurementsOfAPairTheNewerOneWins)
{
    upToTheBuild();
    cataloguesDelivered();
    trackElementCatalogueDelivered();
    layoutDelivered(*oval);
    measureStored(71, ISOLATOR_A, ISOLATOR_B, 900);
    measureStored(70, ISOLATOR_A, ISOLATOR_B, 500);
    turns(204);
    ASSERT_EQ(manager.state(), TrackplanManager::TRACKPLAN_MANAGER_STATE_RUN);
    loopedBack();
    EXPECT_EQ(stored(71, OBJECT_TYPE_MEASURE), nullptr);
    EXPECT_NE(stored(70, OBJECT_TYPE_MEASURE), nullptr);
    EXPECT_DOUBLE_EQ(recordedLength(ISOLATOR_A, ISOLATOR_B), 900);
}
