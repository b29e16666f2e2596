/*
 * Runs the plan manager as a state machine that advances one step with each task() call. It loads
 * the catalogues, then the objects, then the plugs, has the trackplan built and the measures
 * processed, tells the other managers that it is ready and stays in RUN. There each turn lets the
 * plan and the trackers work and then sweeps the objects that have something to do, sending their
 * changes on. A request for a new analysis leads from RUN back to building the plan, without
 * loading anything again.
 */
#include "railroad/manager/plan/TrackplanManager.h"

#include <algorithm>
#include <memory>

#include "hardware/brain/Brain.h"
#include "railroad/railroadobjects/views/BlockView.h"
#include "railroad/railroadobjects/views/ElementView.h"
#include "railroad/railroadobjects/views/MicroElementView.h"
#include "railroad/railroadobjects/views/TurnoutView.h"
#include "tools/ClockSource.h"
#include "tools/Delay.h"
#include "trackplan/actions/Turnout.h"

namespace norvane {
namespace railroadcontrol {

using tools::Delay;
using tools::LOG_LEVEL_BASIC;

TrackplanManager::TrackplanManager(hardware::Brain* brain)
    : RailroadManager<ITrackplanObject*>(MANAGER_TYPE_PLAN, brain), IObserver(), trackplan::ITrackplanManager(),
      trackplan_(), trackerController_(), internChangeableElements__(), sweepList__(), tempMeasureStorage__(),
      removedTurnoutModels__(),
      mergedMeasures__(), unstoredPositions__(),
      undeployedCheckCounter__(0), state__(TRACKPLAN_MANAGER_STATE_POR), askedForObjects__(false),
      tempSaveCounter__(0), tempSaved__(false), trackplanIsValid__(false), restartRequested__(false),
      nextCatalogueRequest__(0)
{
    messagesPerTurn_ = MESSAGES_PER_TURN;
    trackerController_.init(&trackplan_, this);
}

// The views let go of the trackplan's models before the plan frees them, the
// block views before their blocks go, and the trackers before the trains.
// The turnouts' models go last, once the plan's signals have let go of them.
TrackplanManager::~TrackplanManager()
{
    // This comes first because it calls into every watched object, so all of them must still be
    // alive.
    sweepList__.forgetAll();
    trackerController_.reset();
    const std::vector<trackplan::PlugView*> plugs = plugViews__();
    for (ITrackplanObject* object : objectstorage.objects->elements) {
        if (MicroElementView* micro = dynamic_cast<MicroElementView*>(object)) {
            disconnect__(micro, plugs);
        }
    }
    unbindTrackplan__();
    for (ITrackplanObject* object : objectstorage.objects->elements) {
        TurnoutView* turnout = dynamic_cast<TurnoutView*>(object);
        if (turnout != nullptr && turnout->viewObjectModel() != nullptr) {
            // The model is parked here and the view's pointer cleared, so that the model outlasts
            // its view until the plan has been cleared.
            removedTurnoutModels__.emplace_back(turnout->viewObjectModel());
            turnout->clearViewObjectModel();
        }
        BlockView* block = dynamic_cast<BlockView*>(object);
        if (block != nullptr && block->viewObjectModel() != nullptr) {
            block->viewObjectModel()->unregisterObserver(&trackerController_);
        }
        delete object;
    }
    // The container still holds the pointers just deleted, so it is emptied before anything else
    // can walk it.
    objectstorage.objects->elements.clear();
    trackplan_.clear();
    freeRemovedTurnoutModels__();
}

TrackplanManager::trackplan_manager_states_t TrackplanManager::state() const
{
    return state__;
}

int TrackplanManager::task()
{
    switch (state__) {
    case TRACKPLAN_MANAGER_STATE_POR:
        LOGGER("POR", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        state__ = TRACKPLAN_MANAGER_STATE_ASK_FOR_CATALOGUES;
        break;
    case TRACKPLAN_MANAGER_STATE_ASK_FOR_CATALOGUES:
        askForCatalogues__();
        break;
    case TRACKPLAN_MANAGER_STATE_WAITING_FOR_CATALOGUES:
        waitForCatalogues__();
        break;
    case TRACKPLAN_MANAGER_STATE_ASK_FOR_OBJECTS:
        LOGGER("TRACKPLAN_MANAGER_STATE_ASK_FOR_OBJECTS", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        askForObjects();
        LOGGER("TrackplanManager goes to TRACKPLAN_MANAGER_STATE_WAIT_FOR_OBJECTS mode", LOG_LEVEL_BASIC, __FILE__,
               __LINE__, __func__);
        state__ = TRACKPLAN_MANAGER_STATE_WAIT_FOR_OBJECTS;
        break;
    case TRACKPLAN_MANAGER_STATE_WAIT_FOR_OBJECTS:
        // All requests of the previous state are awaited together; the state changes once none is
        // open.
        if (hasNoUnfulfilledRequests()) {
            LOGGER("TrackplanManager goes to TRACKPLAN_MANAGER_STATE_WAIT_FOR_BASE_MANAGER mode", LOG_LEVEL_BASIC,
                   __FILE__, __LINE__, __func__);
            state__ = TRACKPLAN_MANAGER_STATE_WAIT_FOR_BASE_MANAGER;
        }
        Delay::getInstance()->ms(TURN_PAUSE_MS);
        break;
    case TRACKPLAN_MANAGER_STATE_WAIT_FOR_BASE_MANAGER:
        if (isBossReady_()) {
            // Plugs are not part of askForObjects(): they are requested here, after isBossReady_()
            // has answered yes, and get a waiting state of their own.
            getElements(OBJECT_TYPE_PLUG);
            LOGGER("TrackplanManager goes to TRACKPLAN_MANAGER_STATE_WAIT_FOR_BASE_OBJECTS mode", LOG_LEVEL_BASIC,
                   __FILE__, __LINE__, __func__);
            state__ = TRACKPLAN_MANAGER_STATE_WAIT_FOR_BASE_OBJECTS;
        }
        Delay::getInstance()->ms(TURN_PAUSE_MS);
        break;
    case TRACKPLAN_MANAGER_STATE_WAIT_FOR_BASE_OBJECTS:
        if (hasNoUnfulfilledRequests()) {
            LOGGER("TrackplanManager goes to TRACKPLAN_MANAGER_STATE_INIT_TRACKPLAN mode", LOG_LEVEL_BASIC, __FILE__,
                   __LINE__, __func__);
            state__ = TRACKPLAN_MANAGER_STATE_INIT_TRACKPLAN;
        }
        Delay::getInstance()->ms(TURN_PAUSE_MS);
        break;
    case TRACKPLAN_MANAGER_STATE_INIT_TRACKPLAN:
        processHeldBackObjects__();
        // initTrackplan__() is called once a turn until tempSaved__ is set. The flag is tested
        // before the call, so the turn that sets it still ends in this state and the next one
        // moves on.
        if (tempSaved__) {
            state__ = TRACKPLAN_MANAGER_STATE_INIT_MEASURE;
        } else {
            initTrackplan__();
        }
        Delay::getInstance()->ms(TURN_PAUSE_MS);
        break;
    case TRACKPLAN_MANAGER_STATE_INIT_MEASURE:
        processTempMeasureStorage__();
        LOGGER("TrackplanManager goes to state TRACKPLAN_MANAGER_STATE_PURE_DIGI_CHECK_TRAINS_SET_ON_BLOCK",
               LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        state__ = TRACKPLAN_MANAGER_STATE_PURE_DIGI_CHECK_TRAINS_SET_ON_BLOCK;
        break;
    case TRACKPLAN_MANAGER_STATE_PURE_DIGI_CHECK_TRAINS_SET_ON_BLOCK:
        pureDigitalCheckTrainsSetOnBlock__();
        state__ = TRACKPLAN_MANAGER_STATE_RUN;
        // The analysis freed much of what it made.
        heapReturn_.loaded();
        // This runs after each analysis, not just at start, so the receivers must expect the ready
        // command more than once.
        sendReady__();
        LOGGER("Goto RUN state", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        break;
    case TRACKPLAN_MANAGER_STATE_RUN:
        runTurn__();
        break;
    }
    return 0;
}

// Messages are handled before the outbox is flushed, because handling them can produce new
// outgoing ones. Both steps share one deadline, so time spent on the first is lost to the second.
void TrackplanManager::finishAtStop_(uint64_t deadlineUs)
{
    // The web manager has ended before: what it handed over is ahead of the mark.
    handleUpToStopMark_(deadlineUs);
    flushOutbox_(deadlineUs);
}

// Without the database manager the wait goes on for ever, but sleeping: it
// is not this manager's to restart the service for a peer that never came.
void TrackplanManager::askForCatalogues__()
{
    if (!isDatabaseReady_()) {
        // The count stops at 0 and has no effect in this state; it is refilled before the next
        // state, where running out matters.
        if (deadlockCounter_ > 0) {
            --deadlockCounter_;
        }
        Delay::getInstance()->us(DEADLOCK_COUNTER_TICK);
        return;
    }
    LOGGER("TRACKPLAN_MANAGER_STATE_ASK_FOR_CATALOGUES", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    // These four catalogues are also named in processHeldBackObjects__() and counted in
    // isCataloguesReceived__(); the three places must agree.
    getCatalogue(CATALOGUE_TYPE_TURNOUTTYPES);
    getCatalogue(CATALOGUE_TYPE_SIGNALTYPES);
    getCatalogue(CATALOGUE_TYPE_ACCESSORYTYPES);
    getCatalogue(CATALOGUE_TYPE_TRACKPLANELEMENTTYPES);
    LOGGER("TrackplanManager goes to TRACKPLAN_MANAGER_STATE_WAITING_FOR_CATALOGUES mode", LOG_LEVEL_BASIC, __FILE__,
           __LINE__, __func__);
    deadlockCounter_ = DEADLOCK_COUNTER_MAX;
    state__ = TRACKPLAN_MANAGER_STATE_WAITING_FOR_CATALOGUES;
}

// The restart is asked for once; the process waits, sleeping, until the
// service manager ends it.
void TrackplanManager::waitForCatalogues__()
{
    // Tested before the counter, so answers that arrive late still move the manager on, even after
    // the restart was requested.
    if (hasNoUnfulfilledRequests()) {
        LOGGER("TrackplanManager goes to TRACKPLAN_MANAGER_STATE_ASK_FOR_OBJECTS mode", LOG_LEVEL_BASIC, __FILE__,
               __LINE__, __func__);
        state__ = TRACKPLAN_MANAGER_STATE_ASK_FOR_OBJECTS;
        return;
    }
    // Starting from 2, two calls count down to 0 and the third requests the restart. The flag
    // keeps later calls from repeating it.
    if (deadlockCounter_ > 0) {
        --deadlockCounter_;
    } else if (!restartRequested__) {
        LOGGER(".....DEADLOCK AVOIDED....", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        tools::CLogger::getInstance()->restartRUVO();
        restartRequested__ = true;
    }
    Delay::getInstance()->us(DEADLOCK_COUNTER_TICK);
}

void TrackplanManager::askForObjects()
{
    // The requests go out in this order without waiting for answers in between.
    const object_types_t order[] = {OBJECT_TYPE_POWERSUPPLY,  OBJECT_TYPE_SETTINGS,
                                    OBJECT_TYPE_TURNOUT,      OBJECT_TYPE_SIGNAL,
                                    OBJECT_TYPE_SENSOR,       OBJECT_TYPE_ACCESSORY,
                                    OBJECT_TYPE_LAYER,        OBJECT_TYPE_TRACKPLANELEMENT,
                                    OBJECT_TYPE_TRACKPLANMICROELEMENT, OBJECT_TYPE_MEASURE,
                                    OBJECT_TYPE_TRAIN};
    for (object_types_t type : order) {
        getElements(type);
    }
    askedForObjects__ = true;
}

bool TrackplanManager::isCataloguesReceived__() const
{
    // Compares the number alone, and for equality: with a fifth catalogue in the store this would
    // stay false and held-back objects would never be processed.
    return objectstorage.catalogues->elements.size() == 4;
}

// Held-back objects wait until every catalogue is in: each was shown once
// when it arrived. Meanwhile the missing catalogues are asked for again, and
// the user is told which they are, every CATALOGUE_RETRY_US.
void TrackplanManager::processHeldBackObjects__()
{
    if (isCataloguesReceived__()) {
        processUnprocessedObjects_();
        return;
    }
    const uint64_t now = tools::ClockSource::getInstance()->microseconds();
    // The time starts at 0, so the first turn that misses a catalogue asks at once. Later turns
    // return here until the interval is over, which keeps a short turn from flooding the database
    // manager and the user.
    if (now < nextCatalogueRequest__) {
        return;
    }
    nextCatalogueRequest__ = now + CATALOGUE_RETRY_US;
    std::string missing;
    for (catalogue_types_t type : {CATALOGUE_TYPE_TURNOUTTYPES, CATALOGUE_TYPE_SIGNALTYPES,
                                   CATALOGUE_TYPE_ACCESSORYTYPES, CATALOGUE_TYPE_TRACKPLANELEMENTTYPES}) {
        if (objectstorage.catalogues->find(static_cast<long>(type), parameter::FIND_CRITERIA_TYPE) == nullptr) {
            getCatalogue(type);
            // The separator is put before every number but the first: missing types 2 and 4 would
            // give "2, 4".
            missing += (missing.empty() ? "" : ", ") + std::to_string(static_cast<int>(type));
        }
    }
    sendNotificationToWeb_("Datenbank konnte nicht gelesen werden: " + missing,
                           NOTIFICATION_ID_ERROR_BAD_DATABASE_ERROR, WEB_NOTIFICATION_TYPE_INFO);
}

void TrackplanManager::sendReady__()
{
    CCommand ready(CMD_TYPE_READY, 0, parameter::CONTAINER_TYPE_NDEF);
    const manager_type_t receivers[] = {MANAGER_TYPE_BASE, MANAGER_TYPE_WEB, MANAGER_TYPE_TRAIN,
                                        MANAGER_TYPE_DATABASE};
    for (manager_type_t receiver : receivers) {
        sendTo_(receiver, &ready);
    }
}

void TrackplanManager::runTurn__()
{
    // Plan and trackers run before the sweep, so a change they make to a watched object can be
    // picked up in the same turn.
    processHeldBackObjects__();
    trackplan_.task();
    trackerController_.task();
    // Only the objects with something to do: the others' tasks would find
    // nothing to accept, and they have nothing to pass on.
    sweepList__.sweep([this](ITrackplanObject* object) { return sweepObject__(object); });
    // Changed after the sweep, so all objects of one sweep see the same value. With
    // UNDEPLOYED_CHECK_TURNS at 3 the values run 0, 3, 2, 1, 0: every fourth sweep sends the
    // general changes, beginning with the first.
    undeployedCheckCounter__ = undeployedCheckCounter__ == 0 ? UNDEPLOYED_CHECK_TURNS : undeployedCheckCounter__ - 1;
    runSubtasks_();
    Delay::getInstance()->ms(TURN_PAUSE_MS);
}

// Only prepares the analysis; the following task() calls carry it out. Outside RUN it answers -1
// and changes nothing, so an analysis under way is not started over.
int TrackplanManager::processTrackplan_()
{
    LOGGER("Save Trackplan", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    if (state__ != TRACKPLAN_MANAGER_STATE_RUN) {
        return -1;
    }
    // The controller works on the trackplan, so its trackers are reset before the plan is built
    // anew.
    trackerController_.reset();
    // Left set, this flag would make the next state skip initTrackplan__() and go straight to the
    // measures.
    tempSaved__ = false;
    state__ = TRACKPLAN_MANAGER_STATE_INIT_TRACKPLAN;
    sendNotificationToWeb_("Gleisplan-Analyse wird durchgeführt. Bitte warten ...",
                           NOTIFICATION_ID_INFO_INITIALIZATION, WEB_NOTIFICATION_TYPE_INFO);
    return 0;
}

ITrackplanObject* TrackplanManager::find__(long id, int type)
{
    // An id of 0 stands for no object and is not looked up.
    return id == 0 ? nullptr : objectstorage.objects->findObject(id, type);
}

// Accepts a null object, so the result of find__() can be passed in directly. A missing object,
// parameter or value reads as 0 and cannot be told from a stored 0.
long TrackplanManager::intOf__(ITrackplanObject* obj, const char* name)
{
    parameter::IPar* par = obj != nullptr ? obj->getPar(name) : nullptr;
    parameter::IProp* value = par != nullptr ? par->getP("value") : nullptr;
    return value != nullptr ? value->asLong() : 0;
}

// Unlike intOf__(), this and the helpers below need an object that is not null; a missing
// parameter counts as not requested.
bool TrackplanManager::requested__(ITrackplanObject* obj, const char* name)
{
    parameter::IPar* par = obj->getPar(name);
    return par != nullptr && par->requested();
}

bool TrackplanManager::undeployed__(ITrackplanObject* obj, const char* name)
{
    parameter::IPar* par = obj->getPar(name);
    return par != nullptr && par->undeployed();
}

// An object without this parameter or value is left as it is, and the caller gets no sign of it.
void TrackplanManager::set__(ITrackplanObject* obj, const char* name, long value)
{
    parameter::IPar* par = obj->getPar(name);
    parameter::IProp* prop = par != nullptr ? par->getP("value") : nullptr;
    if (prop != nullptr) {
        prop->set(value);
    }
}

// Settles this one parameter and leaves the changes of the object's other parameters pending.
void TrackplanManager::acceptAndDeploy__(ITrackplanObject* obj, const char* name)
{
    parameter::IPar* par = obj->getPar(name);
    if (par != nullptr) {
        par->acceptChange();
        par->deployChange();
    }
}

// The answer decides whether the object stays on the sweep list. A change not yet sent must keep
// it there, or it would be gone from the list before the turn that sends it.
bool TrackplanManager::sweepObject__(ITrackplanObject* object)
{
    object->trackplanManagerTask();
    // A train's speed is passed on in the same turn, anything else when the counter is at 0. With
    // the counter at 2, a changed turnout waits two more turns. Once a speed opens the way, the
    // train's other changes go along.
    if (undeployedCheckCounter__ == 0 || (typeOf_(object) == OBJECT_TYPE_TRAIN && undeployed__(object, "speed"))) {
        // Outside the test for changes, because an object can have notifications without an
        // undeployed change.
        processObjectNotifications__(object);
        if (object->undeployed() || unstoredPositions__.count(object) != 0) {
            // Sent before deployChange(), which settles the very changes the update has to carry.
            sendUpdate__(object, RUVOIZE_UPDATE);
            object->deployChange();
        }
    }
    // A position waits on the train's clock for its interval.
    return object->requested() || object->undeployed() || object->hasNotifications() ||
           unstoredPositions__.count(object) != 0;
}

void TrackplanManager::addInternChangeable__(ITrackplanObject* obj)
{
    // The vector takes an object again if it is added twice, whereas watch() ignores the second
    // time; erasing removes all copies.
    internChangeableElements__.push_back(obj);
    sweepList__.watch(obj);
}

// Call this while the object is still alive, since forget() calls into it to end the watching. All
// three containers hold bare pointers, so it must leave each of them before it is deleted.
void TrackplanManager::eraseInternChangeable__(ITrackplanObject* obj)
{
    sweepList__.forget(obj);
    unstoredPositions__.erase(obj);
    internChangeableElements__.erase(
        std::remove(internChangeableElements__.begin(), internChangeableElements__.end(), obj),
        internChangeableElements__.end());
}

} // namespace railroadcontrol
} // namespace norvane
