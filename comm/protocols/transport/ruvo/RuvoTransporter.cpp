/*
 * Sends queued packets strictly one at a time: the head of txPackageQueue__ stays there until it
 * is acknowledged, and waitForAcknowledge__ holds back further sending meanwhile. packLocked()
 * fills the queue; task() has to be called again and again to drive it. Its two steps share the
 * queue head, the wait flag and the poll counter.
 */
#include "comm/protocols/transport/ruvo/RuvoTransporter.h"

#include <vector>

#include "comm/protocols/CInterfaceController.h"
#include "comm/protocols/transport/RuvoTrans/PacketSplitter.h"
#include "tools/CLogger.h"

namespace norvane {
namespace protocols {

using tools::LOG_LEVEL_OFF;

RuvoTransporter::RuvoTransporter()
    : interface__(nullptr), waitForAcknowledge__(false), lastTaskId__(-1), pollsWithoutAck__(0)
{
}

RuvoTransporter::~RuvoTransporter()
{
    // The queue owns its packets; the channel is not released here.
    for (CPackage* packet : txPackageQueue__) {
        delete packet;
    }
}

int RuvoTransporter::setInterface(interfaces::IInterface* interface)
{
    interface__ = interface;
    return 0;
}

int RuvoTransporter::task()
{
    if (interface__ == nullptr) {
        return -1;
    }
    // Receiving goes first, so an acknowledgement found now lets the next packet go out within the
    // same call.
    rxTask__();
    txTask__();
    return 0;
}

int RuvoTransporter::pending() const
{
    return static_cast<int>(txPackageQueue__.size());
}

int RuvoTransporter::packLocked(CRuvoTransMsg* msg)
{
    if (msg == nullptr || msg->getData() == nullptr) {
        return -1;
    }
    int id = getNewTaskId__();
    if (id < 0) {
        return -1;
    }
    int length = msg->size();
    std::vector<uint8_t> bytes(static_cast<size_t>(length > 0 ? length : 0), 0);
    msg->serialize(reinterpret_cast<char*>(bytes.data()), length);
    std::vector<CPackage*> packets =
        PacketSplitter::split(bytes.data(), length, static_cast<uint8_t>(id), msg->address());
    if (packets.empty()) {
        return -1;
    }
    // Locked only once there are packets, since an id is released by the acknowledgement of its
    // last packet; one locked for an empty message would stay taken.
    lockTaskId__(id);
    txPackageQueue__.insert(txPackageQueue__.end(), packets.begin(), packets.end());
    return id;
}

int RuvoTransporter::txTask__()
{
    if (txPackageQueue__.empty() || waitForAcknowledge__) {
        return -1;
    }
    // A failed send leaves the packet at the head and the flag clear, so the next call tries it
    // again.
    if (CInterfaceController::send(txPackageQueue__.front(), interface__) < 0) {
        return -1;
    }
    waitForAcknowledge__ = true;
    pollsWithoutAck__ = 0;
    return 0;
}

int RuvoTransporter::rxTask__()
{
    if (!waitForAcknowledge__ || txPackageQueue__.empty()) {
        return 0;
    }
    CPackage* head = txPackageQueue__.front();
    IRawMsg* raw = CInterfaceController::receive(PROTOCOL_V1_0_HEADER_SIZE, head->address(), interface__);
    CPackage* answer = raw != nullptr ? new CPackage(raw) : nullptr;
    delete raw;
    // An answer with a communication error counts as no answer and so leads towards resending;
    // other error states still confirm the packet.
    bool acknowledged =
        answer != nullptr && answer->isValid() && answer->packetType() == CONTROLFLAG_TYPE_V1_0_ACKNOWLEDGE &&
        answer->errorState() != CONTROLFLAG_ERROR_V1_0_COMMUNICATION && answer->taskId() == head->taskId();
    if (answer != nullptr && answer->isValid() && answer->packetType() > CONTROLFLAG_TYPE_V1_0_ACKNOWLEDGE) {
        LOGGER("error in RuvoTransporter::_rxTask()", LOG_LEVEL_OFF, __FILE__, __LINE__, __FUNCTION__);
    }
    delete answer;
    if (acknowledged) {
        // The id is read before the head is deleted and looked up after the pop, so the confirmed
        // packet no longer counts. A message of five packets frees its id at the fifth
        // acknowledgement.
        int taskId = head->taskId();
        txPackageQueue__.pop_front();
        delete head;
        if (!hasPacketsOf__(taskId)) {
            unlockTaskId__(taskId);
        }
        waitForAcknowledge__ = false;
    } else if (++pollsWithoutAck__ >= ACK_POLLS) {
        // Sent again by the next transmit step.
        waitForAcknowledge__ = false;
    }
    return 0;
}

bool RuvoTransporter::hasPacketsOf__(int taskId) const
{
    for (const CPackage* packet : txPackageQueue__) {
        if (packet->taskId() == taskId) {
            return true;
        }
    }
    return false;
}

// Tries each of the 256 ids at most once, wrapping by the modulo; with lastTaskId__ at -1 the
// first candidate is 0. An id missing from the map counts as free. The caller has to lock the
// result.
int RuvoTransporter::getNewTaskId__()
{
    for (int step = 1; step <= TASK_ID_COUNT; ++step) {
        int id = (lastTaskId__ + step) % TASK_ID_COUNT;
        std::map<int, bool>::const_iterator it = taskIds__.find(id);
        if (it == taskIds__.end() || !it->second) {
            return id;
        }
    }
    return -1;
}

void RuvoTransporter::lockTaskId__(int id)
{
    taskIds__[id] = true;
}

void RuvoTransporter::unlockTaskId__(int id)
{
    taskIds__[id] = false;
}

} // namespace protocols
} // namespace norvane
