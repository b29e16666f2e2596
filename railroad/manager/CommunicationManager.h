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
// objects and has no states: it forwards from its first turn on.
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
    // the manager name for a receiver it has no outbox for. Always 0.
    int interpreter() override;
    // One turn of the post office, then a pause of 100 µs. Always 0.
    int task() override;
    void subscribe() override;
    void unsubscribe() override;

protected:
    CPostoffice postoffice_;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
