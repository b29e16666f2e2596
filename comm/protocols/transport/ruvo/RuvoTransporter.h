#ifndef NORVANE_COMM_PROTOCOLS_TRANSPORT_RUVO_RUVOTRANSPORTER_H
#define NORVANE_COMM_PROTOCOLS_TRANSPORT_RUVO_RUVOTRANSPORTER_H

#include <deque>
#include <map>

#include "comm/protocols/transport/CTransporter.h"
#include "comm/protocols/transport/RuvoTrans/CPackage.h"
#include "comm/protocols/transport/RuvoTrans/CRuvoTransMsg.h"

namespace norvane {
namespace protocols {

// A packet transporter that holds its own channel, gives each message a task
// id that stays locked until the message is acknowledged, and sends from a
// task function that alternates a receive step and a transmit step.
class RuvoTransporter : public CTransporter {
public:
    static constexpr int TASK_ID_COUNT = 256;
    // Receive steps without acknowledgement after which a packet is sent again.
    static constexpr int ACK_POLLS = 10;

    RuvoTransporter();
    virtual ~RuvoTransporter();

    int setInterface(interfaces::IInterface* interface);
    // One receive step and one transmit step; -1 without a channel.
    virtual int task();

    // Queues the message's packets under a newly locked task id; the task id,
    // or -1 when every id is locked or the message is empty.
    int packLocked(CRuvoTransMsg* msg);
    int pending() const;

private:
    int txTask__();
    int rxTask__();
    int getNewTaskId__();
    void lockTaskId__(int id);
    void unlockTaskId__(int id);
    bool hasPacketsOf__(int taskId) const;

    interfaces::IInterface* interface__;
    std::deque<CPackage*> txPackageQueue__;
    std::map<int, bool> taskIds__;
    bool waitForAcknowledge__;
    int lastTaskId__;
    int pollsWithoutAck__;
};

} // namespace protocols
} // namespace norvane

#endif
