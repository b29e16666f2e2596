#ifndef NORVANE_HARDWARE_CMANAGER_H
#define NORVANE_HARDWARE_CMANAGER_H

#include <cstddef>
#include <cstdint>

#include "comm/Serial.h"
#include "comm/address/CAddressable.h"
#include "comm/address/CAddresstable.h"
#include "comm/message/IMessage.h"
#include "comm/postbox/CInteroffice.h"
#include "hardware/IManager.h"
#include "system/modules/CModule.h"
#include "system/timer/Timer.h"
#include "tools/HeapReturn.h"

namespace norvane {
namespace railroadcontrol {

// Base of every manager process: its address, its postboxes (inbox queue
// named after the manager, outbox to "com"), the table of known manager
// addresses and the endless message loop that feeds `interpreter()` and
// gives `task()` a turn.
class CManager : public modules::CModule, public virtual IManager, public CAddressable, public system::Timer {
public:
    virtual ~CManager();

    int init() override;
    int stop() override;
    // The message loop; once the process is asked to stop it lets the
    // manager finish (`finishAtStop_`) and returns.
    int run() override;
    // Counts timer ticks; the timer is never started by a manager.
    int timerTask() override;
    // The manager type of the manager's own address.
    int type() override;
    // Handles the message in `rxMsg_`; it may take the message over by
    // setting `rxMsg_` to null, else the loop deletes it afterwards.
    int interpreter() override = 0;
    // One turn of the manager's own work, after every look at the inbox.
    int task() override = 0;

protected:
    // `address`: the manager type; `name`: the manager's queue and module
    // name; `standalone` makes no postboxes.
    CManager(hardware::Serial serial, uint8_t address, const char* name, bool standalone);

    // One turn of the loop: a step of the postboxes and at most one message
    // through `interpreter()`, repeated while messages wait, up to
    // `messagesPerTurn_` of them; then `task()`.
    void loopTurn_();
    // Waits until a message reaches the inbox (the next turn takes it) or
    // the process is asked to stop; for a manager that has nothing to do
    // until a message comes.
    virtual void awaitMessage_();

    // Within this time after the stop request a manager has handed on what it
    // holds; its process's alarm ends it a little later.
    static const uint64_t STOP_FINISH_US = 2500000;
    // What a manager that handles its inbox at a stop keeps for its outbox.
    static constexpr uint64_t FLUSH_RESERVE_US = 500000;
    // What a manager does between its last turn and its end, until
    // `deadlineUs` on the process clock: by default it sends its stop mark and
    // what waits in its outbox and keeps its queue until the mark is back. A
    // manager that holds changes for others hands them on first.
    virtual void finishAtStop_(uint64_t deadlineUs);
    // Sends the stop mark: a message from the manager to itself, through the
    // communication manager, which thereby learns that the manager's queue is
    // about to go. It comes back behind everything the communication manager
    // had taken for this manager before it. 0 when it was sent or waits to be.
    int sendStopMark_();
    // Takes what arrives in the inbox, handled or (`handle` false) passed
    // over, until the stop mark has come back or the deadline has passed;
    // whether it came back.
    bool awaitStopMark_(uint64_t deadlineUs, bool handle);
    // Sends the stop mark and handles what arrives until it is back, keeping
    // FLUSH_RESERVE_US of the time for the outbox; with a mark that could not
    // leave there is nothing to wait for.
    void handleUpToStopMark_(uint64_t deadlineUs);
    // Handles what arrives in the inbox until it has brought nothing for
    // `quietUs` (0: until the first look that finds nothing) or the deadline
    // has passed; the number of messages handled.
    size_t drainInbox_(uint64_t quietUs, uint64_t deadlineUs);
    // Sends what waits in the outbox until nothing does or the deadline has passed.
    void flushOutbox_(uint64_t deadlineUs);

    // Messages handed to `interpreter()` in one turn at most; managers that
    // drain their inbox before their work raise it.
    size_t messagesPerTurn_ = 1;

    CInteroffice interoffice_;
    CAddresstable addresstable_;
    // Freed memory goes back to the system once a burst of messages is over.
    tools::HeapReturn heapReturn_;
    IMessage* rxMsg_;
    int32_t timer_;

private:
    CManager(const CManager&) = delete;
    CManager& operator=(const CManager&) = delete;

    // A step of the postboxes and the next message through `interpreter()`
    // (when `handle`, else it is deleted); false when none came. The own stop
    // mark is not handed on.
    bool handleNext__(bool handle = true);
    bool isStopMark__(const IMessage& message) const;

protected:
    // Whether the message is a manager's stop mark: sent by a manager to
    // itself, with no command.
    static bool isStopMark_(const IMessage& message);

private:
    // Nothing came in: counts the messages sent since the last look and,
    // once nothing waits to leave either, lets the heap go back after a burst.
    void quiet__();

    int32_t timer__;
    bool exec__;
    bool stopMarkReturned__;
    uint64_t sentCounted__;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
