#ifndef NORVANE_HARDWARE_BRAIN_BRAIN_H
#define NORVANE_HARDWARE_BRAIN_BRAIN_H

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <thread>

#include "board/Boardio.h"
#include "hardware/base/Base.h"
#include "hardware/brick/Brick.h"
#include "hardware/common/Hardware.h"
#include "hardware/common/THardwareContainer.h"

#define SYNC_PULSES_PER_CYCLE 49940
#define SYNC_PULSES_PER_TIMESTAMP 50

namespace norvane {
namespace interfaces {
class CI2c;
class IHardwareAddr;
class TcpServer;
} // namespace interfaces

namespace protocols {
class CCom;
class IApplicationMsg;
} // namespace protocols

namespace hardware {

// The board's control signals.
enum brain_pin_t {
    BRAIN_SYNC_ENABLE = 1,
    BRAIN_SYNC_OUT = 2,
    BRAIN_REL_UB_SYNC = 3,
    BRAIN_I2C_ENABLE = 4,
    BRAIN_BASE_ENABLE = 5,
    BRAIN_LED_ENABLE = 6
};

enum brain_enable_state_t {
    BRAIN_ENABLE_STATE_DISABLE = 0,
    BRAIN_ENABLE_STATE_ENABLE = 1
};

// Results of processDetectMessage.
enum brain_detect_result_t {
    BRAIN_DETECT_EXPECTED = 0,
    BRAIN_DETECT_THIRD_BOOTLOADER_ID = 1,
    BRAIN_DETECT_NEEDS_UPDATE = 2,
    BRAIN_DETECT_BOOTLOADER = 3,
    BRAIN_DETECT_NO_MESSAGE = -1,
    BRAIN_DETECT_WRONG_MESSAGE = -2,
    BRAIN_DETECT_WRONG_DEVICE = -3,
    BRAIN_DETECT_WRONG_PROTOCOL = -4
};

// The controller board: its control signals, the PRU time base, the status
// LED, the controller serial, and the bus endpoint on I2C bus "2" with the
// bases and bricks found on it. Built once before the managers are forked.
class Brain : public Hardware {
public:
    static const int DEVICE_ID_BASE = 1;
    static const int DEVICE_ID_BRICK = 3;

    // Ends the process when the bus cannot be opened as bus master.
    Brain();
    virtual ~Brain();

    void init();
    void deinit();

    // The controller serial from the serial file: 0, or -1 when it cannot be read.
    int readSerial() override;

    protocols::CCom* baseI2c();
    // No second bus is offered.
    interfaces::CI2c* extI2c();

    // Whole 50-pulse steps of the running sync cycle; -1 without PRU memory.
    int getTimestamp();

    void setPin(brain_pin_t pin, brain_enable_state_t state);
    void startSync();
    void stopSync();
    void releaseLED();
    void releaseBase();
    void releaseI2C();
    void releaseSync();

    // At most one blink thread runs: starting one stops the one before.
    // The thread waits its steps through the process's Delay and notices a
    // stop within one step (100 ms for OK, 1 ms for error).
    void startOKBlink();
    void startErrorBlink();
    void stopBlink();
    // One step of the error pattern, driven by the caller.
    void toggleLED();
    // A pattern runs and has not been told to stop.
    bool isBlinking() const;

    void setPWM(long period, double duty);
    // Null when a server for that port was opened before.
    interfaces::TcpServer* openTcpServer(uint16_t port);
    // 0 once the text has been handed to the bus, whatever the send reported.
    int sendAsciiMessageToBrick(Brick* brick, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // 1 when the ping went out, 0 when not, -2 when the endpoint refused it.
    int sendPing(interfaces::IHardwareAddr* addr);
    // Classifies a reply while a device of kind `deviceID` (1 base, 3 brick)
    // is awaited; throws "INVALID DEVICE ID" for any other kind.
    int processDetectMessage(protocols::IApplicationMsg* rx, int deviceID);
    // Takes the base answering at 126 into the chain: 0, -2 not addressed,
    // -3 added but the next base could not be powered.
    int processNewBase();
    // Takes the brick answering at 127 to its working address: 0 or -2.
    int processNewBrick(int i2cAddrNewBrick);
    // One complete firmware update of the device in bootloader mode at
    // `i2caddr`: 0 when the update succeeded, -1 when it failed.
    int updateBase(const std::string& filename, int i2caddr);
    void reportBases();
    void reportBricks();
    // Walk the whole chain in one call.
    int detectBases();
    int detectBricks();

    THardwareContainer<Base*>* bases;
    THardwareContainer<Brick*>* bricks;

    Brain(const Brain&) = delete;
    Brain& operator=(const Brain&) = delete;

protected:
    Boardio bbb_;

private:
    static void ledOkBlink(std::atomic<bool>* goOn, Brain* brain);
    static void ledErrorBlink(std::atomic<bool>* goOn, Brain* brain);
    // Runs one blink pattern: the pin goes low when the counter has run
    // out (and the counter restarts at `restart`), high at `highAt`.
    static void blink__(std::atomic<bool>* goOn, Brain* brain, int restart, int highAt, long stepMs);
    void startBlink__(void (*pattern)(std::atomic<bool>*, Brain*));
    void exportOutput__(int gpio, brain_pin_t pin);
    // Writes a number and a line end to the device file of `key`; reports nothing.
    static void writeDeviceFile__(const char* key, long value);
    static const char* deviceWord__(int deviceID);
    // Polls `addr` until a message came or `polls` polls brought nothing.
    protocols::IApplicationMsg* pollOnce__(interfaces::IHardwareAddr* addr, int polls);
    // Reads and logs every reply waiting at `addr`.
    void drainAndLog__(interfaces::IHardwareAddr* addr);
    // Polls the brick port until 1000 polls in a row brought nothing;
    // true when a brick (or its bootloader) made itself known.
    bool listenToPort__(interfaces::IHardwareAddr* addr, bool* bootloader);
    int addressBootloader__(Brick* brick, uint8_t address);
    // Sends the queued packets, retrying up to 100 times 1 ms apart;
    // false when the message had to be given up.
    bool sendWithRetries__(protocols::IApplicationMsg* msg, interfaces::IHardwareAddr* addr, bool* refused);

    std::map<brain_pin_t, Beagle_GPIO::GPIO_Pins> _pinmap;
    std::map<uint16_t, interfaces::TcpServer*> openTcpServer__;
    protocols::CCom* baseBrickCommunicator__;
    std::thread* blinkThread__;
    int LEDState__;
    std::atomic<bool> blinkThreadGoOn__;
};

} // namespace hardware
} // namespace norvane

#endif
