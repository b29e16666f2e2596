#ifndef NORVANE_RAILROAD_MANAGER_COMMUNICATIONMANAGER_H
#define NORVANE_RAILROAD_MANAGER_COMMUNICATIONMANAGER_H

#include "comm/postbox/CPostoffice.h"
#include "hardware/CManager.h"
#include "railroad/manager/RailroadManagerDefinitions.h"

namespace norvane {
namespace hardware {
class Brain;
} // namespace hardware

namespace railroadcontrol {

// The hub between the manager processes: reads the queue "com", which every
// manager's outbox writes to, and passes each message on to the inbox queue
// of its receiver, chosen by the receiver's manager id alone. It holds no
// objects and has no states: it forwards from its first turn on. A turn
// takes every message waiting in "com", up to a bound, and re-sends waiting
// messages while their queues take them. A turn that moved nothing ends with
// a wait for the next message to reach "com", or, while messages wait for a
// queue that cannot take them yet, with a pause.
class CommunicationManager : public CManager, public RailroadManagerDefinitions {
public:
    // The manager "com" of the board's serial, with outboxes to the queues
    // "train", "db", "base", "web" and "plan"; they open on later turns, once
    // their managers have made them.
    explicit CommunicationManager(hardware::Brain* brain);
    ~CommunicationManager() override;

    // Drops a message addressed to the communication manager itself (same
    // serial) without a word and hands every other one to the post office,
    // which keeps each receiver's messages in order, lets them wait while
    // their queue is not there or full, and logs "RECEIVER NOT FOUND" with
    // the manager name for a receiver it has no outbox for. A message of a
    // manager to itself is its stop mark: refusals of its queue are told
    // once, as a warning, from then on. Always 0.
    int interpreter() override;
    // One turn of the post office. When neither the inbox nor the post
    // office moved a message in this turn, a wait for the inbox, or a pause
    // of 100 µs while messages wait for their queues. Always 0.
    int task() override;
    void subscribe() override;
    void unsubscribe() override;

protected:
    // At a stop, once the other managers have handed their last messages
    // over: passes on what waits in "com" and ends once nothing for the
    // database manager waits, or at the deadline.
    void finishAtStop_(uint64_t deadlineUs) override;

    CPostoffice postoffice_;

private:
    // Messages taken from the inbox or sent from the waiting lists in this turn.
    size_t movedThisTurn__;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
