/*
 * Drives the manager that owns the train objects from start-up to its running state and passes
 * their changes on. Each call of task() handles one state, and once the run state is reached,
 * run__() goes over the whole store every turn. Changes leave by two ways: processUpdates_() deals
 * with an object that has a request, and run__() with whatever trainManagerTask() has left
 * undeployed. Both send through sendUpdate__() and call deployChange() afterwards.
 */
#include "railroad/manager/train/TrainManager.h"

#include <memory>

#include "tools/Delay.h"

namespace norvane {
namespace railroadcontrol {

using tools::Delay;
using tools::LOG_LEVEL_BASIC;

TrainManager::TrainManager(hardware::Brain* brain)
    : RailroadManager<ITrainObject*>(MANAGER_TYPE_TRAIN, brain), state__(TRAIN_MANAGER_STATE_POR)
{
    // Set in the body because a member of the base class cannot stand in this constructor's
    // initialiser list.
    messagesPerTurn_ = MESSAGES_PER_TURN;
}

TrainManager::~TrainManager()
{
    for (ITrainObject* object : objectstorage.objects->elements) {
        delete object;
    }
}

train_manager_states_t TrainManager::state() const
{
    return state__;
}

// Since a call handles only the state it finds on entry, run__() is reached on the fifth call at
// the earliest: four calls lead from POR through asking and the two waits to RUN. The states
// before the wait for the plan manager return without a pause.
int TrainManager::task()
{
    switch (state__) {
    case TRAIN_MANAGER_STATE_POR:
        state__ = TRAIN_MANAGER_STATE_ASK_FOR_OBJECTS;
        break;
    case TRAIN_MANAGER_STATE_ASK_FOR_OBJECTS:
        getElements(OBJECT_TYPE_WAGGON);
        getElements(OBJECT_TYPE_LOCOMOTIVE);
        state__ = TRAIN_MANAGER_STATE_WAIT_FOR_OBJECTS;
        break;
    case TRAIN_MANAGER_STATE_WAIT_FOR_OBJECTS:
        if (hasNoUnfulfilledRequests()) {
            LOGGER("TrainManager waits for TrackplanManager", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            state__ = TRAIN_MANAGER_STATE_WAIT_FOR_TRACKPLANMANAGER;
        }
        break;
    case TRAIN_MANAGER_STATE_WAIT_FOR_TRACKPLANMANAGER:
        if (isBossReady_()) {
            LOGGER("TrainManager goes to run state", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            state__ = TRAIN_MANAGER_STATE_RUN;
        } else {
            Delay::getInstance()->ms(TURN_PAUSE_MS);
        }
        break;
    case TRAIN_MANAGER_STATE_RUN:
        run__();
        Delay::getInstance()->ms(TURN_PAUSE_MS);
        break;
    default:
        LOGGER("TrainManager is in unknown state", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        break;
    }
    return 0;
}

void TrainManager::finishAtStop_(uint64_t deadlineUs)
{
    // The web manager has ended before: what it handed over is ahead of the mark.
    handleUpToStopMark_(deadlineUs);
    // Handling the last messages may have left objects undeployed, so one more sweep follows. It
    // has to come before the flush, which then also covers the updates that the sweep sends. A
    // manager stopped before its run state skips the sweep.
    if (state__ == TRAIN_MANAGER_STATE_RUN) {
        run__();
    }
    flushOutbox_(deadlineUs);
}

void TrainManager::run__()
{
    for (ITrainObject* object : objectstorage.objects->elements) {
        object->trainManagerTask();
        if (object->undeployed()) {
            // The loop ends only when the object reports no more notifications, so
            // setNextActionProcessed() has to use one up on each pass.
            while (object->hasNotifications()) {
                object->setNextActionProcessed();
            }
            sendUpdate__(object);
            object->deployChange();
        }
    }
}

int TrainManager::processNew_(ITrainObject* obj)
{
    obj->acceptChange();
    int type = typeOf_(obj);
    switch (type) {
    case OBJECT_TYPE_LOCOMOTIVE:
    case OBJECT_TYPE_WAGGON:
    case OBJECT_TYPE_TRAIN: {
        // The braces of this case are needed: without them the later labels would jump past the
        // initialisation of cmd. The same command serves both receivers and is freed when the
        // block ends, after the last send.
        std::unique_ptr<ICommand> cmd(CCommandFactory::getInstance(
            CMD_TYPE_SET, static_cast<command_subject_t>(type), parameter::CONTAINER_TYPE_SINGLE, obj, RUVOIZE_FULL));
        sendTo_(MANAGER_TYPE_WEB, cmd.get());
        if (type == OBJECT_TYPE_TRAIN) {
            sendTo_(MANAGER_TYPE_BASE, cmd.get());
        }
        break;
    }
    case OBJECT_TYPE_SETTINGS:
        obj->managerInterpreter();
        break;
    default:
        break;
    }
    obj->deployChange();
    return 0;
}

int TrainManager::processUpdates_(ITrainObject* obj)
{
    // An object without a request is left untouched, with nothing accepted or sent.
    if (!obj->requested()) {
        return 0;
    }
    // Accepting comes first, so that undeployed() below is asked about the object with the request
    // taken over. If nothing is undeployed then, no update is sent.
    obj->acceptChange();
    if (typeOf_(obj) == OBJECT_TYPE_SETTINGS) {
        obj->managerInterpreter();
        obj->deployChange();
    } else if (obj->undeployed()) {
        sendUpdate__(obj);
        obj->deployChange();
    }
    return 0;
}

void TrainManager::processUnprocessed(ITrainObject* obj)
{
    (void)obj;
}

void TrainManager::sendUpdate__(ITrainObject* obj)
{
    std::unique_ptr<ICommand> cmd(CCommandFactory::getInstance(CMD_TYPE_SET,
                                                               static_cast<command_subject_t>(typeOf_(obj)),
                                                               parameter::CONTAINER_TYPE_SINGLE, obj, RUVOIZE_UPDATE));
    LOGGER("sending loc object", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    sendTo_(MANAGER_TYPE_DATABASE, cmd.get());
}

} // namespace railroadcontrol
} // namespace norvane
