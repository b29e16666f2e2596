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
    // Messages handled before one turn at most: every waiting one, so that
    // edits coming faster than one per pause do not pile up in the inbox; the
    // bound only keeps an endless stream from holding the turn's work back.
    static const size_t MESSAGES_PER_TURN = 10000;

    explicit TrainManager(hardware::Brain* brain);
    // Frees the objects of the store; the catalogues are the process's.
    ~TrainManager() override;

    // One step of the state machine. Always 0.
    int task() override;
    train_manager_states_t state() const;

    void processUnprocessed(ITrainObject* obj);

protected:
    // At a stop: takes everything the communication manager had for it, up
    // to its own stop mark, and hands every change of its objects to the
    // database manager before it ends.
    void finishAtStop_(uint64_t deadlineUs) override;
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
