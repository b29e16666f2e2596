/*
 * Keeps a map from train id to Tracker and turns calls about a train, a step of the plan or a
 * block event into calls on the matching trackers. init has to come before addTrain, which builds
 * each Tracker with the plan and manager stored there. Nothing here is told when a train is
 * deleted; instead addTrain and task first sweep out the trackers whose train() has become null.
 */
#include "trackplan/traintracker/TrackerController.h"

#include <memory>
#include <string>

#include "trackplan/Trackplan.h"
#include "trackplan/TrackplanLog.h"
#include "trackplan/abstractelements/Block.h"
#include "trackplan/rolling/Train.h"
#include "trackplan/traintracker/Tracker.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

TrackerController::TrackerController() : tracker__(), plan__(nullptr), trackplanManager__(nullptr) {}

TrackerController::~TrackerController()
{
    for (auto& entry : tracker__) {
        delete entry.second;
    }
}

void TrackerController::init(Trackplan* plan, ITrackplanManager* trackplanManager)
{
    plan__ = plan;
    trackplanManager__ = trackplanManager;
    if (plan__ != nullptr) {
        plan__->addAnalysisUser(this);
    }
}

void TrackerController::addTrain(Train* train)
{
    if (train == nullptr) {
        TRACKPLAN_LOG_LINE("Nullpointer");
        return;
    }
    // Sweeping before the id check keeps a deleted train's leftover tracker from blocking a new
    // train with the same id.
    dropTrackersOfDeletedTrains__();
    const int key = train->getId();
    if (tracker__.count(key) != 0) {
        TRACKPLAN_LOG_LINE("Tracker existiert bereits");
        return;
    }
    try {
        Tracker* created = new Tracker(train, plan__, trackplanManager__);
        // Stored only once the constructor has returned, so a throw leaves no entry for this id.
        tracker__[key] = created;
    } catch (const std::string& text) {
        TRACKPLAN_LOG_LINE(text);
        throw;
    } catch (const char* text) {
        TRACKPLAN_LOG_LINE(text != nullptr ? text : "");
        throw;
    } catch (...) {
        // Whatever is neither a string nor a C string leaves as std::string, so callers have just
        // two types to catch.
        const std::string text = "unknown error";
        TRACKPLAN_LOG_LINE(text);
        throw text;
    }
}

void TrackerController::removeTrain(Train* train)
{
    if (train == nullptr) {
        TRACKPLAN_LOG_LINE("Nullpointer");
        return;
    }
    const auto found = tracker__.find(train->getId());
    if (found == tracker__.end()) {
        TRACKPLAN_LOG_LINE("Tracker existiert bereits nicht mehr");
        return;
    }
    // Ownership moves here before the entry is erased: the tracker outlives its map entry for
    // remove() and is deleted on return, even if remove() throws.
    const std::unique_ptr<Tracker> removed(found->second);
    tracker__.erase(found);
    removed->remove();
}

void TrackerController::reset()
{
    for (auto& entry : tracker__) {
        entry.second->remove();
    }
}

void TrackerController::releaseAnalysis()
{
    reset();
}

void TrackerController::task()
{
    dropTrackersOfDeletedTrains__();
    for (auto& entry : tracker__) {
        entry.second->task();
    }
}

void TrackerController::dropTrackersOfDeletedTrains__()
{
    // erase returns the following entry, so the loop advances by itself only when nothing was
    // dropped.
    for (auto entry = tracker__.begin(); entry != tracker__.end();) {
        if (entry->second->train() == nullptr) {
            delete entry->second;
            entry = tracker__.erase(entry);
        } else {
            ++entry;
        }
    }
}

void TrackerController::processUpdate(Observable* observable)
{
    Block* block = dynamic_cast<Block*>(observable);
    if (block == nullptr) {
        TRACKPLAN_LOG_LINE("Observable is not a Block");
        return;
    }
    const BlockEvent* event = block->getLastEvent(0);
    if (event == nullptr || event->get() != BLOCK_EVENT_TRAIN_PLACED) {
        return;
    }
    TRACKPLAN_LOG_LINE("BLOCK_EVENT_TRAIN_PLACED");
    Tracker* placed = tracker(block->getPlacedTrainId());
    if (placed == nullptr) {
        TRACKPLAN_LOG_LINE("Tracker doesn't exist!");
        return;
    }
    placed->placeOnBlock(block);
}

Tracker* TrackerController::tracker(int trainId) const
{
    const auto found = tracker__.find(trainId);
    return found != tracker__.end() ? found->second : nullptr;
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
