/*
 * Builds the trackplan from the stored track and micro elements and has it analysed into blocks.
 * initTrackplan__() is called turn after turn: it first waits, then unbinds the views, drops the
 * old blocks, clears and refills the trackplan and starts the analysis. The outcome is kept in
 * tempSaved__ and trackplanIsValid__, which decide whether a build is repeated and whether stored
 * measurements are queued. The remaining steps hand those measurements to the new blocks and, in a
 * purely digital layout, enter the trains found standing on blocks.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "railroad/manager/plan/TrackplanManager.h"
#include "railroad/railroadobjects/views/BlockView.h"
#include "railroad/railroadobjects/views/ElementView.h"
#include "railroad/railroadobjects/views/MicroElementView.h"
#include "trackplan/actions/Signal.h"
#include "trackplan/microelements/MicroElementType.h"

namespace norvane {
namespace railroadcontrol {

using tools::LOG_LEVEL_BASIC;

namespace {

const int ELEMENT_SUBTYPE_BUMPER = 9;

// Picks the micro elements whose model updateSignals__() expects to be a Signal; other subtypes
// are passed over there without a log entry.
bool isSignalKind(long subtype)
{
    return subtype == 2 || subtype == 5 || subtype == 6 || subtype == 7;
}

} // namespace

void TrackplanManager::initTrackplan__()
{
    // Counted from 0, the first 200 calls only raise the counter and the 201st goes on to the
    // build.
    if (tempSaveCounter__ < TEMP_SAVE_TURNS) {
        ++tempSaveCounter__;
        return;
    }
    // The analysis sets this flag for a valid and for an invalid trackplan alike, so a failed
    // build is not repeated on every turn while the flag stays set.
    if (tempSaved__) {
        return;
    }
    LOGGER("Save Trackplan", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    // The order matters: the views must let go before clear() frees their models, and the models
    // of removed turnouts are kept until after clear(), because objects of the old trackplan may
    // still point to them. Only then is the trackplan filled again.
    unbindTrackplan__();
    removeBlocks__();
    trackplan_.clear();
    freeRemovedTurnoutModels__();
    fillTrackplan__();
    analyse__();
    // The analysis has made new blocks, so all stored measurements are queued to be assigned to
    // them. If some are already held back, the queue is left as it is.
    if (trackplanIsValid__ && tempMeasureStorage__.empty()) {
        std::unique_ptr<TRuvoObjectContainer<ITrackplanObject*>> measures(
            objectstorage.objects->get(OBJECT_TYPE_MEASURE, parameter::CONTAINER_TYPE_ALL));
        tempMeasureStorage__.insert(measures->elements.begin(), measures->elements.end());
    }
}

// The views let go of the models the trackplan made, which its clear() frees.
void TrackplanManager::unbindTrackplan__()
{
    int elements = 0;
    int microElements = 0;
    const std::vector<trackplan::PlugView*> plugs = plugViews__();
    for (ITrackplanObject* object : objectstorage.objects->elements) {
        if (MicroElementView* micro = dynamic_cast<MicroElementView*>(object)) {
            // The item and the plugs are disconnected first, while the view still has its model.
            disconnect__(micro, plugs);
            micro->clearViewObjectModel();
            ++microElements;
        } else if (ElementView* element = dynamic_cast<ElementView*>(object)) {
            element->clearViewObjectModel();
            ++elements;
        }
    }
    // An item whose micro element no longer names it still holds the model
    // that the trackplan frees next.
    for (ITrackplanObject* object : objectstorage.objects->elements) {
        const int type = typeOf_(object);
        if (type == OBJECT_TYPE_SIGNAL || type == OBJECT_TYPE_ACCESSORY || type == OBJECT_TYPE_POWERSUPPLY ||
            type == OBJECT_TYPE_SENSOR) {
            // releaseItemModel__() returns the model the item held, so that the plugs can be made
            // to drop the same one.
            releaseFromPlugs__(releaseItemModel__(object), plugs);
        }
    }
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "removed %d elements and %d microElements", elements,
           microElements);
}

// Blocks are the analysis's, never stored: only the browser hears of them.
void TrackplanManager::removeBlocks__()
{
    std::unique_ptr<TRuvoObjectContainer<ITrackplanObject*>> blocks(
        objectstorage.objects->get(OBJECT_TYPE_BLOCK, parameter::CONTAINER_TYPE_ALL));
    if (blocks == nullptr) {
        LOGGER("no list of blocks found", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        return;
    }
    // The loop walks the separate list returned by get(), so removeObject_() can take blocks out
    // of the store meanwhile.
    for (ITrackplanObject* block : blocks->elements) {
        std::unique_ptr<ICommand> cmd(CCommandFactory::getInstance(CMD_TYPE_REMOVE, OBJECT_TYPE_BLOCK,
                                                                   block->containerType(), block, RUVOIZE_UPDATE));
        sendTo_(MANAGER_TYPE_WEB, cmd.get());
        // Taken off the sweep before the block leaves the store; otherwise the run turn could
        // visit a block that is gone.
        eraseInternChangeable__(block);
        removeObject_(cmd.get());
    }
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, " removed %d blocks",
           static_cast<int>(blocks->elements.size()));
}

void TrackplanManager::fillTrackplan__()
{
    LOGGER("start filling", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    int elements = 0;
    int microElements = 0;
    for (ITrackplanObject* object : objectstorage.objects->elements) {
        if (ElementView* element = dynamic_cast<ElementView*>(object)) {
            trackplan_.add(element);
            ++elements;
        } else if (MicroElementView* micro = dynamic_cast<MicroElementView*>(object)) {
            trackplan_.add(micro);
            // Connecting comes after add(), because unbindTrackplan__() cleared the view's model
            // and the trackplan supplies the new one.
            connectToItem__(micro);
            ++microElements;
        }
    }
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "added %d elements and %d microElements", elements,
           microElements);
}

// A negative result of save() and a thrown text both end in invalidTrackplan__(). Only const char*
// and std::string are caught, so the steps called here have to report failure with one of these
// two.
void TrackplanManager::analyse__()
{
    try {
        if (trackplan_.save() < 0) {
            invalidTrackplan__("Gleisplan ist ungültig und konnte nicht analysiert werden");
            return;
        }
        tempSaved__ = true;
        LOGGER("Trackplan saved!", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        // buildBlockViews() appends the new blocks to the list, and only these still have to be
        // watched. With 40 entries before and 12 blocks added, the loop runs from index 40 to 51.
        const size_t swept = internChangeableElements__.size();
        std::set<BlockView*> blocks = trackplan_.buildBlockViews(*objectstorage.objects, internChangeableElements__);
        for (size_t i = swept; i < internChangeableElements__.size(); ++i) {
            sweepList__.watch(internChangeableElements__[i]);
        }
        registerTrackerAtBlocks__(blocks);
        connectTurnoutsToElements__();
        updateSignals__();
        const int total = static_cast<int>(blocks.size());
        // Bumpers with connected elements are taken off the number shown to the user: 20 blocks
        // with 3 such bumpers are reported as 17.
        const int bumpers = getNumBumperWithConnElems__();
        LOGGER("Gleisplan erfolgreich analysiert", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
               "Gefunden: Blöcke gesamt:%d Anzeige:%d; Prellböcke:%d; Segmente:%d", total, total - bumpers, bumpers,
               trackplan_.getNumberOfSegments());
        sendNotificationToWeb_("Gleisplan erfolgreich analysiert. Er hat " + std::to_string(total - bumpers) +
                                   " Blöcke",
                               NOTIFICATION_ID_INFO_INITIALIZATION, WEB_NOTIFICATION_TYPE_INFO);
        // Set last, so that an exception in any step above leaves the trackplan marked invalid,
        // even though tempSaved__ was already true.
        trackplanIsValid__ = true;
    } catch (const char* reason) {
        invalidTrackplan__(std::string("Gleisplan ist ungültig und konnte nicht analysiert werden. Fehler: ") +
                           reason);
    } catch (const std::string& reason) {
        invalidTrackplan__("Gleisplan ist ungültig und konnte nicht analysiert werden. Fehler: " + reason);
    }
}

// With the counter back at 0, the full wait applies again before a later build. Setting
// tempSaved__ keeps that build from starting until the flag is cleared.
void TrackplanManager::invalidTrackplan__(const std::string& text)
{
    tempSaveCounter__ = 0;
    LOGGER("Trackplan NOT saved!", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    sendNotificationToWeb_(text, NOTIFICATION_ID_ERROR_INVALID_TRACKPLAN, WEB_NOTIFICATION_TYPE_INFO);
    tempSaved__ = true;
    trackplanIsValid__ = false;
}

void TrackplanManager::registerTrackerAtBlocks__(const std::set<BlockView*>& blocks)
{
    for (BlockView* block : blocks) {
        if (block->viewObjectModel() != nullptr) {
            block->viewObjectModel()->registerObserver(&trackerController_);
        }
        // The state is reset for a block without a model too; only the observer needs one.
        set__(block, "state", 0);
    }
}

void TrackplanManager::updateSignals__()
{
    LOGGER("start...", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    try {
        const bool swiss = Settings::getInstance()->getSignalSystem() == SIGNAL_SYSTEM_SWISS;
        for (ITrackplanObject* object : objectstorage.objects->elements) {
            MicroElementView* micro = dynamic_cast<MicroElementView*>(object);
            if (micro == nullptr) {
                continue;
            }
            trackplan::MicroElement* model = micro->viewObjectModel();
            // The call inverts the present validity, so a second one on the same model would undo
            // it. It fits here because each analysis follows a refill that gave the views new
            // models.
            if (swiss && model != nullptr && model->type() == trackplan::MICRO_ELEMENT_SIGNAL) {
                model->invertDirectionalValidity();
            }
            if (!isSignalKind(intOf__(micro, "subtype"))) {
                continue;
            }
            // A missing model or one of another class is only logged, and the loop goes on with
            // the next signal.
            if (trackplan::Signal* signal = dynamic_cast<trackplan::Signal*>(model)) {
                signal->initNextSignal();
                signal->initNextBlock();
            } else {
                LOGGER("microelement has no view object model", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            }
        }
    } catch (const char* reason) {
        LOGGER(reason, LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        throw;
    } catch (const std::string& reason) {
        LOGGER(reason, LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        throw;
    } catch (...) {
        LOGGER("unknown error", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        // Turned into a text because analyse__() catches nothing but texts; any other exception
        // type would pass it by.
        throw "unknown error";
    }
    LOGGER("...end", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
}

int TrackplanManager::getNumBumperWithConnElems__() const
{
    int bumpers = 0;
    for (ITrackplanObject* object : objectstorage.objects->elements) {
        // A bumper without "connDelimME" reads as 0 and is not counted.
        if (typeOf_(object) == OBJECT_TYPE_TRACKPLANELEMENT && intOf__(object, "subtype") == ELEMENT_SUBTYPE_BUMPER &&
            intOf__(object, "connDelimME") >= 1) {
            ++bumpers;
        }
    }
    return bumpers;
}

void TrackplanManager::processTempMeasureStorage__()
{
    LOGGER("Start Zuordnung Measurements zu Blöcken", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    // Straight to the measurement's handling: the new-object steps before it
    // were taken when the measurement arrived.
    // In id order: where two records meet, the newer is applied last.
    std::vector<ITrackplanObject*> held(tempMeasureStorage__.begin(), tempMeasureStorage__.end());
    // Emptied before the loop, so that a measurement put back during its handling stays held and
    // does not disturb the iteration.
    tempMeasureStorage__.clear();
    // The set is ordered by pointer, which says nothing about age. Ids 12 and 7 are handled as 7,
    // then 12.
    std::sort(held.begin(), held.end(),
              [](ITrackplanObject* a, ITrackplanObject* b) { return intOf__(a, "id") < intOf__(b, "id"); });
    for (ITrackplanObject* measure : held) {
        processNewMeasure__(measure);
    }
    LOGGER("Ende Zuordnung Measurements zu Blöcken", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    // Runs once after all measurements are applied, so that the line lengths and element numbers
    // take every one of them into account.
    trackplan_.checkExistenceOfManualLineLengthAndSet();
    processDeterminationNumOfElems__();
}

void TrackplanManager::pureDigitalCheckTrainsSetOnBlock__()
{
    if (!Settings::getInstance()->isPureDigital()) {
        LOGGER("Not pure digital, nothing to do", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        return;
    }
    std::unique_ptr<TRuvoObjectContainer<ITrackplanObject*>> blocks(
        objectstorage.objects->get(OBJECT_TYPE_BLOCK, parameter::CONTAINER_TYPE_ALL));
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "gefundene Blöcke: %d",
           static_cast<int>(blocks->elements.size()));
    for (ITrackplanObject* object : blocks->elements) {
        BlockView* block = dynamic_cast<BlockView*>(object);
        // 0 stands for no train, and an object that is no BlockView is treated the same way.
        const int train = block != nullptr ? checkTrainSetOnBlock_(block) : 0;
        if (train == 0) {
            continue;
        }
        trackplan::Block* model = block->viewObjectModel();
        // Segment and local id serve the log only; without a model they are shown as 0 and the
        // train is still entered.
        const int segment = model != nullptr ? model->getSegmentId() : 0;
        const int local = model != nullptr ? model->getLocalId() : 0;
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "<--- train %d on segm %d and block %d found", train,
               segment, local);
        // The train's id is requested as the block's item first, and the update after it passes
        // the value on to the block's model.
        block->getPar("itemID")->getP("value")->request(train);
        block->updateViewObjectModel();
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "---> train %d on segm %d and block %d found", train,
               segment, local);
    }
}

} // namespace railroadcontrol
} // namespace norvane
