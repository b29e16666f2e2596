/*
 * Updates the firmware of outdated bricks over I2C in batches of up to eight, as one stage of the
 * hardware start. updateMultipleBricks__ advances one step per call: start a batch, run it until
 * each bootloader client has ended, then decide between another batch and the end. The lists
 * bricksToUpdate__, suspiciousBricks__ and bricksLeftOutdated__ carry the outcome from step to
 * step. The clients and timers in bootloaders__ are created at the start of a batch and deleted as
 * each client ends.
 */
#include <algorithm>
#include <memory>
#include <string>

#include "comm/protocols/CCom.h"
#include "comm/protocols/application/IApplicationMsg.h"
#include "comm/protocols/application/binaryservice/CBinaryServiceMsg.h"
#include "hardware/brain/Brain.h"
#include "railroad/manager/base/BaseManager.h"
#include "system/interfaces/i2c/CI2cAddress.h"
#include "tools/CLogger.h"
#include "tools/Configuration.h"
#include "tools/Delay.h"
#include "tools/TextTools.h"

namespace norvane {
namespace railroadcontrol {

using protocols::IApplicationMsg;
using tools::CLogger;
using tools::Delay;
using tools::LOG_LEVEL_BASIC;
using tools::TextTools;

namespace {

const size_t BRICKS_PER_BATCH = 8;
const int BRICK_DETECT_ADDRESS = 127;
const long PASS_WAIT_MS = 10;
const long CLIENT_WAIT_MS = 1;
const long SEND_RETRY_WAIT_MS = 200;
// Nine repeats after the first try make ten in all, with 1800 ms of waiting if none gets through.
const int SEND_RETRIES = 9;
const int MINUTES_PER_BRICK_AT_MOST = 3;
const int UPDATE_STEP_START = 21;
const int UPDATE_STEP_RUN = 22;
const int UPDATE_STEP_FINISHED = 23;
// Steps 21 to 23 and this value are all stored in initHardwareSubSubstate__, so they must not
// overlap.
const int ADDRESS_STEP_FIRST = 10;
const int PROGRESS_ENDED = 100;
const uint32_t UPDATE_SUCCEEDED = 1;
// A brick whose update fails in this many batches keeps its firmware: the
// start must not wait for it without end.
const int MAX_BATCHES_PER_BRICK = 3;
const int FAIL_WEIGHT = 4;
const double MS_PER_S = 1000.0;

} // namespace

void BaseManager::updateMultipleBricks__()
{
    switch (initHardwareSubSubstate__) {
    case UPDATE_STEP_START:
        startUpdateBatch__();
        break;
    case UPDATE_STEP_RUN:
        runUpdateBatch__();
        break;
    case UPDATE_STEP_FINISHED:
        finishUpdateBatch__();
        break;
    default:
        LOGGER("error", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        initHardwareSubstate__ = BASE_MANAGER_INIT_HARDWARE_SUBSTATE_ERROR;
        break;
    }
}

// Each brick's batch count goes up here, before its result is known. The brick stays in
// bricksToUpdate__ while its update runs. With 12 bricks queued the text names 8 of 12 and 8 to 24
// minutes.
void BaseManager::startUpdateBatch__()
{
    setUpdateIsRunning_(true);
    const std::string image = tools::Configuration::getInstance()->get(tools::Configuration::KEY_BRICK_FIRMWARE_FILE);
    int started = 0;
    for (int address : bricksToUpdate__) {
        if (static_cast<size_t>(started) == BRICKS_PER_BATCH) {
            break;
        }
        CRuvoBL* client = new CRuvoBL(image, static_cast<uint8_t>(address));
        physics::TimeStepper* timer = new physics::TimeStepper();
        timer->step(true);
        // The list now holds the only lasting pointers to both objects; runUpdateBatch__ deletes
        // them.
        bootloaders__.push_back(std::make_pair(client, timer));
        client->startBootloading();
        ++updateBatchesOfBrick__[address];
        ++started;
    }
    LOGGER("bootloaders defined", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    const bool several = started > 1;
    const std::string text = std::string("Es ") + (several ? "werden " : "wird ") + std::to_string(started) + " von " +
                             std::to_string(bricksToUpdate__.size()) + (several ? " BRICKS" : " BRICK") +
                             " aktualisiert. Bitte warten Sie. Es dauert ca. " + std::to_string(started) + " - " +
                             std::to_string(MINUTES_PER_BRICK_AT_MOST * started) + " Minuten.";
    sendNotificationToWeb_(text, NOTIFICATION_ID_INFO_HARDWARE_UPDATE, WEB_NOTIFICATION_TYPE_INFO);
    initHardwareSubSubstate__ = UPDATE_STEP_RUN;
    fwUpdateCounter__ = 0;
}

// One pass over the running clients: each gets its elapsed time, at most one received message and
// its own processing, then its output goes to the brick. Ended clients leave the list, and an
// empty list ends the batch.
void BaseManager::runUpdateBatch__()
{
    int lowestProgress = PROGRESS_ENDED;
    Delay::getInstance()->ms(PASS_WAIT_MS);
    for (auto entry = bootloaders__.begin(); entry != bootloaders__.end();) {
        CRuvoBL* client = entry->first;
        physics::TimeStepper* timer = entry->second;
        Delay::getInstance()->ms(CLIENT_WAIT_MS);
        interfaces::CI2cAddress address(client->getI2cAddress());

        const long elapsedMs = static_cast<long>(timer->step(false).get(physics::TIME_UNIT_SECONDS) * MS_PER_S);
        // The timer restarts only once a whole millisecond can be passed on, so shorter fractions
        // add up instead of being lost.
        if (elapsedMs != 0) {
            timer->step(true);
            client->timerTask(static_cast<uint32_t>(elapsedMs));
        }

        std::unique_ptr<IApplicationMsg> rx(brain_->baseI2c()->receive(&address));
        if (rx != nullptr) {
            protocols::CBinaryServiceMsg* binary = dynamic_cast<protocols::CBinaryServiceMsg*>(rx.get());
            if (rx->getAppProtType() == protocols::APP_PROT_TYPE_BINARY && binary != nullptr) {
                client->dataInput(reinterpret_cast<const uint8_t*>(binary->data()),
                                  static_cast<uint32_t>(binary->size()));
            } else {
                LOGGER(TextTools::escaped(rx->print()).c_str(), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            }
        }

        client->processTask();

        uint8_t* bytes = nullptr;
        uint32_t size = 0;
        if (client->getOutputDataBinBuf(&bytes, size)) {
            sendToBootloader__(client, bytes, size);
            // The client's buffer has to be given back after sending, through the matching CRuvoBL
            // call.
            CRuvoBL::freeRuvoBinBuffer(bytes);
        }

        std::string debug;
        while (client->getDebugQueueFillCount() > 0 && client->getDebugString(debug)) {
            LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Debug: %s", debug.c_str());
        }

        const int progress = client->getProgressStatePC();
        // The slowest client sets the published figure: 40, 55 and 100 give 40.
        lowestProgress = std::min(lowestProgress, progress);
        if (progress != PROGRESS_ENDED) {
            ++entry;
            continue;
        }
        LOGGER("ready", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        // Progress 100 means ended, not updated. Success takes the brick off both lists; a failed
        // one stays queued for finishUpdateBatch__ to decide on.
        if (client->isInEndedState() == UPDATE_SUCCEEDED) {
            const int updated = client->getI2cAddress();
            bricksToUpdate__.remove(updated);
            suspiciousBricks__.erase(updated);
        }
        delete client;
        delete timer;
        entry = bootloaders__.erase(entry);
    }
    // The figure is published just when it rises, so it does not fall within a batch and repeats
    // are not sent.
    if (lowestProgress > fwUpdateCounter__) {
        fwUpdateCounter__ = lowestProgress;
        char text[64];
        snprintf(text, sizeof(text), "BRICK-Update: %d Prozent", lowestProgress);
        sendNotificationToWeb_(text, NOTIFICATION_ID_INFO_HARDWARE_UPDATE_COUNTER, WEB_NOTIFICATION_TYPE_INFO);
        LOGGER(text, LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    }
    if (bootloaders__.empty()) {
        initHardwareSubSubstate__ = UPDATE_STEP_FINISHED;
    }
}

// Returns true once send reports OK. A failed first delivery sets the error substate, but the
// attempts go on. The message is delivered anew before each retry, and the waits block the caller.
bool BaseManager::sendWithRetries__(IApplicationMsg* msg, interfaces::CI2cAddress* address)
{
    if (brain_->baseI2c()->deliver(msg, address) != 0) {
        LOGGER("error", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        initHardwareSubstate__ = BASE_MANAGER_INIT_HARDWARE_SUBSTATE_ERROR;
    }
    if (brain_->baseI2c()->send(1) == protocols::COM_STATE_OK) {
        return true;
    }
    for (int retry = 0; retry < SEND_RETRIES; ++retry) {
        brain_->baseI2c()->deliver(msg, address);
        Delay::getInstance()->ms(SEND_RETRY_WAIT_MS);
        if (brain_->baseI2c()->send(1) == protocols::COM_STATE_OK) {
            return true;
        }
    }
    return false;
}

// Tries the client's own address and then 127. Reaching 127 marks the brick as suspicious, and the
// mark stays unless its update later succeeds. The caller still has to free bytes.
void BaseManager::sendToBootloader__(CRuvoBL* client, uint8_t* bytes, uint32_t size)
{
    protocols::CBinaryServiceMsg msg;
    msg.deserialize(reinterpret_cast<char*>(bytes), static_cast<int>(size));
    interfaces::CI2cAddress address(client->getI2cAddress());
    if (sendWithRetries__(&msg, &address)) {
        return;
    }
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "10 errors sending to %d",
           static_cast<int>(client->getI2cAddress()));
    // A brick that restarted without its address answers at 127.
    interfaces::CI2cAddress unaddressed(static_cast<uint8_t>(BRICK_DETECT_ADDRESS));
    if (sendWithRetries__(&msg, &unaddressed)) {
        LOGGER("could send to 127", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        suspiciousBricks__.insert(client->getI2cAddress());
    } else {
        LOGGER("could not send to 127", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    }
}

// Takes bricks that are still queued after their third batch off the list and notes them once in
// bricksLeftOutdated__. Returns true if at least one was dropped.
bool BaseManager::dropBricksOutOfBatches__()
{
    bool dropped = false;
    for (auto address = bricksToUpdate__.begin(); address != bricksToUpdate__.end();) {
        if (updateBatchesOfBrick__[*address] < MAX_BATCHES_PER_BRICK) {
            ++address;
            continue;
        }
        if (std::find(bricksLeftOutdated__.begin(), bricksLeftOutdated__.end(), *address) ==
            bricksLeftOutdated__.end()) {
            bricksLeftOutdated__.push_back(*address);
        }
        address = bricksToUpdate__.erase(address);
        dropped = true;
    }
    return dropped;
}

// Decides what follows a batch. Suspicious bricks take precedence over waiting ones: the queue is
// cleared, the base may not be activated and the user is asked to restart. Otherwise waiting
// bricks get another batch, and an empty queue ends the update.
void BaseManager::finishUpdateBatch__()
{
    // Dropping comes first, so the queue tested below holds just bricks that may have another
    // batch. The weight is added once, however many were dropped.
    if (dropBricksOutOfBatches__()) {
        failInits__ += FAIL_WEIGHT;
    }
    if (!suspiciousBricks__.empty()) {
        sendNotificationToWeb_("BRICK-Update ist beendet. Einige BRICKS konnten nicht aktualisiert werden. Bitte "
                               "starten Sie RUVO neu.",
                               NOTIFICATION_ID_INFO_HARDWARE_UPDATE, WEB_NOTIFICATION_TYPE_INFO);
        bricksToUpdate__.clear();
        baseCanBeActivated__ = false;
        initHardwareSubstate__ = BASE_MANAGER_INIT_HARDWARE_SUBSTATE_READY;
        initHardwareSubSubstate__ = ADDRESS_STEP_FIRST;
    } else if (!bricksToUpdate__.empty()) {
        sendNotificationToWeb_("8 BRICKs wurden aktualisiert. Es folgen weitere", NOTIFICATION_ID_INFO_HARDWARE_UPDATE,
                               WEB_NOTIFICATION_TYPE_INFO);
        initHardwareSubSubstate__ = UPDATE_STEP_START;
    } else {
        // Success is announced just when no brick was given up, in this batch or an earlier one.
        if (bricksLeftOutdated__.empty()) {
            sendNotificationToWeb_("BRICK-Update ist erfolgreich beendet. Bitte starten Sie RUVO neu.",
                                   NOTIFICATION_ID_INFO_HARDWARE_UPDATE, WEB_NOTIFICATION_TYPE_INFO);
        }
        initHardwareSubstate__ = BASE_MANAGER_INIT_HARDWARE_SUBSTATE_READY;
        initHardwareSubSubstate__ = ADDRESS_STEP_FIRST;
    }
}

} // namespace railroadcontrol
} // namespace norvane
