/*
 * Carries out one turn of the base manager: it reads what the bricks have sent, handles each
 * message by its protocol type, and then works off the lists and flags that wait in the manager's
 * members. Virtual plugs and found CONs are set up after polling, so an entry added while messages
 * are handled is dealt with in the same turn. The "present" flags guard these lists and are
 * cleared together with them. Later in the turn the notifications queued on stored objects are
 * handled, and changed objects are sent out before their change is deployed.
 */
#include <memory>

#include "comm/protocols/CCom.h"
#include "comm/protocols/application/binaryservice/CBinaryEepromMsg.h"
#include "comm/protocols/application/ruvo/RuvoAppMsg.h"
#include "hardware/brain/Brain.h"
#include "railroad/manager/base/BaseManager.h"
#include "railroad/manager/base/TerminalBlockChannel.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "system/interfaces/i2c/CI2cAddress.h"
#include "tools/CLogger.h"
#include "tools/ClockSource.h"
#include "tools/TextTools.h"

namespace norvane {
namespace railroadcontrol {

using trackplan::ITEM_SUBTYPE_BRICK_NIM_E;
using trackplan::ITEM_SUBTYPE_BRICK_NIM_F;
using trackplan::ITEM_SUBTYPE_CON_PAV;
using trackplan::ITEM_SUBTYPE_UNKNOWN;
using trackplan::PlugView;
using trackplan::item_subtype_t;

using hardware::Brick;
using protocols::IApplicationMsg;
using tools::CLogger;
using tools::LOG_LEVEL_BASIC;
using tools::TextTools;

namespace {

const uint64_t US_PER_MS = 1000;
// Characters 19 and 20 of a terminal block's virtual serial: its number.
const size_t BLOCK_NUMBER_AT = 19;
const size_t REAL_SERIAL_LENGTH = 16;

int brickAddress(Brick* brick)
{
    return brick->address()->i2c();
}

// The channel of a terminal block behind a CON; -1 when there is none.
int terminalBlockChannel(item_subtype_t conSubtype, int block)
{
    if (conSubtype != ITEM_SUBTYPE_CON_PAV) {
        return block;
    }
    const int channel = pavTerminalBlockChannel(block);
    if (channel < 0) {
        CLogger::getInstance()->warning("TerminalBlock des CON-PAV kann nur 1, 2, 3, oder 4 sein.", LOG_LEVEL_BASIC,
                                        __FILE__, __LINE__, __FUNCTION__);
    }
    return channel;
}

// The two decimal digits of a terminal block's number; -1 when they are none.
int terminalBlockNumber(const std::string& serial)
{
    // Needs at least 21 characters, as the digits sit at the zero-based positions 19 and 20. The
    // size test comes first so that no index runs past the end, and the cast keeps isdigit defined
    // for characters with a negative char value.
    if (serial.size() < BLOCK_NUMBER_AT + 2 || !isdigit(static_cast<unsigned char>(serial[BLOCK_NUMBER_AT])) ||
        !isdigit(static_cast<unsigned char>(serial[BLOCK_NUMBER_AT + 1]))) {
        return -1;
    }
    // '0' and '3' give 3, '1' and '2' give 12. '0' and '0' give 0, which plugInTerminalBlocks__
    // refuses as it does -1.
    return (serial[BLOCK_NUMBER_AT] - '0') * 10 + (serial[BLOCK_NUMBER_AT + 1] - '0');
}

} // namespace

bool BaseManager::runTurn__()
{
    const bool heard = pollBricks__();
    checkEepromReads__();
    endOverdueDecoderOperations__();
    if (virtualPlugsPresent__) {
        setUpVirtualPlugs__();
    }
    if (pluggedCONsPresent__) {
        plugInFoundCons__();
    }
    stepBootloaderControllers__();
    handlePendingActions__();
    retryEmergency__();
    giveUpStaleMuxAcDirectionChanges__();
    digiTask__();
    runSubtasks_();
    return heard || (brain_ != nullptr && brain_->baseI2c() != nullptr && brain_->baseI2c()->queueLength() > 0);
}

// Takes up to MAX_POLLS_PER_BRICK messages from each brick in turn, so that one busy brick cannot
// hold up the others without limit. Messages stored earlier come before newly polled ones.
bool BaseManager::pollBricks__()
{
    if (brain_ == nullptr) {
        return false;
    }
    bool heard = false;
    for (Brick* brick : brain_->bricks->elements) {
        const std::string pnp = brick->getPnpSerial().getAsStr();
        for (int polls = 0; polls < MAX_POLLS_PER_BRICK; ++polls) {
            IApplicationMsg* raw = nullptr;
            if (!brick->receivedMsgsForLaterUse.empty()) {
                CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                                "Bearbeite zuvor gespeicherte Nachricht für BRICK %s, I2C: %d",
                                                brick->serial().getAsStr().c_str(), brickAddress(brick));
                raw = brick->receivedMsgsForLaterUse.front();
                brick->receivedMsgsForLaterUse.pop_front();
            } else {
                raw = brick->poll();
            }
            if (raw != nullptr) {
                heard = true;
                std::unique_ptr<IApplicationMsg> msg(raw);
                LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "%s P:%d Msg: %s", pnp.c_str(),
                       static_cast<int>(msg->getAppProtType()), TextTools::escaped(msg->print()).c_str());
                handleBrickMessage__(brick, msg.get());
            }
            // An empty poll does not end the loop by itself; it ends early only when neither the
            // brick's queue nor the stored messages hold more.
            if (brick->queueLength() == 0 && brick->receivedMsgsForLaterUse.empty()) {
                break;
            }
        }
        // Checked once per brick even when nothing came in, so that a held message does not have
        // to wait for the brick's next one.
        releaseHeldShortCircuit__(brick);
    }
    return heard;
}

// Dispatches on the protocol type, which also justifies the static_casts: a message tagged RUVO
// has to be a RuvoAppMsg. The message stays with pollBricks__, which deletes it after the call, so
// a handler that wants to keep it needs a copy of its own.
void BaseManager::handleBrickMessage__(Brick* brick, IApplicationMsg* msg)
{
    switch (msg->getAppProtType()) {
    case protocols::APP_PROT_TYPE_ASCII_SERVICE:
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "brick %d, message: %s", brickAddress(brick),
               TextTools::escaped(msg->print()).c_str());
        break;
    case protocols::APP_PROT_TYPE_BINARY:
        processBinaryBootloaderMessage__(brick, msg);
        break;
    case protocols::APP_PROT_TYPE_RUVO:
        processMessageAndDelayShortCircuitMsg__(brick, static_cast<protocols::RuvoAppMsg*>(msg));
        break;
    case protocols::APP_PROT_TYPE_BINARY_EEPROM_SERVICE:
        processBinaryMessage__(brick, static_cast<protocols::CBinaryEepromMsg*>(msg));
        break;
    default: {
        const std::string text = TextTools::escaped(msg->print());
        if (text.find("Railcom") == std::string::npos) {
            LOGGER(text, LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        }
        if (text.find("sending") != std::string::npos) {
            LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "brick: %2d ; message: %.70s",
                   brickAddress(brick), text.c_str());
        }
        break;
    }
    }
}

// Processes the short-circuit message held for this brick once its time has come. The map entry
// holds the due time in milliseconds and the message: with 5200 stored, a clock of 5,100,000
// microseconds gives 5100 and the message stays.
void BaseManager::releaseHeldShortCircuit__(Brick* brick)
{
    if (!bricksWithShortCircuitMsgPresent__) {
        return;
    }
    auto held = bricksWithShortCircuitMsg__.find(brick->getPnpSerial());
    const int64_t nowMs = static_cast<int64_t>(tools::ClockSource::getInstance()->microseconds() / US_PER_MS);
    if (held == bricksWithShortCircuitMsg__.end() || nowMs < held->second.first) {
        return;
    }
    // Ownership moves from the map to the unique_ptr, and the entry goes before processing, so
    // that processMessage__ meets a map without it. The flag is worked out afterwards and so
    // counts entries added meanwhile.
    std::unique_ptr<protocols::RuvoAppMsg> msg(held->second.second);
    bricksWithShortCircuitMsg__.erase(held);
    processMessage__(brick, msg.get());
    bricksWithShortCircuitMsgPresent__ = !bricksWithShortCircuitMsg__.empty();
}

void BaseManager::setUpVirtualPlugs__()
{
    for (PlugView* plug : virtualPlugs__) {
        parameter::IPar* serialPar = plug->getPar("serialNumber");
        parameter::IProp* serialValue = serialPar != nullptr ? serialPar->getP("value") : nullptr;
        const hardware::Serial serial(serialValue != nullptr ? serialValue->asChar() : "");
        hardware::PnpContainer::iterator holder = pnps__.find(serial);
        int brickSubtype = holder != pnps__.end() && holder->second != nullptr
                               ? static_cast<int>(holder->second->getSubtype())
                               : static_cast<int>(hardware::BRICK_SUBTYPE_UNKNOWN);
        item_subtype_t itemSubtype = brickSubtype == hardware::BRICK_SUBTYPE_E   ? ITEM_SUBTYPE_BRICK_NIM_E
                                     : brickSubtype == hardware::BRICK_SUBTYPE_F ? ITEM_SUBTYPE_BRICK_NIM_F
                                                                                 : ITEM_SUBTYPE_UNKNOWN;
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
               "Bearbeite BRICK NIM vom Typ: %d mit Seriennummer: %s und itemSubtype: %d", brickSubtype,
               serial.getAsStr().c_str(), static_cast<int>(itemSubtype));
        // The order matters: initHardware__ runs with the new master data in place, and the full
        // update goes out while the change is accepted but not yet deployed.
        plug->setMasterDataDirect(generateVirtualMasterData__(itemSubtype));
        initHardware__(plug);
        plug->acceptChange();
        sendUpdate__(plug, RUVOIZE_FULL);
        plug->deployChange();
    }
    virtualPlugs__.clear();
    virtualPlugsPresent__ = false;
}

void BaseManager::plugInFoundCons__()
{
    for (std::pair<hardware::Serial, Brick*>& con : pluggedCONs__) {
        // The CON itself takes channel 0 and goes first, because plugInTerminalBlocks__ looks up
        // its PlugView to learn the CON's subtype.
        plugin__(con.second, 0, con.first);
        plugInTerminalBlocks__(con.second, con.first);
    }
    pluggedCONs__.clear();
    pluggedCONsPresent__ = false;
}

void BaseManager::plugInTerminalBlocks__(Brick* brick, const hardware::Serial& con)
{
    const std::string brickSerial = brick->serial().getAsStr();
    // Gathered first and plugged in later, so that no iteration over pnps__ is open while plugin__
    // runs.
    std::vector<hardware::Serial> blocks;
    for (const std::pair<const hardware::Serial, Brick*>& entry : pnps__) {
        const std::string key = entry.first.getAsStr();
        // A block of this brick has a virtual serial that starts with the brick's own serial; the
        // CON can match that too and is left out.
        if (entry.first.isValidVirtual() && key.compare(0, REAL_SERIAL_LENGTH, brickSerial) == 0 && entry.first != con) {
            blocks.push_back(entry.first);
        }
    }
    PlugView* conPlug = dynamic_cast<PlugView*>(findBySerialNumber__(con));
    item_subtype_t conSubtype = ITEM_SUBTYPE_UNKNOWN;
    if (conPlug != nullptr) {
        conSubtype = conPlug->getItemSubtype();
    } else {
        LOGGER("PlugView für CON nicht gefunden.", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    }
    for (const hardware::Serial& block : blocks) {
        int number = terminalBlockNumber(block.getAsStr());
        if (number < 1) {
            LOGGER("Terminalblock nicht ermittelbar.", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            continue;
        }
        int channel = terminalBlockChannel(conSubtype, number);
        if (channel < 1) {
            LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                   "Kein Terminalblock %s eingesteckt, da channel nicht ermittelbar.", block.getAsStr().c_str());
            continue;
        }
        plugin__(brick, channel, block);
    }
}

void BaseManager::stepBootloaderControllers__()
{
    // A result other than 0 from task() ends the controller. It is deleted before its entry goes,
    // and erase gives the next position; a plain ++ on the erased entry would be invalid.
    for (auto controller = bootloaderBrickControllers__.begin(); controller != bootloaderBrickControllers__.end();) {
        if (controller->second->task() != 0) {
            delete controller->second;
            controller = bootloaderBrickControllers__.erase(controller);
        } else {
            ++controller;
        }
    }
}

void BaseManager::handlePendingActions__()
{
    for (IBaseObject* obj : objectstorage.objects->elements) {
        // The action is marked processed only after it was handled, and the loop asks again for
        // actions added meanwhile. The deploy check comes after it, so changes made by the actions
        // go out in this turn.
        while (obj->hasNotifications()) {
            InternalNotification action = obj->getNextAction();
            handleAction__(obj, action);
            obj->setNextActionProcessed();
        }
        if (obj->undeployed()) {
            sendUpdate__(obj, RUVOIZE_UPDATE);
            obj->deployChange();
        }
    }
}

} // namespace railroadcontrol
} // namespace norvane
