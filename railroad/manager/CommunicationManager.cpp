#include "railroad/manager/CommunicationManager.h"

#include <map>
#include <string>

#include "hardware/brain/Brain.h"
#include "tools/Delay.h"

namespace norvane {
namespace railroadcontrol {

namespace {

// The pause at the end of every turn: forwarding adds little delay, and an
// idle manager leaves the processor to the others.
const long TURN_PAUSE_US = 100;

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
      RailroadManagerDefinitions(), postoffice_(MANAGER_TYPE_COMMUNICATOR, queueNames())
{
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
    if (rxMsg_->receiver() == address_) {
        delete rxMsg_;
    } else {
        postoffice_.send(rxMsg_);
    }
    rxMsg_ = nullptr;
    return 0;
}

int CommunicationManager::task()
{
    postoffice_.task();
    tools::Delay::getInstance()->us(TURN_PAUSE_US);
    return 0;
}

void CommunicationManager::subscribe() {}

void CommunicationManager::unsubscribe() {}

} // namespace railroadcontrol
} // namespace norvane
