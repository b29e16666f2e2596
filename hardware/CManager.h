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
    // The message loop; it returns once the process is asked to stop.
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

    // Messages handed to `interpreter()` in one turn at most; managers that
    // drain their inbox before their work raise it.
    size_t messagesPerTurn_ = 1;

    CInteroffice interoffice_;
    CAddresstable addresstable_;
    IMessage* rxMsg_;
    int32_t timer_;

private:
    CManager(const CManager&) = delete;
    CManager& operator=(const CManager&) = delete;

    int32_t timer__;
    bool exec__;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
