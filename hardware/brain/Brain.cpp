/*
 * Runs a controller board: it switches enable signals, starts and stops a PRU sync counter, blinks
 * a status LED, and finds, addresses and updates the bases and bricks on one I2C bus. The
 * constructor sets up the pins, then opens the bus as master; the device lists and the bus methods
 * share that endpoint. Order matters in detection: detectBases moves each base off the common
 * start address and powers the next, and detectBricks then walks the ports of the bases found.
 * Messages are queued with deliver, transmitted with send and polled with receive; the receiver
 * deletes them.
 */
#include "hardware/brain/Brain.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <vector>

#include "board/BoardKind.h"
#include "comm/protocols/CCom.h"
#include "comm/protocols/application/asciiservice/CAsciiServiceMsg.h"
#include "comm/protocols/application/asciiservice/CAsciiServicePing.h"
#include "comm/protocols/application/binaryservice/CBinaryServiceMsg.h"
#include "comm/protocols/application/bootloader/RuvoBL.h"
#include "comm/protocols/application/ruvo/RuvoAppMsg.h"
#include "comm/protocols/application/ruvo/RuvoAppMsgInitInfo.h"
#include "comm/protocols/transport/CTransporterFactory.h"
#include "hardware/brain/BoardBus.h"
#include "hardware/brain/BorrowedInterface.h"
#include "hardware/brain/firmwareVersion.h"
#include "system/interfaces/i2c/CI2cAddress.h"
#include "system/interfaces/tcp/TcpServer.h"
#include "tools/CLogger.h"
#include "tools/ClockSource.h"
#include "tools/Configuration.h"
#include "tools/Delay.h"

namespace norvane {
namespace hardware {

using interfaces::CI2cAddress;
using interfaces::IHardwareAddr;
using protocols::CCom;
using protocols::IApplicationMsg;
using protocols::RuvoAppMsg;
using tools::CLogger;
using tools::Configuration;
using tools::Delay;
using tools::LOG_LEVEL_BASIC;

namespace {

// Steps of a countdown: the pin goes low at 0, where the counter restarts at 20, and high at 4.
// That gives 16 steps or 1.6 s low, then 4 steps or 0.4 s high.
const int OK_BLINK_RESTART = 20;
const int OK_BLINK_HIGH_AT = 4;
const long OK_BLINK_STEP_MS = 100;
// Same scheme with 1 ms steps: 120 down to 20 is 100 ms low, 20 down to 0 is 20 ms high.
const int ERROR_BLINK_RESTART = 120;
const int ERROR_BLINK_HIGH_AT = 20;
const long ERROR_BLINK_STEP_MS = 1;
// Both patterns start here, so the pin is first written when the counter reaches the high mark:
// after 116 steps (11.6 s) for OK, after 100 ms for error.
const int BLINK_START = 120;

// Counts polls, not time: how long 1000 empty polls take depends on receive.
const int DETECT_POLLS = 1000;
const int SEND_RETRIES = 100;
const int ASCII_MESSAGE_LENGTH = 100;
const size_t BOOTLOADER_HEADER_SIZE = 32;
const uint8_t BOOTLOADER_SET_I2C_ADDR = 3;
const int BOOTLOADER_PROGRESS_ENDED = 100;
const unsigned int BOOTLOADER_DONE = 1;
const int HIGHEST_DEVICE_ADDRESS = 127;

const char* const REPORT_RULE = "----------------------------------------------";

// Milliseconds of the process's monotonic clock.
long long monotonicMs()
{
    return static_cast<long long>(tools::ClockSource::getInstance()->nanoseconds() / 1000000ull);
}

// Callers pass their own __FILE__, __LINE__ and __FUNCTION__, because inside this helper the
// macros would name the helper itself.
void trace(const char* file, int line, const char* function)
{
    LOGGER("", LOG_LEVEL_BASIC, file, line, function);
}

} // namespace

Brain::Brain()
    : bases(nullptr),
      bricks(nullptr),
      bbb_(),
      _pinmap{{BRAIN_SYNC_ENABLE, Beagle_GPIO::P8_14}, {BRAIN_SYNC_OUT, Beagle_GPIO::P8_13},
              {BRAIN_REL_UB_SYNC, Beagle_GPIO::P8_7},  {BRAIN_I2C_ENABLE, Beagle_GPIO::P8_45},
              {BRAIN_BASE_ENABLE, Beagle_GPIO::P8_11}, {BRAIN_LED_ENABLE, Beagle_GPIO::P8_15}},
      baseBrickCommunicator__(nullptr),
      blinkThread__(nullptr),
      LEDState__(0),
      blinkThreadGoOn__(false)
{
    // Needs _pinmap and bbb_, which the initializer list has already built. LED, base and PRU are
    // told to stop, and init brings them up again 100 ms later.
    releaseLED();
    releaseBase();
    stopSync();
    Delay::getInstance()->ms(100);
    init();

    trace(__FILE__, __LINE__, __FUNCTION__);
    // A replacement bus, when there is one, takes the place of the board's own i2c2.
    interfaces::IInterface* bus = BoardBus::getInstance()->replacement();
    if (bus == nullptr) {
        bus = &bbb_.i2c2;
    }
    // The endpoint deletes the channel it is given; the bus itself belongs
    // to the board (or to the simulation), so it gets a borrowed view of it.
    baseBrickCommunicator__ = new CCom(new BorrowedInterface(bus),
                                       protocols::CTransporterFactory::getInstance(protocols::TRANS_PROT_RUVO));

    trace(__FILE__, __LINE__, __FUNCTION__);
    // Must succeed before the containers are built, since they hand this endpoint to their
    // devices.
    if (baseBrickCommunicator__->setMode(interfaces::INTERFACE_SUBTYPE_MASTER) < 0) {
        CLogger::getInstance()->error("DEVICE IS NOT HERE", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        std::exit(-1);
    }

    trace(__FILE__, __LINE__, __FUNCTION__);
    bases = new THardwareContainer<Base*>(baseBrickCommunicator__);
    trace(__FILE__, __LINE__, __FUNCTION__);
    bricks = new THardwareContainer<Brick*>(baseBrickCommunicator__);
    trace(__FILE__, __LINE__, __FUNCTION__);
}

// The blink thread drives a pin of this board: it is stopped before anything goes.
Brain::~Brain()
{
    stopBlink();
    deinit();
    // Devices go before their containers and the endpoint goes last, because the containers were
    // built with a pointer to it.
    for (Base* base : bases->elements) {
        delete base;
    }
    for (Brick* brick : bricks->elements) {
        delete brick;
    }
    delete bases;
    delete bricks;
    delete baseBrickCommunicator__;
    // Pointers handed out by openTcpServer end here; their holders must not delete them.
    for (const std::pair<const uint16_t, interfaces::TcpServer*>& server : openTcpServer__) {
        delete server.second;
    }
}

// The export goes by number and the direction by _pinmap, so both must name the same line: 47
// belongs with P8_15, the entry for BRAIN_LED_ENABLE.
void Brain::exportOutput__(int gpio, brain_pin_t pin)
{
    bbb_.exportGPIO(gpio);
    bbb_.gpio.configurePin(_pinmap[pin], Beagle_GPIO::kOUTPUT);
}

// Drives the LED, I2C and base enables low and then high, so each begins from a defined off state.
// The PRU starts last, once the sync pins are outputs.
void Brain::init()
{
    exportOutput__(47, BRAIN_LED_ENABLE);
    setPin(BRAIN_LED_ENABLE, BRAIN_ENABLE_STATE_DISABLE);
    setPin(BRAIN_LED_ENABLE, BRAIN_ENABLE_STATE_ENABLE);

    exportOutput__(70, BRAIN_I2C_ENABLE);
    setPin(BRAIN_I2C_ENABLE, BRAIN_ENABLE_STATE_DISABLE);
    setPin(BRAIN_I2C_ENABLE, BRAIN_ENABLE_STATE_ENABLE);

    bbb_.exportGPIO(66);
    bbb_.exportGPIO(26);
    bbb_.exportGPIO(23);
    bbb_.gpio.configurePin(_pinmap[BRAIN_SYNC_OUT], Beagle_GPIO::kOUTPUT);
    bbb_.gpio.configurePin(_pinmap[BRAIN_REL_UB_SYNC], Beagle_GPIO::kOUTPUT);
    bbb_.gpio.configurePin(_pinmap[BRAIN_SYNC_ENABLE], Beagle_GPIO::kOUTPUT);
    // Only BRAIN_REL_UB_SYNC is raised again below; BRAIN_SYNC_ENABLE stays low after init.
    setPin(BRAIN_REL_UB_SYNC, BRAIN_ENABLE_STATE_DISABLE);
    setPin(BRAIN_SYNC_ENABLE, BRAIN_ENABLE_STATE_DISABLE);
    setPin(BRAIN_REL_UB_SYNC, BRAIN_ENABLE_STATE_ENABLE);

    exportOutput__(45, BRAIN_BASE_ENABLE);
    setPin(BRAIN_BASE_ENABLE, BRAIN_ENABLE_STATE_DISABLE);
    setPin(BRAIN_BASE_ENABLE, BRAIN_ENABLE_STATE_ENABLE);

    startSync();
}

// Reverses init by driving the enables low and stopping the PRU. Pins stay exported and
// configured, and the bus endpoint is untouched.
void Brain::deinit()
{
    releaseLED();
    releaseBase();
    releaseI2C();
    releaseSync();
    stopSync();
}

// Uses the first line only, cut to Serial::sizeReal() characters. A file that opens but is empty
// gives a Serial built from an empty string and still returns 0.
int Brain::readSerial()
{
    std::ifstream file(Configuration::getInstance()->get(Configuration::KEY_CONTROLLER_SERIAL_FILE));
    if (!file) {
        LOGGER("Error reading serial", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return -1;
    }
    std::string line;
    std::getline(file, line);
    serial_ = Serial(line.substr(0, Serial::sizeReal()));
    return 0;
}

// The endpoint stays owned by this object; callers must not delete it.
CCom* Brain::baseI2c()
{
    return baseBrickCommunicator__;
}

interfaces::CI2c* Brain::extI2c()
{
    return nullptr;
}

// The PRU word counts down from 49940, so the difference is the number of pulses already passed. A
// counter of 49800 means 140 pulses; dropping the remainder 40 leaves 100, or step 2. At counter 0
// the result is 998.
int Brain::getTimestamp()
{
    if (bbb_.pru0.pruDataMem_int == nullptr) {
        return -1;
    }
    int32_t counter = static_cast<int32_t>(bbb_.pru0.firstDataWord());
    int32_t pulses = SYNC_PULSES_PER_CYCLE - counter;
    return (pulses - pulses % SYNC_PULSES_PER_TIMESTAMP) / SYNC_PULSES_PER_TIMESTAMP;
}

void Brain::setPin(brain_pin_t pin, brain_enable_state_t state)
{
    // Uses find rather than operator[], so a pin without an entry is ignored and the map is not
    // changed. That keeps lookups from the blink thread and from other threads read-only.
    std::map<brain_pin_t, Beagle_GPIO::GPIO_Pins>::const_iterator found = _pinmap.find(pin);
    if (found != _pinmap.end()) {
        bbb_.gpio.writePin(found->second, static_cast<unsigned char>(state));
    }
}

void Brain::startSync()
{
    bbb_.pru0.start(Configuration::getInstance()->get(Configuration::KEY_PRU_FIRMWARE).c_str());
}

void Brain::stopSync()
{
    bbb_.pru0.stop();
}

// Here and in the methods below, releasing means driving the enable to its disabled level, not
// giving the pin back to the system.
void Brain::releaseLED()
{
    setPin(BRAIN_LED_ENABLE, BRAIN_ENABLE_STATE_DISABLE);
}

void Brain::releaseBase()
{
    setPin(BRAIN_BASE_ENABLE, BRAIN_ENABLE_STATE_DISABLE);
}

void Brain::releaseI2C()
{
    setPin(BRAIN_I2C_ENABLE, BRAIN_ENABLE_STATE_DISABLE);
}

void Brain::releaseSync()
{
    setPin(BRAIN_REL_UB_SYNC, BRAIN_ENABLE_STATE_DISABLE);
    setPin(BRAIN_SYNC_ENABLE, BRAIN_ENABLE_STATE_DISABLE);
}

void Brain::startOKBlink()
{
    startBlink__(&Brain::ledOkBlink);
}

void Brain::startErrorBlink()
{
    startBlink__(&Brain::ledErrorBlink);
}

// The flag must be true before the thread exists, or the loop could end before its first step. It
// must also be set after stopBlink, which clears it.
void Brain::startBlink__(void (*pattern)(std::atomic<bool>*, Brain*))
{
    stopBlink();
    blinkThreadGoOn__ = true;
    blinkThread__ = new std::thread(pattern, &blinkThreadGoOn__, this);
}

// Clears the flag, then joins, which waits out at most the step in progress. The join has to
// precede the delete, because destroying a joinable std::thread terminates the process.
// blinkThread__ has no lock, so starts and stops must not overlap.
void Brain::stopBlink()
{
    if (blinkThread__ == nullptr) {
        return;
    }
    blinkThreadGoOn__ = false;
    blinkThread__->join();
    delete blinkThread__;
    blinkThread__ = nullptr;
}

bool Brain::isBlinking() const
{
    return blinkThreadGoOn__.load();
}

void Brain::ledOkBlink(std::atomic<bool>* goOn, Brain* brain)
{
    blink__(goOn, brain, OK_BLINK_RESTART, OK_BLINK_HIGH_AT, OK_BLINK_STEP_MS);
}

void Brain::ledErrorBlink(std::atomic<bool>* goOn, Brain* brain)
{
    blink__(goOn, brain, ERROR_BLINK_RESTART, ERROR_BLINK_HIGH_AT, ERROR_BLINK_STEP_MS);
}

// Runs on the blink thread and uses the Brain through its pointer, so the Brain has to outlive the
// loop; the destructor joins first for that reason.
void Brain::blink__(std::atomic<bool>* goOn, Brain* brain, int restart, int highAt, long stepMs)
{
    int counter = BLINK_START;
    while (goOn->load()) {
        // The test comes before the decrement, so a restart at 20 waits one step and continues
        // with 19. A stop leaves the pin at whatever level it had.
        if (counter <= 0) {
            brain->setPin(BRAIN_LED_ENABLE, BRAIN_ENABLE_STATE_DISABLE);
            counter = restart;
        } else if (counter == highAt) {
            brain->setPin(BRAIN_LED_ENABLE, BRAIN_ENABLE_STATE_ENABLE);
        }
        // The process's wait, which tests run on their own clock; a stop
        // is noticed after the step.
        Delay::getInstance()->ms(stepMs);
        --counter;
    }
}

// LEDState__ begins at 0, so the first call drives the pin low. Each 120 calls then make one
// cycle: 100 calls low, 20 calls high. It writes the same pin as the blink thread, so the two
// would mix if used together.
void Brain::toggleLED()
{
    if (LEDState__ == 0) {
        setPin(BRAIN_LED_ENABLE, BRAIN_ENABLE_STATE_DISABLE);
        LEDState__ = 120;
    } else if (LEDState__ == 20) {
        setPin(BRAIN_LED_ENABLE, BRAIN_ENABLE_STATE_ENABLE);
    }
    --LEDState__;
}

// duty is a fraction of the period, and the file receives the product in the period's own unit,
// cut to a whole number: period 20000 with duty 0.25 writes 5000.
void Brain::setPWM(long period, double duty)
{
    writeDeviceFile__(Configuration::KEY_PWM_PERIOD_FILE, period);
    writeDeviceFile__(Configuration::KEY_PWM_DUTY_FILE, static_cast<long>(static_cast<double>(period) * duty));
}

void Brain::writeDeviceFile__(const char* key, long value)
{
    std::string path = BoardKind::devicePath(key);
    // A failed open ends the call silently, so setPWM still goes on to its second file.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | BoardKind::openFlags(), 0600);
    if (fd < 0) {
        return;
    }
    std::string text = std::to_string(value) + "\n";
    ssize_t written = ::write(fd, text.data(), text.size());
    (void)written;
    ::close(fd);
}

// An entry stays in the map until the destructor runs, so each port can be opened once per Brain.
interfaces::TcpServer* Brain::openTcpServer(uint16_t port)
{
    if (openTcpServer__.count(port) != 0) {
        LOGGER("Port already open!", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return nullptr;
    }
    // The entry is made only after construction, so a constructor that throws leaves the port
    // unrecorded.
    interfaces::TcpServer* server = new interfaces::TcpServer(port);
    openTcpServer__[port] = server;
    return server;
}

int Brain::sendAsciiMessageToBrick(Brick* brick, const char* format, ...)
{
    char text[ASCII_MESSAGE_LENGTH] = {};
    va_list arguments;
    va_start(arguments, format);
    // Longer text is cut to 99 characters plus the terminating zero.
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    protocols::CAsciiServiceMsg* msg = new protocols::CAsciiServiceMsg(text);
    baseI2c()->deliver(msg, brick->address());
    baseI2c()->send(1);
    // The caller keeps ownership of a delivered message and deletes it once send has returned;
    // sendPing follows the same pattern.
    delete msg;
    return 0;
}

// ---- detection, addressing and update -------------------------------------

const char* Brain::deviceWord__(int deviceID)
{
    return deviceID == DEVICE_ID_BASE ? "base" : "brick";
}

// A refused ping returns before send, so nothing is transmitted for it.
int Brain::sendPing(IHardwareAddr* addr)
{
    protocols::CAsciiServicePing* ping = new protocols::CAsciiServicePing();
    if (baseI2c()->deliver(ping, addr) != 0) {
        delete ping;
        return -2;
    }
    bool sent = baseI2c()->send(1) == protocols::COM_STATE_OK;
    delete ping;
    return sent ? 1 : 0;
}

// Sorts a reply by protocol first, then message type, device kind and firmware version; the first
// mismatch decides the result. rx stays with the caller.
int Brain::processDetectMessage(IApplicationMsg* rx, int deviceID)
{
    // Checked before rx, so a bad kind throws even without a message. The thrown value is a const
    // char*, so a handler for std::exception does not catch it.
    if (deviceID != DEVICE_ID_BASE && deviceID != DEVICE_ID_BRICK) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "device ID invalid: %d", deviceID);
        throw "INVALID DEVICE ID";
    }
    if (rx == nullptr) {
        return BRAIN_DETECT_NO_MESSAGE;
    }
    const char* word = deviceWord__(deviceID);
    int protocol = static_cast<int>(rx->getAppProtType());
    if (protocol != protocols::APP_PROT_TYPE_RUVO) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "received from %s: prot type: %d, %s", word,
               protocol, rx->print().c_str());
        if (protocol != protocols::APP_PROT_TYPE_BINARY) {
            LOGGER("wrong protocol type", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            return BRAIN_DETECT_WRONG_PROTOCOL;
        }
        protocols::CBinaryServiceMsg* binary = dynamic_cast<protocols::CBinaryServiceMsg*>(rx);
        // A bootloader reply needs at least two bytes with byte 1 equal to 0. If it also has more
        // than five bytes and byte 5 is 3, it counts as the third id; a two-byte reply is a plain
        // bootloader.
        if (binary == nullptr || binary->size() < 2 || binary->data()[1] != 0) {
            return BRAIN_DETECT_WRONG_MESSAGE;
        }
        if (binary->size() > 5 && binary->data()[5] == 3) {
            LOGGER("3rd bootloader id received", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            return BRAIN_DETECT_THIRD_BOOTLOADER_ID;
        }
        return BRAIN_DETECT_BOOTLOADER;
    }
    RuvoAppMsg* appMsg = dynamic_cast<RuvoAppMsg*>(rx);
    // The init info wrapper is built only after this check, so it never wraps a null pointer or
    // another information type.
    if (appMsg == nullptr || appMsg->informationType() != RuvoAppMsg::IT_INIT_INFO) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "received from %s: prot type: %d, %s", word,
               protocol, rx->print().c_str());
        LOGGER("wrong message type", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return BRAIN_DETECT_WRONG_MESSAGE;
    }
    protocols::RuvoAppMsgInitInfo info(appMsg);
    std::string text = appMsg->print();
    if (info.hwType() != deviceID) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "received from %s: prot type: %d, device subtype: %d, %s",
               word, protocol, info.hwSubtype(), text.c_str());
        CLogger::getInstance()->error("WRONG DEVICE REPLIED", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return BRAIN_DETECT_WRONG_DEVICE;
    }
    int expected = deviceID == DEVICE_ID_BRICK ? BRICK_LAST_FW_VERSION : BASE_LAST_FW_VERSION;
    // Tests for inequality, so firmware newer than the expected version is reported as needing an
    // update too.
    if (info.firmwareVersion() != expected) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "received from %s: prot type: %d, device subtype: %d, %s",
               word, protocol, info.hwSubtype(), text.c_str());
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "%s needs to be updated", word);
        return BRAIN_DETECT_NEEDS_UPDATE;
    }
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
           "received from %s: prot type: %d, device subtype: %d, %s, BRICKFWV: %d", word, protocol, info.hwSubtype(),
           text.c_str(), BRICK_LAST_FW_VERSION);
    return BRAIN_DETECT_EXPECTED;
}

// Moves the base to an address computed from its position in the chain, then lists it, then powers
// the next one. The next base must stay off until this one has left the shared start address.
int Brain::processNewBase()
{
    Base* base = new Base(bases->communicator);
    // Taken before the new base is added, so the first base gets index 0. The limit below is 127 /
    // 17 = 7, so index 7 still passes.
    size_t known = bases->elements.size();
    LOGGER("Found Base", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    CI2cAddress address(Base::calculateBaseAddress(static_cast<uint8_t>(known)));
    // From the ninth base on the address scheme leaves the 7-bit address range.
    if (known > static_cast<size_t>(HIGHEST_DEVICE_ADDRESS / 17) || base->changeHostAddress(address, nullptr) < 0) {
        CLogger::getInstance()->error("Fehler beim Adressieren der Base", LOG_LEVEL_BASIC, __FILE__, __LINE__,
                                      __FUNCTION__);
        delete base;
        return -2;
    }
    base->readSerial();
    bases->elements.push_back(base);
    base->setRelais(1, true);
    // The base is already in the list here, so a result of -3 leaves it owned by bases and usable.
    if (base->setServiceIO(1, true) < 0) {
        CLogger::getInstance()->error("Fehler beim Power-On der Folge-Base", LOG_LEVEL_BASIC, __FILE__, __LINE__,
                                      __FUNCTION__);
        return -3;
    }
    return 0;
}

// Accepts 1 to 125. The range test comes first, so an address outside it never reaches the bus.
int Brain::processNewBrick(int i2cAddrNewBrick)
{
    Brick* brick = new Brick(bricks->communicator);
    // Addresses from 126 on belong to unaddressed devices or lie outside the 7-bit range.
    if (i2cAddrNewBrick < 1 || i2cAddrNewBrick >= BASE_I2CHOST_STD_ADDRESS ||
        brick->changeHostAddress(CI2cAddress(i2cAddrNewBrick), &brick->receivedMsgsForLaterUse) < 0) {
        CLogger::getInstance()->error("Fehler beim Adressieren des Bricks", LOG_LEVEL_BASIC, __FILE__, __LINE__,
                                      __FUNCTION__);
        delete brick;
        return -2;
    }
    // Queried only after the address change, so the requests go to the brick's own address. From
    // push_back on, the list owns the brick.
    brick->serial();
    brick->readSubtype();
    bricks->elements.push_back(brick);
    return 0;
}

// Queues the message again before each retry. A refused deliver doesn't end the loop; it sets
// *refused, which is never cleared here, so the caller must start it at false and check it even
// when the result is true.
bool Brain::sendWithRetries__(IApplicationMsg* msg, IHardwareAddr* addr, bool* refused)
{
    if (baseI2c()->deliver(msg, addr) != 0) {
        LOGGER("error", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        *refused = true;
    }
    if (baseI2c()->send(1) == protocols::COM_STATE_OK) {
        return true;
    }
    // With the first attempt this makes up to 101 sends and at least 100 ms of waiting before
    // giving up.
    for (int retry = 0; retry < SEND_RETRIES; ++retry) {
        LOGGER("error sending", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        Delay::getInstance()->ms(1);
        if (baseI2c()->deliver(msg, addr) != 0) {
            LOGGER("error", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            *refused = true;
        }
        if (baseI2c()->send(1) == protocols::COM_STATE_OK) {
            return true;
        }
    }
    LOGGER("100 errors sending", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    return false;
}

// Drives the bootloader client in a loop: feed it time and received bytes, let it work, send what
// it produced, then read its progress. The loop ends when progress reaches 100 or a send fails.
int Brain::updateBase(const std::string& filename, int i2caddr)
{
    trace(__FILE__, __LINE__, __FUNCTION__);
    CRuvoBL client(filename, static_cast<uint8_t>(i2caddr));
    long long start = monotonicMs();
    long long timerBase = start;
    CI2cAddress address(static_cast<uint8_t>(i2caddr));
    client.startBootloading();

    bool goOn = true;
    bool sendFailed = false;
    bool progressKnown = false;
    int lastProgress = 0;
    while (goOn) {
        Delay::getInstance()->us(200);
        long long now = monotonicMs();
        long long elapsed = now - timerBase;
        // timerBase moves only when a whole millisecond has passed, so the 200 us rounds add up
        // without loss: rounds that see 0 ms are skipped, and the next change is reported in full.
        if (elapsed != 0) {
            client.timerTask(static_cast<uint32_t>(elapsed));
            timerBase = now;
        }

        IApplicationMsg* rx = baseI2c()->receive(&address);
        if (rx != nullptr) {
            LOGGER(rx->print().c_str(), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            protocols::CBinaryServiceMsg* binary = dynamic_cast<protocols::CBinaryServiceMsg*>(rx);
            // Other protocols are logged and dropped; only binary messages reach the client.
            if (rx->getAppProtType() == protocols::APP_PROT_TYPE_BINARY && binary != nullptr) {
                client.dataInput(reinterpret_cast<uint8_t*>(binary->data()), static_cast<uint32_t>(binary->size()));
            }
            // The client keeps its own copy of the bytes.
            delete rx;
        }

        // Runs after the input, so a reply received in this round can already shape the output
        // fetched below.
        client.processTask();

        uint8_t* buffer = nullptr;
        uint32_t size = 0;
        if (client.getOutputDataBinBuf(&buffer, size)) {
            protocols::CBinaryServiceMsg* msg = new protocols::CBinaryServiceMsg();
            msg->deserialize(reinterpret_cast<char*>(buffer), static_cast<int>(size));
            // The buffer goes back to the client before the send, so the message must not depend
            // on it any longer.
            client.freeRuvoBinBuffer(buffer);
            bool refused = false;
            // The rest of this round still runs, so the client's last debug text and progress are
            // logged before the loop ends.
            if (!sendWithRetries__(msg, &address, &refused) || refused) {
                goOn = false;
                sendFailed = true;
            }
            delete msg;
        }

        std::string debug;
        while (client.getDebugQueueFillCount() > 0 && client.getDebugString(debug)) {
            LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Debug: %s", debug.c_str());
        }

        int progress = client.getProgressStatePC();
        // progressKnown lets the very first value through even when it is 0. Negative values are
        // remembered but neither logged nor taken as the end.
        if (!progressKnown || progress != lastProgress) {
            progressKnown = true;
            lastProgress = progress;
            if (progress >= 0) {
                LOGGER(progress, LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
                if (progress == BOOTLOADER_PROGRESS_ENDED) {
                    goOn = false;
                }
            }
        }
    }
    LOGGER(static_cast<long>(monotonicMs() - start), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    // Progress 100 only ends the loop; success also needs the client's ended state to be 1 and no
    // send to have failed.
    return (!sendFailed && client.isInEndedState() == BOOTLOADER_DONE) ? 0 : -1;
}

// Prints to standard output rather than the log. The count includes bases for which processNewBase
// returned -3.
void Brain::reportBases()
{
    std::cout << std::endl
              << "---- BASE REPORT -----------------------------" << std::endl
              << "Detected Bases: " << bases->elements.size() << std::endl
              << REPORT_RULE << std::endl;
}

void Brain::reportBricks()
{
    std::cout << std::endl
              << "---- BRICK REPORT ----------------------------" << std::endl
              << "Detected Bricks: " << bricks->elements.size() << std::endl
              << REPORT_RULE << std::endl;
}

// Returns the first message found, which the caller must delete. There is no wait between polls.
IApplicationMsg* Brain::pollOnce__(IHardwareAddr* addr, int polls)
{
    for (int i = 0; i < polls; ++i) {
        IApplicationMsg* rx = baseI2c()->receive(addr);
        if (rx != nullptr) {
            return rx;
        }
    }
    return nullptr;
}

// Ends at the first empty poll, so a reply arriving later is left for the next reader.
void Brain::drainAndLog__(IHardwareAddr* addr)
{
    for (IApplicationMsg* rx = baseI2c()->receive(addr); rx != nullptr; rx = baseI2c()->receive(addr)) {
        LOGGER(rx->print().c_str(), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        delete rx;
    }
}

// Each round looks for one base at the start address: it listens for a message, and pings if none
// was accepted. With two bases, rounds one and two add them and round three finds nothing and
// returns.
int Brain::detectBases()
{
    int result = 0;
    CI2cAddress address(BASE_I2CHOST_STD_ADDRESS);
    while (true) {
        Delay::getInstance()->ms(100);
        trace(__FILE__, __LINE__, __FUNCTION__);
        bool detected = false;
        IApplicationMsg* rx = pollOnce__(&address, DETECT_POLLS);
        if (rx != nullptr) {
            int kind = processDetectMessage(rx, DEVICE_ID_BASE);
            delete rx;
            // The range test relies on the enum order: results 1 to 3 (third bootloader id, needs
            // update, bootloader) stop the search with -11 before the base is added. Negative
            // results fall through to the ping.
            if (kind == BRAIN_DETECT_EXPECTED) {
                detected = true;
            } else if (kind >= BRAIN_DETECT_THIRD_BOOTLOADER_ID && kind <= BRAIN_DETECT_BOOTLOADER) {
                return -11;
            }
        }
        if (!detected) {
            trace(__FILE__, __LINE__, __FUNCTION__);
            // A ping that went out is enough to count as a base, even when no reply follows.
            if (sendPing(&address) == 1) {
                detected = true;
                rx = pollOnce__(&address, DETECT_POLLS);
                if (rx != nullptr) {
                    int kind = processDetectMessage(rx, DEVICE_ID_BASE);
                    delete rx;
                    // Unlike the first listen, this only records -11: the base is still added and
                    // the search goes on, with -11 returned at the end.
                    if (kind == BRAIN_DETECT_THIRD_BOOTLOADER_ID || kind == BRAIN_DETECT_NEEDS_UPDATE) {
                        result = -11;
                    }
                }
            }
        }
        if (!detected) {
            LOGGER("No more bases found", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            return result;
        }
        LOGGER("Found Base", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        // Only -2 stops here. After -3 the next round still listens for a further base.
        if (processNewBase() == -2) {
            // A base that cannot be addressed would answer at 126 forever.
            return result;
        }
    }
}

// An init message from a brick ends the listening at once, while a bootloader message keeps it
// going until the line is quiet. *bootloader is only ever set, so the caller has to clear it
// first.
bool Brain::listenToPort__(IHardwareAddr* addr, bool* bootloader)
{
    bool hasBrick = false;
    int quietPolls = 0;
    while (quietPolls < DETECT_POLLS) {
        IApplicationMsg* rx = baseI2c()->receive(addr);
        if (rx == nullptr) {
            ++quietPolls;
            continue;
        }
        // Each message restarts the quiet count, so 999 empty polls followed by one message allow
        // another 1000.
        quietPolls = 0;
        int protocol = static_cast<int>(rx->getAppProtType());
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "received from brick: type: %d, %s", protocol,
               rx->print().c_str());
        bool done = false;
        RuvoAppMsg* appMsg = dynamic_cast<RuvoAppMsg*>(rx);
        if (protocol == protocols::APP_PROT_TYPE_RUVO && appMsg != nullptr) {
            protocols::RuvoAppMsgInitInfo info(appMsg);
            if (info.hwType() == DEVICE_ID_BRICK) {
                hasBrick = true;
                done = true;
            } else {
                CLogger::getInstance()->error("NOT BRICK", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            }
        } else if (protocol == protocols::APP_PROT_TYPE_BINARY) {
            LOGGER(rx->print().c_str(), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            Delay::getInstance()->ms(400);
            hasBrick = true;
            *bootloader = true;
        }
        delete rx;
        if (done) {
            break;
        }
    }
    return hasBrick;
}

// Sends the address request to the common start address, where the brick still answers, and
// updates the Brick object only once the request went out. Returning -1 leaves its stored address
// unchanged.
int Brain::addressBootloader__(Brick* brick, uint8_t address)
{
    CI2cAddress unaddressed(BRICK_I2CHOST_STD_ADDRESS);
    std::vector<char> request(BOOTLOADER_HEADER_SIZE, 0);
    // For address 18 the 32 bytes are 0, 3, 18 and then zeros. An address outside 1 to 127 leaves
    // byte 1 at 0, which the check after the send turns into -1.
    if (address > 0 && address <= HIGHEST_DEVICE_ADDRESS) {
        request[1] = static_cast<char>(BOOTLOADER_SET_I2C_ADDR);
        request[2] = static_cast<char>(address);
    }
    LOGGER(static_cast<int>(address), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    protocols::CBinaryServiceMsg msg;
    msg.deserialize(request.data(), static_cast<int>(request.size()));
    LOGGER(msg.c_str(), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    LOGGER(brick->address()->i2c(), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    Delay::getInstance()->ms(100);
    bool refused = false;
    bool sent = sendWithRetries__(&msg, &unaddressed, &refused);
    trace(__FILE__, __LINE__, __FUNCTION__);
    // Empties replies from the start address so they aren't taken for the next brick's when the
    // same address is polled again.
    drainAndLog__(&unaddressed);
    if (!sent || refused || request[1] == 0) {
        // The bootloader never got its new address: the brick stays where it was.
        return -1;
    }
    brick->address()->set(address);
    drainAndLog__(brick->address());
    LOGGER("i2c address changed in bootloader-modus", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    return 0;
}

// Needs the list that detectBases fills; with no bases it returns 0 at once. Bricks are started
// port by port, because each one answers at the same start address until it has its own.
int Brain::detectBricks()
{
    Brick* spare = nullptr;
    CI2cAddress unaddressed(BRICK_I2CHOST_STD_ADDRESS);
    for (size_t b = 0; b < bases->elements.size(); ++b) {
        Base* base = bases->elements[b];
        for (int port = 1; port <= 16; ++port) {
            // Passing false lets the brick on this port run; passing true, as in the failure
            // branch below, holds it in reset.
            base->resetBrick(port, false);
            Delay::getInstance()->ms(20);
            // One Brick object is carried over empty or failed ports and replaced only after it
            // has joined the list.
            if (spare == nullptr) {
                spare = new Brick(bricks->communicator);
            }
            bool bootloader = false;
            bool hasBrick = listenToPort__(&unaddressed, &bootloader);
            // A silent port gets a ping. If that goes out, the second listen is there to learn
            // whether a bootloader answers, and its return value is not needed.
            if (!hasBrick) {
                protocols::CAsciiServicePing ping;
                baseI2c()->deliver(&ping, &unaddressed);
                if (baseI2c()->send(1) == protocols::COM_STATE_OK) {
                    hasBrick = true;
                    listenToPort__(&unaddressed, &bootloader);
                }
            }
            if (!hasBrick) {
                LOGGER("Port is empty", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
                continue;
            }
            LOGGER("Port has Brick", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            uint8_t address = Brick::calculateBrickAddress(static_cast<uint8_t>(b), static_cast<uint8_t>(port));
            int addressed = -1;
            // Addresses outside 1 to 125 keep addressed at -1, so they take the same failure path
            // as a failed transfer.
            if (address >= 1 && address < BASE_I2CHOST_STD_ADDRESS) {
                addressed = bootloader ? addressBootloader__(spare, address)
                                       : spare->changeHostAddress(CI2cAddress(address), nullptr);
            }
            if (addressed < 0) {
                CLogger::getInstance()->error("CBaseManager::_detectBricks(): Fehler bei Adresszuweisung",
                                              LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
                // Left running at 127 it would answer in place of the next port's brick.
                base->resetBrick(port, true);
                continue;
            }
            spare->serial();
            // The list owns the brick from here, and clearing spare keeps the final delete from
            // freeing it.
            bricks->elements.push_back(spare);
            spare = nullptr;
        }
    }
    // Frees the object left over from trailing empty or failed ports; after a success on the last
    // port this is a null delete, which does nothing.
    delete spare;
    return 0;
}

} // namespace hardware
} // namespace norvane
