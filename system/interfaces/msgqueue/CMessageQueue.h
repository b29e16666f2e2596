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

    explicit CMessageQueue(const char* name);
    virtual ~CMessageQueue();

    int open(interface_connection_type_t role) override;
    // Removes the queue from the system.
    int close() override;
    int connect(IHardwareAddr* address) override;
    int disconnect() override;
    // 0 when sent, -1 when refused or failed; never waits: a full queue gives
    // -1 at once, without a log line, and the caller sends again later.
    int send(const char* data, int length) override;
    // Never blocks: 1 when a message was taken, 0 when none, -1 for a null
    // buffer, -2 when the queue cannot be read.
    int receive(char* buffer, int size) override;
    int broadcast(const char* data, int length) override;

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

    char* keyword__;
    interface_connection_type_t type__;
    // The last send failed for another reason than a full queue and was reported.
    bool sendFailing__;
};

} // namespace interfaces
} // namespace norvane

#endif
