/*
 * Routes messages to one of several outboxes by the receiver's manager id. outboxes__ and
 * txQueue__ run in parallel: one index means an outbox and its waiting list, and indexOf__()
 * yields that index. send() tries the queue at once only when nothing waits for that receiver,
 * while task() connects outboxes and drains the lists by age. createOutbox() has to run for an id
 * before messages to it can be sent.
 */
#include "comm/postbox/CPostoffice.h"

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
    for (CWaitingMessages* waiting : txQueue__) {
        delete waiting;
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
    // Both vectors grow together here and must keep equal length and order, since one index serves
    // both.
    outboxes__.push_back(new COutbox(name->second.c_str()));
    txQueue__.push_back(new CWaitingMessages(name->second));
}

void CPostoffice::deleteOutbox(uint8_t)
{
    LOGGER("Error! CPostoffice: deleteOutbox not implemented yet!", LOG_LEVEL_BASIC, __FILE__, __LINE__,
           __FUNCTION__);
}

size_t CPostoffice::indexOf__(const Address& receiver) const
{
    // Two lookups, from id to queue name and from name to outbox. The first match wins, so a
    // second outbox made for the same id is never chosen.
    auto name = names__.find(receiver.type());
    if (name == names__.end()) {
        return outboxes__.size();
    }
    for (size_t index = 0; index < outboxes__.size(); ++index) {
        if (outboxes__[index]->name == name->second.c_str()) {
            return index;
        }
    }
    return outboxes__.size();
}

COutbox* CPostoffice::getOutbox(Address receiver)
{
    size_t index = indexOf__(receiver);
    return index < outboxes__.size() ? outboxes__[index] : nullptr;
}

int CPostoffice::send(IMessage* message)
{
    if (message == nullptr) {
        return -1;
    }
    Address receiver = message->receiver();
    size_t index = indexOf__(receiver);
    if (index == outboxes__.size()) {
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
    CWaitingMessages& waiting = *txQueue__[index];
    // Sending past a list that is not empty would overtake older messages, so the new one then
    // joins the end, whether or not the queue has room.
    return outboxes__[index]->sendOrKeep(message, waiting.empty(), waiting, "not delivered");
}

size_t CPostoffice::task(size_t most)
{
    for (COutbox* outbox : outboxes__) {
        if (outbox->connectionState() != COutbox::CONNECTED) {
            outbox->connect();
        }
    }
    // The oldest waiting message whose queue takes it now, again and again;
    // a message never overtakes an older one for the same receiver. A refused
    // message is dropped and does not count: the next one may go.
    size_t sent = 0;
    if (numOutMessages() == 0) {
        return sent;
    }
    // Marks the lists to leave alone for the rest of this call only. An outbox that is still not
    // connected ends up marked too, since its send asks for a retry.
    std::vector<bool> full(outboxes__.size(), false);
    while (sent < most) {
        size_t oldest = outboxes__.size();
        for (size_t index = 0; index < outboxes__.size(); ++index) {
            // Picks the list whose front has the lowest order. With fronts 7, 3 and 5 the second
            // list is tried; if its queue is full, the next pass picks 5, so the third list goes
            // ahead of it.
            if (!full[index] && !txQueue__[index]->empty() &&
                (oldest == outboxes__.size() || txQueue__[index]->frontOrder() < txQueue__[oldest]->frontOrder())) {
                oldest = index;
            }
        }
        if (oldest == outboxes__.size()) {
            break;
        }
        CWaitingMessages& waiting = *txQueue__[oldest];
        COutbox::send_result_t result = outboxes__[oldest]->sendOrDrop(waiting.front(), "not delivered");
        if (result == COutbox::SEND_RESULT_RETRY) {
            full[oldest] = true;
            continue;
        }
        // The message is already deleted at this point; pop() works on the list's entry alone.
        waiting.pop();
        if (result == COutbox::SEND_RESULT_SENT) {
            ++sent;
        }
    }
    return sent;
}

size_t CPostoffice::numOutMessages() const
{
    size_t count = 0;
    for (const CWaitingMessages* waiting : txQueue__) {
        count += waiting->size();
    }
    return count;
}

size_t CPostoffice::numOutMessages(Address receiver) const
{
    size_t index = indexOf__(receiver);
    // A receiver without an outbox gets the index past the end and counts as 0.
    return index < txQueue__.size() ? txQueue__[index]->size() : 0;
}

void CPostoffice::stopping()
{
    for (COutbox* outbox : outboxes__) {
        outbox->stopping();
    }
}

} // namespace railroadcontrol
} // namespace norvane
