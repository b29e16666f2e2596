#ifndef NORVANE_MANAGER_SERVICE_SERVICE_SERVICEMNGR_H
#define NORVANE_MANAGER_SERVICE_SERVICE_SERVICEMNGR_H

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "manager-service/Manager.h"

namespace norvane {
namespace interfaces {
class IHardwareAddr;
class IInterface;
}
namespace protocols {
class CAsciiServiceMsg;
class CCom;
} // namespace protocols
namespace hardware {
class Brain;
}

// Service console for the bus hardware: passes application messages that
// arrive in tunnel frames on the serial line to the devices on the base bus
// and everything the devices send back to the serial line; a line typed on
// the console ("<address> <text>") goes to that device as an ASCII command.
//
// Three threads use the two endpoints: `task` (the caller of `run`), the
// poll thread and the console input thread. Each endpoint is used under its
// own lock, one request at a time.
class ServiceMngr : public Manager {
public:
    explicit ServiceMngr(hardware::Brain* brain);
    virtual ~ServiceMngr();

    // Starts the console input thread, which reads `inputFd` (standard input
    // unless a test gives another).
    void init(int inputFd = 0);
    // The first interface gets the tunnel endpoint and the poll thread; a
    // later call leaves the console without a control interface. The
    // interface is not owned: it stays the caller's and must outlive the console.
    void setCtrlInterface(interfaces::IInterface* interface);

    int interpreter() override;
    // Passes one tunnel message to the base bus.
    int task() override;

private:
    int processMsg__(protocols::CAsciiServiceMsg* msg);
    void startThread__();
    void stopThread__();
    void startUserInputThread__(int inputFd);
    void stopUserInputThread__();

    void pollI2C__(protocols::CCom* i2cCommunicator, protocols::CCom* tcpCommunicator, std::atomic<bool>* goOn);
    void userInput__(protocols::CCom* i2cCommunicator, std::atomic<bool>* userInputGoOn, int inputFd);
    // Handles one console line: keeps the address, sends the message.
    void consoleLine__(protocols::CCom* i2cCommunicator, const std::string& line);
    // Sends what the base bus has queued; each failed transfer is reported
    // through `report` (null: to the system log).
    void sendToBus__(interfaces::IHardwareAddr* report);

    std::thread* thread__;
    std::thread* userInputThread__;
    protocols::CCom* ctrlCommunicator__;
    interfaces::IInterface* ctrlInterface__;
    hardware::Brain* brain__;
    std::atomic<bool> goOn__;
    std::atomic<bool> userInputGoOn__;
    std::mutex baseBusLock__;
    std::mutex ctrlLock__;
    long consoleAddress__;
};

} // namespace norvane

#endif
