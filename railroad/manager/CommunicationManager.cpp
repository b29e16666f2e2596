#include "railroad/manager/CommunicationManager.h"

#include <unistd.h>

#include <map>
#include <string>

#include "hardware/brain/Brain.h"
#include "tools/ClockSource.h"
#include "tools/Delay.h"

namespace norvane {
namespace railroadcontrol {

namespace {

// The pause at the end of a turn while messages wait for a queue that cannot
// take them yet: the queue is looked at again soon, and the processor is left
// to the others meanwhile.
const long TURN_PAUSE_US = 100;

// Messages taken from the inbox, and waiting messages sent, in one turn at
// most: a burst on one side leaves the other its turn.
const size_t MESSAGES_PER_TURN = 1000;

// The look at the queues while the stopping manager waits for a receiver.
const useconds_t STOP_LOOK_US = 1000;

// The managers the communication manager delivers to, in the order their
// outboxes are made.
const manager_type_t DESTINATIONS[] = {MANAGER_TYPE_TRAIN, MANAGER_TYPE_DATABASE, MANAGER_TYPE_BASE,
                                       MANAGER_TYPE_WEB, MANAGER_TYPE_PLAN};

std::map<uint8_t, std::string> queueNames()
{
    std::map<uint8_t, std::string> names;
    for (const std::pair<const uint8_t, const char*>& name : RailroadManagerDefinitions::manager_names) {
        names[name.first] = name.second;
    }
    return names;
}

} // namespace

CommunicationManager::CommunicationManager(hardware::Brain* brain)
    : CManager(brain->serial(), MANAGER_TYPE_COMMUNICATOR, manager_names.at(MANAGER_TYPE_COMMUNICATOR), false),
      RailroadManagerDefinitions(), postoffice_(MANAGER_TYPE_COMMUNICATOR, queueNames()), movedThisTurn__(0)
{
    messagesPerTurn_ = MESSAGES_PER_TURN;
    for (manager_type_t destination : DESTINATIONS) {
        postoffice_.createOutbox(destination);
    }
}

CommunicationManager::~CommunicationManager() {}

int CommunicationManager::interpreter()
{
    if (rxMsg_ == nullptr) {
        return 0;
    }
    ++movedThisTurn__;
    if (rxMsg_->receiver() == address_) {
        delete rxMsg_;
    } else {
        if (isStopMark_(*rxMsg_)) {
            // A manager's stop mark: its queue goes soon, and what is still
            // sent to it is the stop's loss, not a fault.
            COutbox* outbox = postoffice_.getOutbox(rxMsg_->receiver());
            if (outbox != nullptr) {
                outbox->stopping();
            }
        }
        postoffice_.send(rxMsg_);
    }
    rxMsg_ = nullptr;
    return 0;
}

int CommunicationManager::task()
{
    movedThisTurn__ += postoffice_.task(MESSAGES_PER_TURN);
    if (movedThisTurn__ == 0) {
        // Nothing to pass on: the next message to come is the only work.
        if (postoffice_.numOutMessages() == 0) {
            awaitMessage_();
        } else {
            tools::Delay::getInstance()->us(TURN_PAUSE_US);
        }
    }
    movedThisTurn__ = 0;
    return 0;
}

void CommunicationManager::finishAtStop_(uint64_t deadlineUs)
{
    postoffice_.stopping();
    Address database(address_.serial(), MANAGER_TYPE_DATABASE);
    tools::ClockSource* clock = tools::ClockSource::getInstance();
    // Bounded in looks as well, for a clock that stands.
    for (uint64_t looks = 0; clock->microseconds() < deadlineUs && looks < STOP_FINISH_US / STOP_LOOK_US;) {
        size_t moved = drainInbox_(0, deadlineUs) + postoffice_.task(MESSAGES_PER_TURN);
        if (moved == 0) {
            if (postoffice_.numOutMessages(database) == 0) {
                break;
            }
            usleep(STOP_LOOK_US);
            ++looks;
        }
    }
}

void CommunicationManager::subscribe() {}

void CommunicationManager::unsubscribe() {}

} // namespace railroadcontrol
} // namespace norvane
