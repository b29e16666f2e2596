#include "comm/postbox/CInbox.h"

#include <cstring>

#include "comm/message/CMessage.h"
#include "system/interfaces/msgqueue/CMessageQueue.h"

namespace norvane {
namespace railroadcontrol {

namespace {

// What one queue message can fill of the buffer, with its end mark.
const size_t USED_BYTES = interfaces::my_message::MAX_LENGTH + 1;

} // namespace

CInbox::CInbox(const char* name) : CPostbox(name, INBOX), buf__(new char[BUFFER_SIZE])
{
    std::memset(buf__, 0, BUFFER_SIZE);
}

CInbox::~CInbox()
{
    delete[] buf__;
}

IMessage* CInbox::receive()
{
    if (interface_ == nullptr) {
        return nullptr;
    }
    // The queue tells that a message came, not how long it is: the last byte
    // stays zero, and the bytes a message used are zeroed after reading, so
    // the reader always sees exactly one terminated text.
    if (interface_->receive(buf__, BUFFER_SIZE - 1) != 1) {
        return nullptr;
    }
    CMessage* message = new CMessage();
    message->deserialize(buf__);
    std::memset(buf__, 0, USED_BYTES);
    return message;
}

} // namespace railroadcontrol
} // namespace norvane
