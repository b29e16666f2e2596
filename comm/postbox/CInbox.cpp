#include "comm/postbox/CInbox.h"

#include <cstring>

#include "comm/message/CMessage.h"

namespace norvane {
namespace railroadcontrol {

namespace {

// Empty, oversize and refused messages passed over in one call at most, so
// that a writer who sends nothing else cannot keep the call going.
const int SKIPPED_MAX = 100;

} // namespace

CInbox::CInbox(const char* name)
    : CPostbox(name, INBOX), buf__(new char[BUFFER_SIZE]),
      queue__(dynamic_cast<interfaces::CMessageQueue*>(interface_))
{
    std::memset(buf__, 0, BUFFER_SIZE);
}

CInbox::~CInbox()
{
    delete[] buf__;
}

IMessage* CInbox::receive()
{
    return take__(false);
}

IMessage* CInbox::awaitMessage()
{
    return take__(true);
}

int CInbox::queueId() const
{
    return queue__ != nullptr ? queue__->id : -1;
}

IMessage* CInbox::take__(bool wait)
{
    if (interface_ == nullptr) {
        return nullptr;
    }
    for (int skipped = 0; skipped <= SKIPPED_MAX; ++skipped) {
        // Only the first look waits: what it passed over may have more behind it.
        const bool waiting = wait && skipped == 0 && queue__ != nullptr;
        // The queue ends each text it hands over with a zero byte.
        if ((waiting ? queue__->receiveWaiting(buf__, BUFFER_SIZE) : interface_->receive(buf__, BUFFER_SIZE)) != 1) {
            if (queue__ != nullptr && queue__->lastReceiveSkipped()) {
                continue;
            }
            return nullptr;
        }
        CMessage* message = new CMessage();
        if (message->deserializeInRange(buf__)) {
            return message;
        }
        delete message;
    }
    return nullptr;
}

} // namespace railroadcontrol
} // namespace norvane
