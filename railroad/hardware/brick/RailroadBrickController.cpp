/*
 * Gives a brick its working mode and passes objects, messages and periodic work on to it.
 * setWorkingMode creates the mode, which the controller owns and deletes; the brick is merely
 * referenced and observed between connect and disconnect. Device status messages that arrive
 * before a mode exists are copied into a bounded queue, and updateWorker replays them once there
 * is one. Objects can be added only after the mode has been set.
 */
#include "railroad/hardware/brick/RailroadBrickController.h"

#include "railroad/hardware/brick/BrickWMDigitalBus.h"
#include "railroad/hardware/brick/BrickWMMux.h"
#include "railroad/hardware/brick/BrickWMTrain.h"
#include "comm/protocols/application/ruvo/RuvoAppMsg.h"
#include "railroad/hardware/brick/BrickWMBox.h"
#include "railroad/hardware/brick/BrickWMCharlie.h"
#include "railroad/hardware/brick/BrickWMSwitchRail.h"
#include "tools/CLogger.h"

namespace norvane {
namespace hardware {

using protocols::IApplicationMsg;
using tools::LOG_LEVEL_BASIC;

RailroadBrickController::RailroadBrickController()
    : active__(false), brick__(nullptr), brickWorkingMode__(nullptr), missedMessages__()
{
}

RailroadBrickController::~RailroadBrickController()
{
    LOGGER("deleting railroadbrickcontroller", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    // After disconnect active__ is false, so the brick is not touched again here. While the
    // controller is active, the brick must still exist at this point.
    if (active__ && brick__ != nullptr) {
        brick__->unregisterObserver(this);
    }
    delete brickWorkingMode__;
    // Copies that updateWorker never replayed still belong to the queue.
    for (IApplicationMsg* kept : missedMessages__) {
        delete kept;
    }
}

void RailroadBrickController::connect(Brick* brick)
{
    if (brick == nullptr) {
        active__ = false;
        return;
    }
    active__ = true;
    brick__ = brick;
    brick__->registerObserver(this);
}

// Removes the mode, which is what allows setWorkingMode to create one of another type. The brick
// pointer and the kept messages stay.
void RailroadBrickController::disconnect()
{
    if (brick__ != nullptr) {
        brick__->unregisterObserver(this);
    }
    if (brickWorkingMode__ != nullptr) {
        delete brickWorkingMode__;
        brickWorkingMode__ = nullptr;
        LOGGER("_brickWorkingMode deleted", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    }
    active__ = false;
}

// The first mode stays in place: a later call with another type changes nothing about it and still
// returns 0. The result is also 0 when the type is out of range and no mode was created, so
// callers have to check getWorkingMode.
int RailroadBrickController::setWorkingMode(brick_working_mode_type_t type, Brick* brick, int channels)
{
    brick__ = brick;
    if (brickWorkingMode__ != nullptr) {
        if (brickWorkingMode__->getType() == type) {
            LOGGER("right brick working mode already set", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        }
        return 0;
    }
    brickWorkingMode__ = createWorkingMode_(type, brick__, channels);
    return 0;
}

BrickWM* RailroadBrickController::createWorkingMode_(brick_working_mode_type_t type, Brick* brick, int channels)
{
    // Depends on TRAIN being the lowest and DUMMY the highest value of the enum. A type outside
    // gets no mode, and the controller goes on keeping messages as before.
    if (type < BRICK_WORKING_MODE_TRAIN || type > BRICK_WORKING_MODE_DUMMY) {
        return nullptr;
    }
    switch (type) {
    case BRICK_WORKING_MODE_TRAIN:
        return new BrickWMTrain(brick, channels);
    case BRICK_WORKING_MODE_DIGITALBUS:
        return new BrickWMDigitalBus(brick, channels);
    case BRICK_WORKING_MODE_MUX:
        return new BrickWMMux(brick, channels);
    case BRICK_WORKING_MODE_SWITCH_RAIL:
        return new BrickWMSwitchRail(brick, channels);
    case BRICK_WORKING_MODE_BOX:
        return new BrickWMBox(brick, channels);
    case BRICK_WORKING_MODE_CHARLIE:
        return new BrickWMCharlie(brick, channels);
    default:
        break;
    }
    // Until a type has a class of its own, its mode is the plain one.
    return new BrickWM(brick, type);
}

BrickWM* RailroadBrickController::getWorkingMode() const
{
    return brickWorkingMode__;
}

// Returns -1 when there is no mode to take the object; otherwise 0, whatever the mode itself
// returned.
int RailroadBrickController::addObject(railroadcontrol::IBaseObject* object, int channel)
{
    if (brickWorkingMode__ == nullptr) {
        return -1;
    }
    brickWorkingMode__->addObject(object, channel);
    return 0;
}

void RailroadBrickController::removeObject(railroadcontrol::IBaseObject* object)
{
    if (brickWorkingMode__ != nullptr) {
        brickWorkingMode__->removeObject(object);
    }
}

void RailroadBrickController::updateWorker()
{
    if (brickWorkingMode__ == nullptr) {
        return;
    }
    brickWorkingMode__->updateWorker();
    // Replays in order of arrival, after the mode's own update. Each copy is deleted right after
    // processing, so a mode must not hold on to the pointer.
    while (!missedMessages__.empty()) {
        IApplicationMsg* kept = missedMessages__.front();
        missedMessages__.pop_front();
        brickWorkingMode__->processMessageFromBrick(kept);
        delete kept;
    }
}

// The caller keeps ownership of the message in every case: a mode gets it for the duration of the
// call, and without a mode a copy is queued. Messages that are not device status messages are
// dropped with 0 when no mode exists.
int RailroadBrickController::processMessage(IApplicationMsg* msg)
{
    if (brickWorkingMode__ != nullptr) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "BrickWorkingMode vorhanden, Typ: %d",
               static_cast<int>(brickWorkingMode__->getType()));
        return brickWorkingMode__->processMessageFromBrick(msg);
    }
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Nachricht evtl. aufbewahren, msg->type(): %d",
           static_cast<int>(msg->getAppProtType()));
    protocols::RuvoAppMsg* status = dynamic_cast<protocols::RuvoAppMsg*>(msg);
    if (status == nullptr) {
        return 0;
    }
    // When the queue is full the newest message is the one lost; those already kept stay in order.
    if (missedMessages__.size() >= MAX_KEPT_MESSAGES) {
        tools::CLogger::getInstance()->warning("kept messages full: device status message dropped", LOG_LEVEL_BASIC,
                                               __FILE__, __LINE__, __FUNCTION__);
        return 0;
    }
    missedMessages__.push_back(new protocols::RuvoAppMsg(*status));
    return 0;
}

// Unlike device status messages, these are not kept for later: without a mode they are dropped and
// the result is 0.
int RailroadBrickController::processBootloaderMessage(IApplicationMsg* msg)
{
    return brickWorkingMode__ != nullptr ? brickWorkingMode__->processBootloaderMessage(msg) : 0;
}

int RailroadBrickController::task()
{
    return brickWorkingMode__ != nullptr ? brickWorkingMode__->task() : 0;
}

bool RailroadBrickController::isActive() const
{
    return active__;
}

void RailroadBrickController::processUpdate(Observable* subject)
{
    // A subject that is not a brick is ignored and stays registered.
    if (dynamic_cast<Brick*>(subject) == nullptr) {
        return;
    }
    if (active__) {
        LOGGER("notification from brick received", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return;
    }
    // The registration can outlast active__, for instance after connect(nullptr); the first
    // notification received while inactive ends it.
    subject->unregisterObserver(this);
    LOGGER("ERROR: Notified but inactive", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
}

} // namespace hardware
} // namespace norvane
