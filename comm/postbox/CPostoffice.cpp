#include "comm/postbox/CPostoffice.h"

#include <set>

#include "tools/CLogger.h"

namespace norvane {
namespace railroadcontrol {

using tools::CLogger;
using tools::LOG_LEVEL_BASIC;

CPostoffice::CPostoffice(uint8_t, const std::map<uint8_t, std::string>& names)
    : outboxes__(), names__(names), txQueue__()
{
}

CPostoffice::~CPostoffice()
{
    for (IMessage* message : txQueue__) {
        delete message;
    }
    for (COutbox* outbox : outboxes__) {
        delete outbox;
    }
}

void CPostoffice::createOutbox(uint8_t id)
{
    auto name = names__.find(id);
    if (name == names__.end()) {
        CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                      "CPostoffice: no queue name for manager %d, no outbox made",
                                      static_cast<int>(id));
        return;
    }
    outboxes__.push_back(new COutbox(name->second.c_str()));
}

void CPostoffice::deleteOutbox(uint8_t)
{
    LOGGER("Error! CPostoffice: deleteOutbox not implemented yet!", LOG_LEVEL_BASIC, __FILE__, __LINE__,
           __FUNCTION__);
}

COutbox* CPostoffice::getOutbox(Address receiver)
{
    auto name = names__.find(receiver.type());
    if (name == names__.end()) {
        return nullptr;
    }
    for (COutbox* outbox : outboxes__) {
        if (outbox->name == name->second.c_str()) {
            return outbox;
        }
    }
    return nullptr;
}

bool CPostoffice::isWaitingFor__(const COutbox* outbox)
{
    for (IMessage* message : txQueue__) {
        if (getOutbox(message->receiver()) == outbox) {
            return true;
        }
    }
    return false;
}

int CPostoffice::send(IMessage* message)
{
    if (message == nullptr) {
        return -1;
    }
    Address receiver = message->receiver();
    COutbox* outbox = getOutbox(receiver);
    if (outbox == nullptr) {
        LOGGER("RECEIVER NOT FOUND", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        auto name = names__.find(receiver.type());
        if (name != names__.end()) {
            LOGGER(name->second, LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        }
        CLogger::getInstance()->error(
            LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "message not delivered: %s",
            COutbox::summary(*message, static_cast<size_t>(message->serializedLength())).c_str());
        delete message;
        return -1;
    }
    return outbox->sendOrKeep(message, !isWaitingFor__(outbox), txQueue__, "not delivered");
}

void CPostoffice::task()
{
    for (COutbox* outbox : outboxes__) {
        if (outbox->connectionState() != COutbox::CONNECTED) {
            outbox->connect();
        }
    }
    // The oldest message that can leave now; a message never overtakes an
    // older one for the same receiver. A refused message is dropped and does
    // not count: the next one may go.
    std::set<const COutbox*> waitingOutboxes;
    for (auto waiting = txQueue__.begin(); waiting != txQueue__.end();) {
        COutbox* outbox = getOutbox((*waiting)->receiver());
        if (outbox == nullptr || waitingOutboxes.count(outbox) != 0) {
            ++waiting;
            continue;
        }
        COutbox::send_result_t result = outbox->sendOrDrop(*waiting, "not delivered");
        if (result == COutbox::SEND_RESULT_RETRY) {
            waitingOutboxes.insert(outbox);
            ++waiting;
            continue;
        }
        waiting = txQueue__.erase(waiting);
        if (result == COutbox::SEND_RESULT_SENT) {
            return;
        }
    }
}

size_t CPostoffice::numOutMessages() const
{
    return txQueue__.size();
}

} // namespace railroadcontrol
} // namespace norvane
