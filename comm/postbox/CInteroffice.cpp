/*
 * Couples a manager's inbox and its outbox to the central queue with a buffer on each side.
 * Incoming messages go from the inbox to rxQueue__ in task() or awaitMessage(), and receive()
 * takes them only from there, so one of those two must run first. Outgoing ones go straight to the
 * outbox or wait in txQueue__, which send(), task() and flush() drain through sendOne__().
 */
#include "comm/postbox/CInteroffice.h"

#include "comm/message/CManagerMessage.h"

namespace norvane {
namespace railroadcontrol {

const char* const CInteroffice::POSTCENTRAL_NAME = "com";

CInteroffice::CInteroffice(uint8_t, const char* name, bool standalone)
    : inbox__(nullptr), outbox__(nullptr), rxQueue__(), txQueue__(POSTCENTRAL_NAME), sent__(0)
{
    if (!standalone) {
        inbox__ = new CInbox(name);
        outbox__ = new COutbox(POSTCENTRAL_NAME);
    }
}

CInteroffice::~CInteroffice()
{
    // txQueue__ deletes its own messages; received ones that nobody fetched are plain pointers and
    // must be deleted here.
    for (IMessage* message : rxQueue__) {
        delete message;
    }
    delete inbox__;
    delete outbox__;
}

int CInteroffice::send(Address sender, Address receiver, ICommand* command)
{
    if (outbox__ == nullptr) {
        return -1;
    }
    // Counted before the outcome is known, so a message refused below counts too; one turned away
    // for want of an outbox does not.
    ++sent__;
    IMessage* message = new CManagerMessage(sender, receiver, command);
    bool now = false;
    if (outbox__->connectionState() == COutbox::CONNECTED) {
        // Older messages must leave first: with two waiting and room for one, one stays, `now` is
        // false and the new message goes behind it.
        flush__();
        now = txQueue__.empty();
    }
    return outbox__->sendOrKeep(message, now, txQueue__, "not sent");
}

void CInteroffice::flush__()
{
    while (sendOne__()) {
    }
}

bool CInteroffice::sendOne__()
{
    // A refused message is dropped and does not count: the next one may go.
    while (!txQueue__.empty()) {
        COutbox::send_result_t result = outbox__->sendOrDrop(txQueue__.front(), "not sent");
        if (result == COutbox::SEND_RESULT_RETRY) {
            return false;
        }
        // Sent or refused, sendOrDrop() has deleted the message, so its entry must leave the list
        // before front() is read again.
        txQueue__.pop();
        if (result == COutbox::SEND_RESULT_SENT) {
            return true;
        }
    }
    return false;
}

IMessage* CInteroffice::receive()
{
    if (rxQueue__.empty()) {
        return nullptr;
    }
    IMessage* message = rxQueue__.front();
    rxQueue__.pop_front();
    return message;
}

void CInteroffice::task()
{
    if (inbox__ != nullptr) {
        IMessage* message = inbox__->receive();
        if (message != nullptr) {
            rxQueue__.push_back(message);
        }
    }
    if (outbox__ == nullptr) {
        return;
    }
    if (outbox__->connectionState() != COutbox::CONNECTED) {
        outbox__->connect();
        return;
    }
    sendOne__();
}

void CInteroffice::awaitMessage()
{
    if (inbox__ == nullptr) {
        return;
    }
    IMessage* message = inbox__->awaitMessage();
    if (message != nullptr) {
        rxQueue__.push_back(message);
    }
}

int CInteroffice::inboxQueueId() const
{
    return inbox__ != nullptr ? inbox__->queueId() : -1;
}

void CInteroffice::flush()
{
    if (outbox__ == nullptr) {
        return;
    }
    if (outbox__->connectionState() != COutbox::CONNECTED && outbox__->connect() != 0) {
        return;
    }
    flush__();
}

void CInteroffice::stopping()
{
    if (outbox__ != nullptr) {
        outbox__->stopping();
    }
}

size_t CInteroffice::numInMessages() const
{
    return rxQueue__.size();
}

size_t CInteroffice::numOutMessages() const
{
    return txQueue__.size();
}

uint64_t CInteroffice::numSent() const
{
    return sent__;
}

} // namespace railroadcontrol
} // namespace norvane
