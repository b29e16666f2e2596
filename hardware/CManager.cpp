#include "hardware/CManager.h"

#include <unistd.h>

#include <algorithm>
#include <memory>

#include "comm/commands/CCommand.h"
#include "hardware/StopRequest.h"
#include "tools/CLogger.h"
#include "tools/ClockSource.h"

namespace norvane {
namespace railroadcontrol {

namespace {

const uint32_t TIMER_PERIOD_NS = 1000000;
// The look at the queues while a stopping manager waits for them.
const useconds_t STOP_LOOK_US = 1000;

uint64_t nowUs()
{
    return tools::ClockSource::getInstance()->microseconds();
}

} // namespace

CManager::CManager(hardware::Serial serial, uint8_t address, const char* name, bool standalone)
    : modules::CModule(), CAddressable(serial, address), system::Timer(TIMER_PERIOD_NS),
      interoffice_(address, name, standalone), addresstable_(), heapReturn_(), rxMsg_(nullptr), timer_(1),
      timer__(0), exec__(false), stopMarkReturned__(false), sentCounted__(0)
{
    tools::CLogger::getInstance()->init(name == nullptr ? "" : name);
}

CManager::~CManager()
{
    system::Timer::stop();
    delete rxMsg_;
    rxMsg_ = nullptr;
}

int CManager::init()
{
    return modules::CModule::init();
}

int CManager::stop()
{
    return modules::CModule::stop();
}

int CManager::run()
{
    LOGGER("Application running...", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    // A stop signal that comes just before a wait for the inbox ends it all the same.
    hardware::StopRequest::wakeOnStop(interoffice_.inboxQueueId());
    while (!hardware::StopRequest::requested()) {
        loopTurn_();
    }
    hardware::StopRequest::wakeOnStop(-1);
    // Sends refused from now on are the stop's, not faults.
    interoffice_.stopping();
    finishAtStop_(nowUs() + STOP_FINISH_US);
    return 0;
}

void CManager::loopTurn_()
{
    size_t taken = 0;
    while (taken < messagesPerTurn_ && handleNext__()) {
        ++taken;
    }
    heapReturn_.worked(taken);
    task();
    if (taken == 0) {
        quiet__();
    }
}

void CManager::awaitMessage_()
{
    quiet__();
    if (!hardware::StopRequest::requested()) {
        interoffice_.awaitMessage();
    }
}

void CManager::quiet__()
{
    const uint64_t sent = interoffice_.numSent();
    heapReturn_.worked(sent - sentCounted__);
    sentCounted__ = sent;
    // Messages that still wait to leave are part of the burst.
    if (interoffice_.numOutMessages() == 0) {
        heapReturn_.quiet();
    }
}

bool CManager::handleNext__(bool handle)
{
    interoffice_.task();
    rxMsg_ = interoffice_.receive();
    if (rxMsg_ == nullptr) {
        return false;
    }
    if (isStopMark__(*rxMsg_)) {
        stopMarkReturned__ = true;
    } else if (handle) {
        interpreter();
    }
    delete rxMsg_;
    rxMsg_ = nullptr;
    return true;
}

void CManager::finishAtStop_(uint64_t deadlineUs)
{
    // Its queue stays until the communication manager has seen the mark, so
    // that nothing it passes on before meets a queue gone. A mark that could
    // not leave never comes back.
    const bool marked = sendStopMark_() == 0;
    flushOutbox_(deadlineUs);
    if (marked && interoffice_.numOutMessages() == 0) {
        awaitStopMark_(deadlineUs, false);
    }
}

int CManager::sendStopMark_()
{
    // Only the mark sent now counts: one that came before is no barrier.
    stopMarkReturned__ = false;
    CCommand mark(CMD_TYPE_NDEF, 0, parameter::CONTAINER_TYPE_NDEF);
    return interoffice_.send(address_, address_, &mark);
}

bool CManager::isStopMark__(const IMessage& message) const
{
    return message.receiver() == address_ && isStopMark_(message);
}

bool CManager::isStopMark_(const IMessage& message)
{
    if (!(message.sender() == message.receiver())) {
        return false;
    }
    std::unique_ptr<ICommand> command(message.cmd());
    return command->type() == CMD_TYPE_NDEF;
}

void CManager::handleUpToStopMark_(uint64_t deadlineUs)
{
    if (sendStopMark_() != 0) {
        return;
    }
    const uint64_t now = nowUs();
    const uint64_t reserve = deadlineUs > now ? std::min(FLUSH_RESERVE_US, (deadlineUs - now) / 2) : 0;
    awaitStopMark_(deadlineUs - reserve, true);
}

bool CManager::awaitStopMark_(uint64_t deadlineUs, bool handle)
{
    // Bounded in looks as well, for a clock that stands.
    for (uint64_t looks = 0; !stopMarkReturned__ && nowUs() < deadlineUs && looks < STOP_FINISH_US / STOP_LOOK_US;) {
        if (!handleNext__(handle)) {
            usleep(STOP_LOOK_US);
            ++looks;
        }
    }
    return stopMarkReturned__;
}

size_t CManager::drainInbox_(uint64_t quietUs, uint64_t deadlineUs)
{
    // The quiet is counted in looks, so that it ends on a clock that stands as well.
    const uint64_t quietLooks = quietUs / STOP_LOOK_US;
    size_t handled = 0;
    uint64_t idleLooks = 0;
    while (nowUs() < deadlineUs) {
        if (handleNext__()) {
            ++handled;
            idleLooks = 0;
        } else if (idleLooks++ >= quietLooks) {
            break;
        } else {
            usleep(STOP_LOOK_US);
        }
    }
    return handled;
}

void CManager::flushOutbox_(uint64_t deadlineUs)
{
    // Bounded in looks as well, for a clock that stands.
    for (uint64_t looks = 0; interoffice_.numOutMessages() > 0 && nowUs() < deadlineUs &&
                             looks < STOP_FINISH_US / STOP_LOOK_US;) {
        size_t before = interoffice_.numOutMessages();
        interoffice_.flush();
        if (interoffice_.numOutMessages() >= before) {
            usleep(STOP_LOOK_US);
            ++looks;
        }
    }
}

int CManager::timerTask()
{
    if (timer__ < timer_) {
        ++timer__;
    } else {
        timer__ = 0;
        exec__ = true;
    }
    return 0;
}

int CManager::type()
{
    return address_.type();
}

} // namespace railroadcontrol
} // namespace norvane
