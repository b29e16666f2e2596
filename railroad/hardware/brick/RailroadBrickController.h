#ifndef NORVANE_RAILROAD_HARDWARE_BRICK_RAILROADBRICKCONTROLLER_H
#define NORVANE_RAILROAD_HARDWARE_BRICK_RAILROADBRICKCONTROLLER_H

#include <cstddef>
#include <list>

#include "railroad/hardware/brick/BrickWM.h"
#include "template/observer/IObserver.h"

namespace norvane {
namespace hardware {

// The working mode of one brick and the device messages that came before
// the mode existed. The base manager keeps one per brick with a plug, and
// one per brick it releases from its bootloader.
class RailroadBrickController : public IObserver {
public:
    // Device status messages kept for a mode that does not exist yet.
    static const size_t MAX_KEPT_MESSAGES = 64;

    RailroadBrickController();
    ~RailroadBrickController() override;

    // Observes the brick; a null brick only makes the controller inactive.
    void connect(Brick* brick);
    // Stops observing and deletes the mode; the brick stays stored.
    void disconnect();
    // Creates the mode of `type` unless a mode exists: a mode keeps its type
    // until disconnect. Always 0.
    int setWorkingMode(brick_working_mode_type_t type, Brick* brick, int channels);
    BrickWM* getWorkingMode() const;
    // -1 without a mode.
    int addObject(railroadcontrol::IBaseObject* object, int channel);
    void removeObject(railroadcontrol::IBaseObject* object);
    // The mode's updateWorker, then the kept messages, oldest first.
    void updateWorker();
    // To the mode, or kept (device status messages) until a mode exists.
    // The caller keeps `msg`.
    int processMessage(protocols::IApplicationMsg* msg);
    int processBootloaderMessage(protocols::IApplicationMsg* msg);
    // The mode's turn: 1 when it gave its brick up.
    int task();
    bool isActive() const;

    void processUpdate(Observable* subject) override;

    RailroadBrickController(const RailroadBrickController&) = delete;
    RailroadBrickController& operator=(const RailroadBrickController&) = delete;

protected:
    // The mode of one type on the brick.
    virtual BrickWM* createWorkingMode_(brick_working_mode_type_t type, Brick* brick, int channels);

private:
    bool active__;
    Brick* brick__;
    BrickWM* brickWorkingMode__;
    std::list<protocols::IApplicationMsg*> missedMessages__;
};

} // namespace hardware
} // namespace norvane

#endif
