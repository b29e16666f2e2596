#include "hardware/CManager.h"

#include "hardware/StopRequest.h"
#include "tools/CLogger.h"

namespace norvane {
namespace railroadcontrol {

namespace {

const uint32_t TIMER_PERIOD_NS = 1000000;

} // namespace

CManager::CManager(hardware::Serial serial, uint8_t address, const char* name, bool standalone)
    : modules::CModule(), CAddressable(serial, address), system::Timer(TIMER_PERIOD_NS),
      interoffice_(address, name, standalone), addresstable_(), rxMsg_(nullptr), timer_(1), timer__(0),
      exec__(false)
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
    while (!hardware::StopRequest::requested()) {
        loopTurn_();
    }
    return 0;
}

void CManager::loopTurn_()
{
    for (size_t taken = 0; taken < messagesPerTurn_; ++taken) {
        interoffice_.task();
        rxMsg_ = interoffice_.receive();
        if (rxMsg_ == nullptr) {
            break;
        }
        interpreter();
        delete rxMsg_;
        rxMsg_ = nullptr;
    }
    task();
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
