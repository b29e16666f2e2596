#ifndef NORVANE_SYSTEM_INTERFACES_MSGQUEUE_CMESSAGEQUEUE_H
#define NORVANE_SYSTEM_INTERFACES_MSGQUEUE_CMESSAGEQUEUE_H

#include <sys/ipc.h>
#include <sys/msg.h>
#include <sys/types.h>

#include "system/interfaces/CInterface.h"

namespace norvane {
namespace interfaces {

// One queue message as handed to the operating system.
struct my_message {
    static const int MAX_LENGTH = 10000;

    long type;
    char message[MAX_LENGTH];
};

// A named System V message queue between the manager processes. The reader of a
// queue opens it as server and so creates it; every writer attaches as client.
// The key comes from the name and the installation's key source, so all
// processes of one installation reach the same queue.
class CMessageQueue : public CInterface {
public:
    // The most a server asks the kernel to hold in its queue.
    static const int MAX_QUEUE_BYTES = 1000000;

    // Results of send besides 0 (sent).
    // The message can never go as it is: too long for the queue or the kernel,
    // invalid, or the queue is gone or was never attached. Logged, once until
    // a send succeeds again.
    static constexpr int SEND_REFUSED = -1;
    // The queue is full: the same message may go once the reader has taken some.
    static constexpr int SEND_QUEUE_FULL = -2;

    explicit CMessageQueue(const char* name);
    virtual ~CMessageQueue();

    int open(interface_connection_type_t role) override;
    // Removes the queue from the system.
    int close() override;
    int connect(IHardwareAddr* address) override;
    int disconnect() override;
    // 0 when sent, else SEND_REFUSED or SEND_QUEUE_FULL. Never waits: a full
    // queue answers at once, without a log line, and the caller sends again later.
    int send(const char* data, int length) override;
    // Never blocks: 1 when a message was taken, 0 when none, -1 for a null
    // buffer, -2 when the queue cannot be read. A message that does not fit
    // the buffer with its end mark is dropped with a log line: 1, and the
    // buffer then holds an empty text.
    int receive(char* buffer, int size) override;
    // The same, but waits while the queue is empty: it ends with a message
    // (1), or with 0 when a signal came first, so the caller can look at
    // what the signal asked for.
    int receiveWaiting(char* buffer, int size);
    int broadcast(const char* data, int length) override;

    // Why the last send was refused or failed: an errno value, EMSGSIZE for a
    // message longer than this queue or any queue message can hold; 0 before any failure.
    int lastSendError() const;
    // Whether the last receive that found no message to hand over took one
    // out of the queue all the same (an empty one, or one longer than any
    // message of the system), so that more may wait behind it.
    bool lastReceiveSkipped() const;
    // From now on a refused send is not logged here: the caller tells it
    // (as a process that stops does, whose readers end).
    void quietRefusals();

    // The key that a queue of this name has in the installation.
    static key_t keyFor(const char* name);

    int id;
    key_t key;
    my_message rxBuf;
    my_message txBuf;
    msqid_ds queue;

private:
    CMessageQueue(const CMessageQueue&) = delete;
    CMessageQueue& operator=(const CMessageQueue&) = delete;

    void genKey__();
    void clearBuffer__(my_message* buffer);
    int getStatus__();
    int create__();
    void checkKernelLimit__() const;
    bool exceedsQueueLimit__(int length);
    int refuse__(int cause, int length);
    // `flags` 0 waits for a message, IPC_NOWAIT does not.
    int receive__(char* buffer, int size, int flags);

    char* keyword__;
    interface_connection_type_t type__;
    // The last send failed for another reason than a full queue and was reported.
    bool sendFailing__;
    bool quiet__;
    int lastSendError__;
    bool receiveSkipped__;
};

} // namespace interfaces
} // namespace norvane

#endif
