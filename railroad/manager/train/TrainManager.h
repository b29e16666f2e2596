#ifndef NORVANE_RAILROAD_MANAGER_TRAIN_TRAINMANAGER_H
#define NORVANE_RAILROAD_MANAGER_TRAIN_TRAINMANAGER_H

#include "railroad/manager/RailroadManager.h"

namespace norvane {
namespace railroadcontrol {

enum train_manager_states_t {
    TRAIN_MANAGER_STATE_POR = 0,
    TRAIN_MANAGER_STATE_ASK_FOR_OBJECTS = 1,
    TRAIN_MANAGER_STATE_WAIT_FOR_OBJECTS = 2,
    TRAIN_MANAGER_STATE_WAIT_FOR_TRACKPLANMANAGER = 3,
    TRAIN_MANAGER_STATE_RUN = 4
};

// The owner of locomotives and waggons. At start it fetches them and waits
// for the plan manager; then it passes every change on: new objects in full
// to the web manager (trains also to the base manager), changed parameters
// to the database manager.
class TrainManager : public RailroadManager<ITrainObject*> {
public:
    // The sleep of a waiting or running turn, in milliseconds.
    static const long TURN_PAUSE_MS = 100;

    explicit TrainManager(hardware::Brain* brain);
    // Frees the objects of the store; the catalogues are the process's.
    ~TrainManager() override;

    // One step of the state machine. Always 0.
    int task() override;
    train_manager_states_t state() const;

    void processUnprocessed(ITrainObject* obj);

protected:
    int processUpdates_(ITrainObject* obj) override;
    int processNew_(ITrainObject* obj) override;

private:
    void run__();
    // Sends the object's changed parameters to the database manager.
    void sendUpdate__(ITrainObject* obj);

    train_manager_states_t state__;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
