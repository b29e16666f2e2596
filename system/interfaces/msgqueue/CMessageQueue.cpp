#include "system/interfaces/msgqueue/CMessageQueue.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "tools/CLogger.h"
#include "tools/Configuration.h"

using norvane::tools::CLogger;
using norvane::tools::Configuration;
using norvane::tools::LOG_LEVEL_BASIC;
using norvane::tools::LOG_LEVEL_OFF;

namespace norvane {
namespace interfaces {

namespace {

// Only the owner (the system runs as root) may read or write a queue.
const int QUEUE_PERMISSIONS = 0600;
// A leftover queue of an earlier run is removed and created afresh at most this often.
const int CREATE_ATTEMPTS = 3;
const char* const MSGMAX_FILE = "/proc/sys/kernel/msgmax";

} // namespace

CMessageQueue::CMessageQueue(const char* name)
    : CInterface(INTERFACE_TYPE_MSGQUEUE), id(-1), key(0), keyword__(nullptr), type__(INTERACE_SUBTYPE_UNKNOWN),
      sendFailing__(false), quiet__(false), lastSendError__(0), receiveSkipped__(false)
{
    keyword__ = strdup(name == nullptr ? "" : name);
    clearBuffer__(&rxBuf);
    clearBuffer__(&txBuf);
    std::memset(&queue, 0, sizeof(queue));
    genKey__();
}

CMessageQueue::~CMessageQueue()
{
    if (type__ == INTERFACE_SUBTYPE_SERVER) {
        close();
    }
    free(keyword__);
}

key_t CMessageQueue::keyFor(const char* name)
{
    // FNV-1a over key source and name: the same text gives the same key in
    // every process, and another key source gives other keys.
    std::string text = Configuration::getInstance()->get(Configuration::KEY_MSGQUEUE_KEY_SOURCE);
    text += (name == nullptr ? "" : name);
    uint32_t hash = 2166136261u;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    key_t result = static_cast<key_t>(hash & 0x7FFFFFFFu);
    return result == IPC_PRIVATE ? 1 : result;
}

void CMessageQueue::genKey__()
{
    key = keyFor(keyword__);
}

void CMessageQueue::clearBuffer__(my_message* buffer)
{
    std::memset(buffer->message, 0, sizeof(buffer->message));
    buffer->type = 0;
}

int CMessageQueue::getStatus__()
{
    if (id == -1) {
        return -1;
    }
    return msgctl(id, IPC_STAT, &queue);
}

void CMessageQueue::checkKernelLimit__() const
{
    std::ifstream in(MSGMAX_FILE);
    long msgmax = 0;
    if (in >> msgmax && msgmax < my_message::MAX_LENGTH) {
        CLogger::getInstance()->error(LOG_LEVEL_OFF, __FILE__, __LINE__, __FUNCTION__,
                                      "MessageQueue %s: kernel.msgmax is %ld, below the message size of %d bytes; "
                                      "longer messages cannot be sent",
                                      keyword__, msgmax, my_message::MAX_LENGTH);
    }
}

int CMessageQueue::create__()
{
    for (int attempt = 0; attempt < CREATE_ATTEMPTS; ++attempt) {
        id = msgget(key, IPC_CREAT | IPC_EXCL | QUEUE_PERMISSIONS);
        if (id != -1) {
            return 0;
        }
        if (errno != EEXIST) {
            break;
        }
        int stale = msgget(key, 0);
        if (stale != -1) {
            CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                            "MessageQueue %s: removing the queue %d left over from an earlier run",
                                            keyword__, stale);
            msgctl(stale, IPC_RMID, nullptr);
        }
    }
    CLogger::getInstance()->error(LOG_LEVEL_OFF, __FILE__, __LINE__, __FUNCTION__,
                                  "MessageQueue %s: cannot create the queue: %s", keyword__, strerror(errno));
    id = -1;
    return -1;
}

int CMessageQueue::open(interface_connection_type_t role)
{
    type__ = role;
    if (role != INTERFACE_SUBTYPE_SERVER) {
        // A writer looks for its queue again and again until the reader has
        // made it: only a queue found is worth the look at the kernel's limit.
        id = msgget(key, 0);
        if (id == -1) {
            return -1;
        }
        checkKernelLimit__();
        return 0;
    }
    checkKernelLimit__();
    if (create__() != 0) {
        return -1;
    }
    LOGGER(std::string("Opened MsgQueue ") + keyword__ + " with id " + std::to_string(id), LOG_LEVEL_BASIC,
           __FILE__, __LINE__, __FUNCTION__);
    if (msgctl(id, IPC_STAT, &queue) == 0) {
        queue.msg_qbytes = MAX_QUEUE_BYTES;
        if (msgctl(id, IPC_SET, &queue) != 0) {
            CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                            "MessageQueue %s: cannot raise the queue size to %d bytes: %s",
                                            keyword__, MAX_QUEUE_BYTES, strerror(errno));
        }
    }
    return 0;
}

int CMessageQueue::close()
{
    if (id != -1) {
        msgctl(id, IPC_RMID, nullptr);
        id = -1;
    }
    return 0;
}

int CMessageQueue::connect(IHardwareAddr*)
{
    CLogger::getInstance()->error("MessageQueue: iconnect cannot be used..", LOG_LEVEL_OFF, __FILE__, __LINE__,
                                  __FUNCTION__);
    exit(-1);
}

int CMessageQueue::disconnect()
{
    return 0;
}

int CMessageQueue::send(const char* data, int length)
{
    if (length > my_message::MAX_LENGTH) {
        lastSendError__ = EMSGSIZE;
        CLogger::getInstance()->error("MessageQueue: message was too long", LOG_LEVEL_OFF, __FILE__, __LINE__,
                                      __FUNCTION__);
        return SEND_REFUSED;
    }
    if (length < 0 || (data == nullptr && length > 0)) {
        lastSendError__ = EINVAL;
        CLogger::getInstance()->error(LOG_LEVEL_OFF, __FILE__, __LINE__, __FUNCTION__,
                                      "MessageQueue: invalid message of length %d", length);
        return SEND_REFUSED;
    }
    txBuf.type = 1;
    if (length > 0) {
        std::memcpy(txBuf.message, data, length);
    }
    int sent;
    do {
        // Never wait for room: two managers that write to each other would
        // otherwise each wait for the other for ever.
        sent = msgsnd(id, &txBuf, length, IPC_NOWAIT);
    } while (sent == -1 && errno == EINTR);
    int cause = errno;
    // No copy of the text stays behind (it can carry passwords); the rest of
    // the buffer is clear already.
    std::memset(txBuf.message, 0, static_cast<size_t>(length));
    txBuf.type = 0;
    if (sent == 0) {
        sendFailing__ = false;
        return 0;
    }
    // A full queue is the reader's backlog and short kernel memory passes,
    // not faults: the caller keeps the message and tries again.
    if ((cause == EAGAIN && !exceedsQueueLimit__(length)) || cause == ENOMEM) {
        lastSendError__ = cause;
        return SEND_QUEUE_FULL;
    }
    return refuse__(cause == EAGAIN ? EMSGSIZE : cause, length);
}

int CMessageQueue::lastSendError() const
{
    return lastSendError__;
}

bool CMessageQueue::exceedsQueueLimit__(int length)
{
    // The kernel answers a message longer than the queue's byte limit as if
    // the queue were full, however long the caller waits.
    return getStatus__() == 0 && static_cast<msglen_t>(length) > queue.msg_qbytes;
}

int CMessageQueue::refuse__(int cause, int length)
{
    lastSendError__ = cause;
    if (!sendFailing__ && !quiet__) {
        // Once until a send succeeds again, so a queue that stays unusable
        // does not fill the log. Never the text: it can carry passwords.
        sendFailing__ = true;
        CLogger* logger = CLogger::getInstance();
        logger->error("MessageQueue: sending message to..", LOG_LEVEL_OFF, __FILE__, __LINE__, __FUNCTION__);
        logger->error(keyword__, LOG_LEVEL_OFF, __FILE__, __LINE__, __FUNCTION__);
        logger->error(LOG_LEVEL_OFF, __FILE__, __LINE__, __FUNCTION__, "len: %d, cause: %s", length,
                      strerror(cause));
    }
    return SEND_REFUSED;
}

void CMessageQueue::quietRefusals()
{
    quiet__ = true;
}

int CMessageQueue::receive(char* buffer, int size)
{
    return receive__(buffer, size, IPC_NOWAIT);
}

int CMessageQueue::receiveWaiting(char* buffer, int size)
{
    return receive__(buffer, size, 0);
}

int CMessageQueue::receive__(char* buffer, int size, int flags)
{
    receiveSkipped__ = false;
    if (buffer == nullptr) {
        return -1;
    }
    if (id == -1) {
        return -2;
    }
    // An empty queue costs this one call and nothing else.
    ssize_t received;
    do {
        received = msgrcv(id, &rxBuf, sizeof(rxBuf.message), 0, flags);
    } while (received == -1 && errno == EINTR && (flags & IPC_NOWAIT) != 0);
    if (received == -1) {
        int cause = errno;
        if (cause == ENOMSG || cause == EINTR) {
            return 0;
        }
        if (cause == E2BIG) {
            // A message that no writer of this system can send: take it out
            // of the queue, or it would block every later message.
            LOGGER("Error: Buffer too small", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            msgrcv(id, &rxBuf, sizeof(rxBuf.message), 0, IPC_NOWAIT | MSG_NOERROR);
            receiveSkipped__ = true;
            return 0;
        }
        if (cause == EIDRM || cause == EINVAL || cause == EACCES) {
            return -2;
        }
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "MessageQueue %s: receiving failed: %s", keyword__,
               strerror(cause));
        return 0;
    }
    if (received == 0) {
        receiveSkipped__ = true;
        return 0;
    }
    if (received < size) {
        std::memcpy(buffer, rxBuf.message, received);
        // The receiver learns no length: the end mark keeps it from reading
        // what an earlier, longer message left in its buffer.
        buffer[received] = '\0';
    } else {
        CLogger::getInstance()->error("Error: Buffer too small", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        // The message is dropped: the reader must not take the previous one again.
        if (size > 0) {
            buffer[0] = '\0';
        }
    }
    return 1;
}

bool CMessageQueue::lastReceiveSkipped() const
{
    return receiveSkipped__;
}

int CMessageQueue::broadcast(const char*, int)
{
    CLogger::getInstance()->error("CMessageQueue::broadcast() not implemented yet!", LOG_LEVEL_OFF, __FILE__,
                                  __LINE__, __FUNCTION__);
    exit(-1);
}

} // namespace interfaces
} // namespace norvane
