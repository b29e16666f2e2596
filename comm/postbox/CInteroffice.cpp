#include "comm/postbox/CInteroffice.h"

#include "comm/message/CManagerMessage.h"
#include "tools/CLogger.h"

namespace norvane {
namespace railroadcontrol {

using tools::CLogger;
using tools::LOG_LEVEL_BASIC;

const char* const CInteroffice::POSTCENTRAL_NAME = "com";

CInteroffice::CInteroffice(uint8_t, const char* name, bool standalone)
    : inbox__(nullptr), outbox__(nullptr), rxQueue__(), txQueue__()
{
    if (!standalone) {
        inbox__ = new CInbox(name);
        outbox__ = new COutbox(POSTCENTRAL_NAME);
    }
}

CInteroffice::~CInteroffice()
{
    for (IMessage* message : rxQueue__) {
        delete message;
    }
    for (IMessage* message : txQueue__) {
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
    IMessage* message = new CManagerMessage(sender, receiver, command);
    if (outbox__->connectionState() == COutbox::CONNECTED) {
        flush__();
        if (txQueue__.empty()) {
            COutbox::send_result_t result = outbox__->send(message);
            if (result == COutbox::SEND_RESULT_SENT) {
                delete message;
                return 0;
            }
            if (result == COutbox::SEND_RESULT_RETRY) {
                CLogger::getInstance()->warning(
                    LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                    "queue %s takes no message now, kept for a later turn: %s", outbox__->name.get(),
                    COutbox::summary(*message, static_cast<size_t>(message->serializedLength())).c_str());
                txQueue__.push_back(message);
                return 0;
            }
        }
    }
    // Waiting messages must all be sendable: a refused one would stay first for ever.
    size_t length = static_cast<size_t>(message->serializedLength());
    if (length > static_cast<size_t>(COutbox::MESSAGE_LENGTH_MAX)) {
        CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                      "message too long for a queue, not sent: %s",
                                      COutbox::summary(*message, length).c_str());
        delete message;
        return -1;
    }
    txQueue__.push_back(message);
    return 0;
}

void CInteroffice::flush__()
{
    while (!txQueue__.empty() && outbox__->send(txQueue__.front()) == COutbox::SEND_RESULT_SENT) {
        delete txQueue__.front();
        txQueue__.pop_front();
    }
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
    if (!txQueue__.empty() && outbox__->send(txQueue__.front()) == COutbox::SEND_RESULT_SENT) {
        delete txQueue__.front();
        txQueue__.pop_front();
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

} // namespace railroadcontrol
} // namespace norvane
