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

    // "to type subject" per message, one line each.
    static std::string summary(const std::vector<Json::Value>& messages)
    {
        std::string text;
        for (const Json::Value& message : messages) {
            text += std::to_string(message["to"].asInt()) + " " + std::to_string(message["command"]["type"].asInt()) +
                    " " + std::to_string(message["command"]["subject"].asInt()) + "\n";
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
