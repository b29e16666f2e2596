/*
 * Brings up the bases and their bricks over I2C as a state machine: each call of
 * initHardwareTask__ runs the step named by initHardwareSubstate__, and that step chooses its
 * successor. Bases are collected and updated first; then the ports are started one by one, so that
 * a message at the brick detect address can be matched to basecounter__ and portcounter__.
 * Addresses in bricksToUpdate__ lead to an update pass before the start counts as finished.
 * failInits__ adds up failures across the steps, and success and failure both end in asking for
 * the objects. The voltage setting and the bootloader messages are handled apart from these steps.
 */
#include <memory>
#include <string>

#include "comm/protocols/CCom.h"
#include "comm/protocols/application/IApplicationMsg.h"
#include "comm/protocols/application/asciiservice/CAsciiServiceMsg.h"
#include "comm/protocols/application/binaryservice/CBinaryServiceMsg.h"
#include "hardware/base/Base.h"
#include "hardware/brain/Brain.h"
#include "railroad/hardware/brick/BrickCommands.h"
#include "railroad/manager/base/BaseManager.h"
#include "system/interfaces/i2c/CI2cAddress.h"
#include "template/Settings.h"
#include "tools/CLogger.h"
#include "tools/CTimeClock.h"
#include "tools/ClockSource.h"
#include "tools/Configuration.h"
#include "tools/Delay.h"
#include "tools/TextTools.h"

namespace norvane {
namespace railroadcontrol {

using hardware::Brain;
using hardware::Brick;
using protocols::IApplicationMsg;
using tools::CLogger;
using tools::Delay;
using tools::LOG_LEVEL_BASIC;
using tools::TextTools;

namespace {

// The bases' supply: the accessory voltage setting in volts gives the
// voltage in millivolts, and that the value of the voltage register.
const int MV_PER_V = 1000;
const int ACCESSORY_VOLTAGE_OFFSET_MV = 6300;
const double VOLTAGE_REGISTER_SLOPE = 0.283;
const double VOLTAGE_REGISTER_OFFSET = 2077.7;
const int MAX_VOLTAGE_REGISTER = 4095;

// Unaddressed devices answer here.
const int BASE_DETECT_ADDRESS = 126;
const int BRICK_DETECT_ADDRESS = 127;
const int PORTS_PER_BASE = 16;
// Turns of 30 ms to wait for a base's first message before pinging.
const int BASE_DETECT_TURNS = 100;
// One full wait is 100 turns of 30 ms, about 3 s of silence, and it begins anew after a base has
// been registered.
const long BASE_DETECT_WAIT_MS = 30;
// Acknowledged pings without a detection message: a device that answers
// on the bus but not in any protocol.
const int MAX_PINGS_WITHOUT_ANSWER = 9;
const long POR_WAIT_MS = 500;
const long BASE_UPDATE_SETTLE_MS = 1000;
const long PORT_RESET_SETTLE_MS = 100;
const long ANOTHER_MESSAGE_WAIT_MS = 100;
const long BOOTLOADER_POLL_WAIT_MS = 20;
const long ADDRESS_COMMAND_WAIT_MS = 100;
const long SEND_RETRY_WAIT_MS = 1;
const long NO_BASE_WAIT_MS = 200;
// Counted in turns of the reply step, not in milliseconds: a turn without a message takes one off,
// and the turn that finds 0 has the command sent again.
const int ADDRESS_REPLY_TURNS_AFTER_EXPIRY = 300;
// A bootloader that never becomes ready or never takes its address, and a
// brick that never answers at its new address, must not hold up the start:
// they get this much time on the process clock, and these many pings.
const int64_t BOOTLOADER_WAIT_US = 10 * 1000 * 1000;
const int MAX_ADDRESS_PINGS = 300;
// Weight of a failed or repeated pass; above the limit the start fails.
const int FAIL_WEIGHT = 4;
// With a weight of 4, two failures give 8 and the start goes on; the third gives 12 and exceeds
// the limit.
const int MAX_FAIL_WEIGHT = 10;
// The first base's bricks have addresses below this; without any the
// user's password is reset.
const int FIRST_BASE_BRICK_LIMIT = 18;

// Inner steps of the address change in bootloader mode.
const int ADDRESS_STEP_BUILD = 0;
const int ADDRESS_STEP_SEND = 1;
const int ADDRESS_STEP_REPLY = 2;
const int ADDRESS_STEP_PING = 3;
const int ADDRESS_STEP_DONE = 4;
// Entry step for a brick. It lies outside 0 to 4 because it is no case of the switch: it prepares
// the change and becomes ADDRESS_STEP_BUILD within the same call.
const int ADDRESS_STEP_FIRST = 10;
// Shares initHardwareSubSubstate__ with the address steps, so its number must differ from theirs.
const int UPDATE_STEP_START = 21;

// The answer to a bootloader command carries the code of that command with the reply flag set.
const uint8_t ADDRESS_CHANGED_REPLY = RUVO_BOOT_CMD_REPLY_FLAG | RUVO_BOOT_CMD_SET_I2C_ADDR;

int64_t nowUs()
{
    return static_cast<int64_t>(tools::ClockSource::getInstance()->microseconds());
}

} // namespace

using hardware::RailroadBrickController;

// Waiting is done by leaving initHardwareSubstate__ unchanged, so that the same step runs again on
// the next call. Without a brain there is no bus to search, and the manager goes straight on to
// the objects.
void BaseManager::initHardwareTask__()
{
    if (brain_ == nullptr) {
        state__ = BASE_MANAGER_STATE_ASK_FOR_OBJECTS;
        return;
    }
    switch (initHardwareSubstate__) {
    case BASE_MANAGER_INIT_HARDWARE_SUBSTATE_POR:
        initHardwarePor__();
        break;
    case BASE_MANAGER_INIT_HARDWARE_SUBSTATE_BASES_CHECK_FIRMWARE:
        checkBaseFirmware__();
        break;
    case BASE_MANAGER_INIT_HARDWARE_SUBSTATE_BASES_UPDATE_FIRMWARE:
        updateBaseFirmware__();
        break;
    case BASE_MANAGER_INIT_HARDWARE_SUBSTATE_INIT_DETECT_BRICKS:
        initDetectBricks__();
        break;
    case BASE_MANAGER_INIT_HARDWARE_SUBSTATE_GOTO_NEXT_BRICK:
        gotoNextBrick__();
        break;
    case BASE_MANAGER_INIT_HARDWARE_SUBSTATE_BRICKS_CHECK_FIRMWARE:
        checkBrickFirmware__();
        break;
    case BASE_MANAGER_INIT_HARDWARE_SUBSTATE_BRICKS_WAIT_FOR_BOOTLOADER_INIT:
        waitForBootloaderInit__();
        break;
    case BASE_MANAGER_INIT_HARDWARE_SUBSTATE_BRICKS_CHANGE_I2CADDRESS_IN_BOOTLOADER_MODUS:
        changeI2cAddressInBootloader__();
        break;
    case BASE_MANAGER_INIT_HARDWARE_SUBSTATE_BRICKS_UPDATE_MULTIPLE_BRICKS:
        updateMultipleBricks__();
        break;
    case BASE_MANAGER_INIT_HARDWARE_SUBSTATE_READY:
        initHardwareReady__();
        break;
    case BASE_MANAGER_INIT_HARDWARE_SUBSTATE_ERROR:
        initHardwareError__();
        break;
    default:
        // No step leads anywhere else; an unknown one ends the start as failed.
        LOGGER("error", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        initHardwareSubstate__ = BASE_MANAGER_INIT_HARDWARE_SUBSTATE_ERROR;
        break;
    }
    Delay::getInstance()->us(100);
}

// detectAddr__ is owned here and replaced as a whole, so a pointer to the old address must not be
// kept across this call.
void BaseManager::setDetectAddress__(int address)
{
    delete detectAddr__;
    detectAddr__ = new interfaces::CI2cAddress(static_cast<uint8_t>(address));
}

// The address follows from the base and port counters alone, not from the brick. It is therefore
// right only while the scan still stands at that brick's port.
int BaseManager::scannedBrickAddress__() const
{
    return Brick::calculateBrickAddress(static_cast<uint8_t>(basecounter__), static_cast<uint8_t>(portcounter__));
}

// First step, and also the one a start without bases comes back to. It resets the counters of the
// base search but leaves failInits__ alone, because the repeated passes have to add up.
void BaseManager::initHardwarePor__()
{
    Delay::getInstance()->ms(POR_WAIT_MS);
    // Pairs with the stop in initHardwareReady__, which logs how long the start took.
    tools::CTimeClock::getInstance()->start();
    setDetectAddress__(BASE_DETECT_ADDRESS);
    LOGGER("BASE_MANAGER_INIT_HARDWARE_SUBSTATE_BASES_CHECK_FIRMWARE", LOG_LEVEL_BASIC, __FILE__, __LINE__,
           __FUNCTION__);
    baseDetectTimeCounter__ = 0;
    pingMsgsWithoutAnswer__ = 0;
    initHardwareSubstate__ = BASE_MANAGER_INIT_HARDWARE_SUBSTATE_BASES_CHECK_FIRMWARE;
}

// Collects the bases one after another. An accepted base leaves the step unchanged, so the next
// turns listen for a further one, and only a silent detect address ends the search. A base that
// needs firmware leads to updateBaseFirmware__, which comes back here so that the base is judged
// again.
void BaseManager::checkBaseFirmware__()
{
    std::unique_ptr<IApplicationMsg> rx(brain_->baseI2c()->receive(detectAddr__));
    if (rx != nullptr) {
        switch (brain_->processDetectMessage(rx.get(), Brain::DEVICE_ID_BASE)) {
        case hardware::BRAIN_DETECT_EXPECTED:
            brain_->processNewBase();
            baseDetectTimeCounter__ = 0;
            pingMsgsWithoutAnswer__ = 0;
            break;
        case hardware::BRAIN_DETECT_THIRD_BOOTLOADER_ID:
            LOGGER("base detected in BL modus", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            initHardwareSubstate__ = BASE_MANAGER_INIT_HARDWARE_SUBSTATE_BASES_UPDATE_FIRMWARE;
            break;
        case hardware::BRAIN_DETECT_NEEDS_UPDATE:
            LOGGER("base detected and needs update", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            initHardwareSubstate__ = BASE_MANAGER_INIT_HARDWARE_SUBSTATE_BASES_UPDATE_FIRMWARE;
            break;
        case hardware::BRAIN_DETECT_BOOTLOADER:
            LOGGER("base in bootloader modus detected, lets wait for another message", LOG_LEVEL_BASIC, __FILE__,
                   __LINE__, __FUNCTION__);
            Delay::getInstance()->ms(ANOTHER_MESSAGE_WAIT_MS);
            break;
        case hardware::BRAIN_DETECT_WRONG_PROTOCOL:
            LOGGER("base detected, but it speaks neither ruvo-protocol nor bootloader", LOG_LEVEL_BASIC, __FILE__,
                   __LINE__, __FUNCTION__);
            initHardwareSubstate__ = BASE_MANAGER_INIT_HARDWARE_SUBSTATE_BASES_UPDATE_FIRMWARE;
            break;
        // An unreadable detection message does not cost the base its place: it is registered like
        // an expected one, and the wait starts over.
        case hardware::BRAIN_DETECT_WRONG_MESSAGE:
            LOGGER("base detected, but error processing message", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            brain_->processNewBase();
            baseDetectTimeCounter__ = 0;
            pingMsgsWithoutAnswer__ = 0;
            break;
        default:
            LOGGER("base detected, but error processing message", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            break;
        }
        return;
    }
    // The counter stops at 100, so once the wait is over each further silent turn goes directly to
    // the ping.
    if (baseDetectTimeCounter__ < BASE_DETECT_TURNS) {
        ++baseDetectTimeCounter__;
        Delay::getInstance()->ms(BASE_DETECT_WAIT_MS);
        return;
    }
    // On false either a device still acknowledges its pings or the error step has already been
    // set, so the step must not be changed here. Without a base the brick scan is left out,
    // because gotoNextBrick__ accesses base 0 with at(), which throws on an empty list.
    if (nobodyAtDetectAddress__("BASE")) {
        brain_->reportBases();
        initHardwareSubstate__ = brain_->bases->elements.empty() ? BASE_MANAGER_INIT_HARDWARE_SUBSTATE_READY
                                                                  : BASE_MANAGER_INIT_HARDWARE_SUBSTATE_INIT_DETECT_BRICKS;
    }
}

// Does the whole update within one call and then returns to the firmware check, where the base has
// to announce itself again.
void BaseManager::updateBaseFirmware__()
{
    sendNotificationToWeb_("BASE-Update ist gestartet. Bitte warten Sie. Es kann einige Minuten dauern.",
                           NOTIFICATION_ID_INFO_HARDWARE_UPDATE, WEB_NOTIFICATION_TYPE_INFO);
    // Cleared again by initHardwareReady__ when the start is finished.
    setUpdateIsRunning_(true);
    const std::string image = tools::Configuration::getInstance()->get(tools::Configuration::KEY_BASE_FIRMWARE_FILE);
    const bool updated = brain_->updateBase(image, BASE_DETECT_ADDRESS) == 0;
    Delay::getInstance()->ms(BASE_UPDATE_SETTLE_MS);
    sendNotificationToWeb_("BASE-Update ist beendet", NOTIFICATION_ID_INFO_HARDWARE_UPDATE, WEB_NOTIFICATION_TYPE_INFO);
    initHardwareSubstate__ = BASE_MANAGER_INIT_HARDWARE_SUBSTATE_BASES_CHECK_FIRMWARE;
    // A base whose update keeps failing would be found outdated and updated
    // again without end.
    if (!updated) {
        // The weight is shared with the other steps: after one earlier failure (4), the second
        // failed base update reaches 12 and ends the start.
        failInits__ += FAIL_WEIGHT;
        if (failInits__ > MAX_FAIL_WEIGHT) {
            LOGGER("too many failures", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            // Replaces the return to the firmware check chosen above, so this test has to stay
            // behind that assignment.
            initHardwareSubstate__ = BASE_MANAGER_INIT_HARDWARE_SUBSTATE_ERROR;
        }
    }
}

// Prepares the scan of the ports, which needs at least one base. Port 0 stands for "before the
// first port": gotoNextBrick__ adds one before it uses the counter, so the ports run from 1 to 16.
void BaseManager::initDetectBricks__()
{
    setDetectAddress__(BRICK_DETECT_ADDRESS);
    basecounter__ = 0;
    portcounter__ = 0;
    pingMsgsWithoutAnswer__ = 0;
    initHardwareSubstate__ = BASE_MANAGER_INIT_HARDWARE_SUBSTATE_GOTO_NEXT_BRICK;
}

// Starts the brick at the next port. After port 16 it only moves the counters to the next base and
// keeps the step, so the following call starts port 1 there: base 0 port 16, then base 1 port 0,
// then base 1 port 1.
void BaseManager::gotoNextBrick__()
{
    if (portcounter__ < PORTS_PER_BASE) {
        ++portcounter__;
        // With false the brick is allowed to run; giveUpScannedBrick__ passes true to hold it
        // back.
        brain_->bases->elements.at(static_cast<size_t>(basecounter__))->resetBrick(portcounter__, false);
        // The bricks have no counted wait like the bases: a single unacknowledged ping ends the
        // port. A brick that is not up after this pause is passed over.
        Delay::getInstance()->ms(PORT_RESET_SETTLE_MS);
        pingMsgsWithoutAnswer__ = 0;
        initHardwareSubstate__ = BASE_MANAGER_INIT_HARDWARE_SUBSTATE_BRICKS_CHECK_FIRMWARE;
        return;
    }
    portcounter__ = 0;
    ++basecounter__;
    if (static_cast<size_t>(basecounter__) < brain_->bases->elements.size()) {
        LOGGER("nextBase", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    } else {
        initHardwareSubstate__ = BASE_MANAGER_INIT_HARDWARE_SUBSTATE_READY;
    }
}

// Judges the brick at the current port. The messages themselves do not say where the brick sits,
// so its address is taken from the scan position.
void BaseManager::checkBrickFirmware__()
{
    std::unique_ptr<IApplicationMsg> rx(brain_->baseI2c()->receive(detectAddr__));
    if (rx != nullptr) {
        // Set before the message is judged: even an unreadable answer proves that a brick is there
        // and rules out the password reset in initHardwareReady__.
        noPasswordReset__ = true;
        const int address = scannedBrickAddress__();
        switch (brain_->processDetectMessage(rx.get(), Brain::DEVICE_ID_BRICK)) {
        case hardware::BRAIN_DETECT_EXPECTED:
            LOGGER("brick detected", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            brain_->processNewBrick(address);
            initHardwareSubstate__ = BASE_MANAGER_INIT_HARDWARE_SUBSTATE_GOTO_NEXT_BRICK;
            break;
        case hardware::BRAIN_DETECT_THIRD_BOOTLOADER_ID:
            LOGGER("brick detected in BL modus", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            // Has to be set before the step changes, because the address step checks this deadline
            // first.
            bootloaderDeadlineUs__ = nowUs() + BOOTLOADER_WAIT_US;
            initHardwareSubstate__ = BASE_MANAGER_INIT_HARDWARE_SUBSTATE_BRICKS_CHANGE_I2CADDRESS_IN_BOOTLOADER_MODUS;
            break;
        case hardware::BRAIN_DETECT_NEEDS_UPDATE:
            LOGGER("brick detected and needs update", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            brain_->processNewBrick(address);
            bricksToUpdate__.push_back(address);
            break;
        case hardware::BRAIN_DETECT_BOOTLOADER:
            LOGGER("brick in bootloader modus detected, lets wait for another message", LOG_LEVEL_BASIC, __FILE__,
                   __LINE__, __FUNCTION__);
            // This answer is not enough to change the address yet. The deadline starts now and
            // covers the wait for the third bootloader id.
            bootloaderDeadlineUs__ = nowUs() + BOOTLOADER_WAIT_US;
            initHardwareSubstate__ = BASE_MANAGER_INIT_HARDWARE_SUBSTATE_BRICKS_WAIT_FOR_BOOTLOADER_INIT;
            Delay::getInstance()->ms(ANOTHER_MESSAGE_WAIT_MS);
            break;
        case hardware::BRAIN_DETECT_WRONG_PROTOCOL:
            LOGGER("brick detected, but it speaks neither ruvo-protocol nor bootloader", LOG_LEVEL_BASIC, __FILE__,
                   __LINE__, __FUNCTION__);
            // Unlike a base, which is updated at once, the brick is registered and queued, and the
            // scan goes on to the next port.
            brain_->processNewBrick(address);
            bricksToUpdate__.push_back(address);
            initHardwareSubstate__ = BASE_MANAGER_INIT_HARDWARE_SUBSTATE_GOTO_NEXT_BRICK;
            break;
        case hardware::BRAIN_DETECT_WRONG_MESSAGE:
            LOGGER("brick detected, but error processing message", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            brain_->processNewBrick(address);
            initHardwareSubstate__ = BASE_MANAGER_INIT_HARDWARE_SUBSTATE_GOTO_NEXT_BRICK;
            break;
        default:
            LOGGER("brick detected, but error processing message", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            break;
        }
        return;
    }
    if (nobodyAtDetectAddress__("BRICK")) {
        initHardwareSubstate__ = BASE_MANAGER_INIT_HARDWARE_SUBSTATE_GOTO_NEXT_BRICK;
    }
}

// True means that nobody acknowledged the ping and the search may move on. Ten acknowledged pings
// raise the counter from 0 to 10; the next call then reports the error, whatever its own ping
// returned. The callers set the counter back to 0 for a new device or port.
bool BaseManager::nobodyAtDetectAddress__(const char* device)
{
    const int ping = brain_->sendPing(detectAddr__);
    if (ping == 1 && pingMsgsWithoutAnswer__ <= MAX_PINGS_WITHOUT_ANSWER) {
        ++pingMsgsWithoutAnswer__;
        return false;
    }
    if (pingMsgsWithoutAnswer__ > MAX_PINGS_WITHOUT_ANSWER) {
        CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "%s antwortet nicht auf ping",
                                      device);
        sendNotificationToWebFormatted_(NOTIFICATION_ID_ERROR_BASE_BRICK_WITHOUT_PING_ANSWER, device,
                                        WEB_NOTIFICATION_TYPE_ERROR);
        // The error step is set here and false is returned, so that the caller does not replace it
        // with its own next step.
        initHardwareSubstate__ = BASE_MANAGER_INIT_HARDWARE_SUBSTATE_ERROR;
        return false;
    }
    return true;
}

// More than a query: on expiry it gives the brick up and changes the step. After true a caller
// must leave the steps alone.
bool BaseManager::bootloaderWaitExpired__()
{
    if (nowUs() < bootloaderDeadlineUs__) {
        return false;
    }
    giveUpScannedBrick__("Bootloader des BRICKs antwortet nicht rechtzeitig");
    return true;
}

// Ends the work on the current port without ending the start. The address is remembered for
// reportBricksLeftOutdated__, and the failure counts in failInits__.
void BaseManager::giveUpScannedBrick__(const char* why)
{
    const int address = scannedBrickAddress__();
    CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "%s: BASE %d, Port %d, I2C %d",
                                  why, basecounter__, portcounter__, address);
    // Left running at 127 it would answer in place of the next port's brick.
    brain_->bases->elements.at(static_cast<size_t>(basecounter__))->resetBrick(portcounter__, true);
    bricksLeftOutdated__.push_back(address);
    failInits__ += FAIL_WEIGHT;
    // The next brick found in the bootloader has to begin with the entry step, wherever this one
    // stopped.
    initHardwareSubSubstate__ = ADDRESS_STEP_FIRST;
    initHardwareSubstate__ = BASE_MANAGER_INIT_HARDWARE_SUBSTATE_GOTO_NEXT_BRICK;
}

// The deadline set by checkBrickFirmware__ is not extended by further messages. Only the third
// bootloader id ends the wait, and it grants a fresh ten seconds for the address change.
void BaseManager::waitForBootloaderInit__()
{
    std::unique_ptr<IApplicationMsg> rx(brain_->baseI2c()->receive(detectAddr__));
    if (rx == nullptr) {
        if (!bootloaderWaitExpired__()) {
            Delay::getInstance()->ms(BOOTLOADER_POLL_WAIT_MS);
        }
        return;
    }
    switch (brain_->processDetectMessage(rx.get(), Brain::DEVICE_ID_BRICK)) {
    case hardware::BRAIN_DETECT_THIRD_BOOTLOADER_ID:
        bootloaderDeadlineUs__ = nowUs() + BOOTLOADER_WAIT_US;
        initHardwareSubstate__ = BASE_MANAGER_INIT_HARDWARE_SUBSTATE_BRICKS_CHANGE_I2CADDRESS_IN_BOOTLOADER_MODUS;
        break;
    case hardware::BRAIN_DETECT_BOOTLOADER:
        LOGGER("abwarten", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        // Checked on a message too and not only on silence; a bootloader that keeps repeating
        // itself would otherwise hold the scan here without end.
        bootloaderWaitExpired__();
        break;
    default:
        LOGGER("error", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        bootloaderWaitExpired__();
        break;
    }
}

// Gives the brick the address of its port: build the command, send it, wait for the reply, ping
// the new address, finish. A failed send, a missing reply or a wrong one leads back to the build
// step; as the deadline is not renewed, these repeats end after ten seconds.
void BaseManager::changeI2cAddressInBootloader__()
{
    const int address = scannedBrickAddress__();
    // In the ping and done steps the brick has already confirmed its address, so the deadline no
    // longer applies. The step tests must come first, because bootloaderWaitExpired__ gives the
    // brick up as soon as it is called too late.
    if (initHardwareSubSubstate__ != ADDRESS_STEP_PING && initHardwareSubSubstate__ != ADDRESS_STEP_DONE &&
        bootloaderWaitExpired__()) {
        return;
    }
    if (initHardwareSubSubstate__ == ADDRESS_STEP_FIRST) {
        Delay::getInstance()->ms(ADDRESS_COMMAND_WAIT_MS);
        // Takes a message still waiting at the detect address, so that the reply step does not
        // read it as the answer to the command.
        std::unique_ptr<IApplicationMsg> rx(brain_->baseI2c()->receive(detectAddr__));
        if (rx != nullptr) {
            LOGGER(TextTools::escaped(rx->print()).c_str(), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        } else {
            LOGGER(detectAddr__->i2c(), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        }
        addressPings__ = 0;
        initHardwareSubSubstate__ = ADDRESS_STEP_BUILD;
    }
    switch (initHardwareSubSubstate__) {
    case ADDRESS_STEP_BUILD: {
        RUVO_BOOTLOADER_MESSAGE command = {};
        command.cmd = RUVO_BOOT_CMD_SET_I2C_ADDR;
        command.param[0] = static_cast<uint8_t>(address);
        uint8_t* bytes = nullptr;
        uint32_t size = 0;
        CRuvoBL::getBinBufferFromBLMsg(command, &bytes, size);
        protocols::CBinaryServiceMsg msg;
        msg.deserialize(reinterpret_cast<char*>(bytes), static_cast<int>(size));
        // The buffer was handed out by getBinBufferFromBLMsg and goes back through its
        // counterpart, not through delete.
        CRuvoBL::freeRuvoBinBuffer(bytes);
        LOGGER(address, LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        // A failure is only logged, because both following steps lead back here: the send step on
        // an error, the reply step when no answer comes.
        if (brain_->baseI2c()->deliver(&msg, detectAddr__) != 0) {
            LOGGER("error", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        }
        initHardwareSubSubstate__ = ADDRESS_STEP_SEND;
        break;
    }
    case ADDRESS_STEP_SEND:
        if (brain_->baseI2c()->send(1) != protocols::COM_STATE_OK) {
            LOGGER("error sending", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            Delay::getInstance()->ms(SEND_RETRY_WAIT_MS);
            initHardwareSubSubstate__ = ADDRESS_STEP_BUILD;
        } else {
            initHardwareSubSubstate__ = ADDRESS_STEP_REPLY;
        }
        break;
    case ADDRESS_STEP_REPLY: {
        std::unique_ptr<IApplicationMsg> rx(brain_->baseI2c()->receive(detectAddr__));
        if (rx == nullptr) {
            // The first wait uses whatever the counter still holds. Once it has run out it is set
            // to 300: 300 silent turns bring it down to 0, and the one after that repeats the
            // command.
            if (initHardwareTaskTimeoutCounter__ != 0) {
                --initHardwareTaskTimeoutCounter__;
            } else {
                initHardwareTaskTimeoutCounter__ = ADDRESS_REPLY_TURNS_AFTER_EXPIRY;
                LOGGER("try again", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
                initHardwareSubSubstate__ = ADDRESS_STEP_BUILD;
            }
            break;
        }
        LOGGER(TextTools::escaped(rx->print()).c_str(), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        protocols::CBinaryServiceMsg* binary = dynamic_cast<protocols::CBinaryServiceMsg*>(rx.get());
        // A message of another kind is dropped; the step goes on waiting and the countdown is not
        // touched.
        if (rx->getAppProtType() != protocols::APP_PROT_TYPE_BINARY || binary == nullptr) {
            break;
        }
        // The reply code is in byte 1, so the size is tested before it is read.
        if (binary->size() > 1 && static_cast<uint8_t>(binary->data()[1]) == ADDRESS_CHANGED_REPLY) {
            LOGGER("address changed", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            initHardwareSubSubstate__ = ADDRESS_STEP_PING;
        } else {
            LOGGER("try again", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            initHardwareSubSubstate__ = ADDRESS_STEP_BUILD;
        }
        break;
    }
    case ADDRESS_STEP_PING: {
        // From here on the brick is addressed directly; detectAddr__ keeps the detect address,
        // which the next port needs.
        interfaces::CI2cAddress moved(static_cast<uint8_t>(address));
        if (brain_->sendPing(&moved) == 1) {
            initHardwareSubSubstate__ = ADDRESS_STEP_DONE;
        } else if (++addressPings__ >= MAX_ADDRESS_PINGS) {
            // Reached at the 300th ping without an acknowledgement, counted from the 0 set in the
            // entry step.
            giveUpScannedBrick__("BRICK antwortet nicht an seiner neuen Adresse");
        }
        break;
    }
    case ADDRESS_STEP_DONE: {
        interfaces::CI2cAddress moved(static_cast<uint8_t>(address));
        // Empties what has gathered at the new address, until receive returns null, so that old
        // messages are not taken for answers later on.
        for (std::unique_ptr<IApplicationMsg> rx(brain_->baseI2c()->receive(&moved)); rx != nullptr;
             rx.reset(brain_->baseI2c()->receive(&moved))) {
            LOGGER(TextTools::escaped(rx->print()).c_str(), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        }
        LOGGER("updatable brick added", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        initHardwareSubSubstate__ = ADDRESS_STEP_FIRST;
        // Only the address is queued; this path does not call processNewBrick.
        bricksToUpdate__.push_back(address);
        initHardwareSubstate__ = BASE_MANAGER_INIT_HARDWARE_SUBSTATE_GOTO_NEXT_BRICK;
        break;
    }
    default:
        LOGGER("error", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        initHardwareSubstate__ = BASE_MANAGER_INIT_HARDWARE_SUBSTATE_ERROR;
        break;
    }
}

// True when no registered brick lies in the first base's range: addresses 18 and 20 alone give
// true, a single 17 gives false. This is only half of the condition, as initHardwareReady__ also
// asks noPasswordReset__.
bool BaseManager::passwordResetWanted__() const
{
    if (brain_->bricks->elements.empty()) {
        LOGGER("base with no bricks -> reset password", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return true;
    }
    for (Brick* brick : brain_->bricks->elements) {
        if (brick->address()->i2c() < FIRST_BASE_BRICK_LIMIT) {
            return false;
        }
    }
    return true;
}

// Chooses between an update pass, another search for bases and the end of the start. The queued
// bricks are tested first, so that the start is not declared finished while updates are pending.
void BaseManager::initHardwareReady__()
{
    brain_->reportBases();
    brain_->reportBricks();
    if (!bricksToUpdate__.empty()) {
        LOGGER("es gibt BRICKs, die ein Firmware-Update brauchen", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        initHardwareSubstate__ = BASE_MANAGER_INIT_HARDWARE_SUBSTATE_BRICKS_UPDATE_MULTIPLE_BRICKS;
        initHardwareSubSubstate__ = UPDATE_STEP_START;
        failInits__ += FAIL_WEIGHT;
    } else if (brain_->bases->elements.empty()) {
        Delay::getInstance()->ms(NO_BASE_WAIT_MS);
        brain_->startErrorBlink();
        LOGGER("waiting for bases to reinitialize?", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        initHardwareSubstate__ = BASE_MANAGER_INIT_HARDWARE_SUBSTATE_POR;
        sendNotificationToWeb_("Warnung: Keine BASEs gefunden. Es wird nochmals versucht (bis zu 3x).",
                               NOTIFICATION_ID_INFO_HARDWARE_INIT_ERROR_NO_BASE, WEB_NOTIFICATION_TYPE_INFO);
        failInits__ += FAIL_WEIGHT;
    } else {
        // Both tests are needed: a brick that answered but was not registered is missing from the
        // list, yet noPasswordReset__ still protects the password.
        if (passwordResetWanted__() && !noPasswordReset__) {
            // Kept as the installations expect it; it shows in the log why
            // the password went back to its default.
            CLogger::getInstance()->warning("Kein BRICK hat geantwortet: das Passwort wird zurückgesetzt",
                                            LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            sendAction_(MANAGER_TYPE_WEB, INTERNAL_NOTIFICATION_ACTION_RESET_PASSWORD, 0);
        }
        reportBricksLeftOutdated__();
        brain_->startOKBlink();
        LOGGER("BaseManager asks for Objects", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        if (isUpdateIsRunning_()) {
            setUpdateIsRunning_(false);
        }
        state__ = BASE_MANAGER_STATE_ASK_FOR_OBJECTS;
        tools::CTimeClock::getInstance()->stop("Init: ");
    }
    // Stands behind the branches because it overrides their choice: the third pass without a base
    // first selects the power-on step, then its total of 12 turns that into the error step.
    if (failInits__ > MAX_FAIL_WEIGHT) {
        LOGGER("too many failures", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        initHardwareSubstate__ = BASE_MANAGER_INIT_HARDWARE_SUBSTATE_ERROR;
    }
}

// A failed start does not stop the manager: it still asks for its objects, but with
// baseCanBeActivated__ cleared sendBaseVoltage__ does nothing.
void BaseManager::initHardwareError__()
{
    sendNotificationToWeb_("Initiierung der Hardware ist fehlgeschlagen. Dadurch können die BRICKs nicht bedient "
                           "werden.",
                           NOTIFICATION_ID_INFO_HARDWARE_INIT_ERROR_NO_BASE, WEB_NOTIFICATION_TYPE_INFO);
    reportBricksLeftOutdated__();
    baseCanBeActivated__ = false;
    LOGGER("error detecting hardware", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    state__ = BASE_MANAGER_STATE_ASK_FOR_OBJECTS;
}

// Puts the addresses into one message, 5 and 12 as "5, 12", and clears the list so that a second
// call does not report them again.
void BaseManager::reportBricksLeftOutdated__()
{
    if (bricksLeftOutdated__.empty()) {
        return;
    }
    std::string addresses;
    for (int address : bricksLeftOutdated__) {
        addresses += (addresses.empty() ? "" : ", ") + std::to_string(address);
    }
    const std::string text = "Folgende BRICKs laufen mit veralteter Firmware (I2C-Adresse): " + addresses +
                             ". Bitte starten Sie RUVO neu.";
    CLogger::getInstance()->warning(text, LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    sendNotificationToWeb_(text, NOTIFICATION_ID_INFO_HARDWARE_UPDATE, WEB_NOTIFICATION_TYPE_INFO);
    bricksLeftOutdated__.clear();
}

void BaseManager::sendBaseVoltage__()
{
    if (!baseCanBeActivated__ || brain_ == nullptr) {
        return;
    }
    // A setting of 12 V gives 12 * 1000 + 6300 = 18300 mV, and 18300 * 0.283 - 2077.7 = 3101.2 is
    // cut to the register value 3101.
    const int millivolts = Settings::getInstance()->getAccessoryVoltage() * MV_PER_V + ACCESSORY_VOLTAGE_OFFSET_MV;
    int registerValue = static_cast<int>(millivolts * VOLTAGE_REGISTER_SLOPE - VOLTAGE_REGISTER_OFFSET);
    // Keeps the register within 1 to 4095: a setting of 16 V would give 4233 and becomes 4095, a
    // setting of 0 V would give -294 and becomes 1.
    if (registerValue > MAX_VOLTAGE_REGISTER) {
        registerValue = MAX_VOLTAGE_REGISTER;
    } else if (registerValue <= 0) {
        registerValue = 1;
    }
    // The order counts: both values are with the bases before REG_ON goes out.
    const std::string lines[] = {"reg a 4095", "reg v " + std::to_string(registerValue),
                                 hardware::BrickCommands::REG_ON};
    for (const std::string& line : lines) {
        protocols::CAsciiServiceMsg msg(line);
        msg.terminate();
        for (hardware::Base* base : brain_->bases->elements) {
            brain_->baseI2c()->deliver(&msg, base->address());
            brain_->baseI2c()->send(1);
        }
    }
    // The logged voltage is the one calculated from the setting, before the register limits apply.
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Bases' regs set to a=5200mA, v=%d mV", millivolts);
}

// Keeps one controller per brick, from the first message that is not a reply until
// processBootloaderMessage returns 1. The result is 0 in every case, and the message is not
// deleted here.
int BaseManager::processBinaryBootloaderMessage__(Brick* brick, protocols::IApplicationMsg* msg)
{
    if (msg->getAppProtType() != protocols::APP_PROT_TYPE_BINARY) {
        return 0;
    }
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "bootloader message of %ld bytes", msg->size());
    std::map<Brick*, RailroadBrickController*>::iterator found = bootloaderBrickControllers__.find(brick);
    if (found == bootloaderBrickControllers__.end()) {
        // The answer to the last request of a controller already gone (the
        // reset that started the application): nothing waits for it.
        protocols::CBinaryServiceMsg* binary = dynamic_cast<protocols::CBinaryServiceMsg*>(msg);
        if (binary != nullptr && binary->size() > 1 &&
            (static_cast<uint8_t>(binary->data()[1]) & RUVO_BOOT_CMD_REPLY_FLAG) != 0) {
            LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "bootloader reply of brick at %d dropped",
                   static_cast<int>(brick->address()->i2c()));
            return 0;
        }
        RailroadBrickController* controller = new RailroadBrickController();
        controller->setWorkingMode(hardware::BRICK_WORKING_MODE_DUMMY, brick, 0);
        found = bootloaderBrickControllers__.emplace(brick, controller).first;
    }
    // The exchange is over on 1. The map owns the controller, so it is deleted before the entry is
    // erased; after the erase the iterator is no longer valid.
    if (found->second->processBootloaderMessage(msg) == 1) {
        found->second->disconnect();
        delete found->second;
        bootloaderBrickControllers__.erase(found);
    }
    return 0;
}

} // namespace railroadcontrol
} // namespace norvane
