/*
 * Reads the eeprom data of plugged plugs by exchanging messages with their brick, and finishes a
 * plug once usable master data has arrived. Each pending plug has an EepromManager in
 * unprocessedPlugs__, keyed by brick and channel; a brick reads one channel at a time while its
 * other plugs wait there. Incoming messages feed that manager and are answered with the next
 * command, and the end of a read starts the next waiting plug of the brick. eepromReads__ and
 * tempRequestedBricks__ both mark a busy brick and must change together. checkEepromReads__ has to
 * be called repeatedly, since retries and giving up happen there.
 */
#include <limits>
#include <vector>

#include "comm/protocols/application/binaryservice/CBinaryEepromMsg.h"
#include "railroad/manager/EepCommands.h"
#include "railroad/manager/base/BaseManager.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "tools/CLogger.h"
#include "tools/ClockSource.h"
#include "tools/TextTools.h"

namespace norvane {
namespace railroadcontrol {

using hardware::Brick;
using hardware::Serial;
using protocols::CBinaryEepromMsg;
using tools::CLogger;
using tools::LOG_LEVEL_BASIC;
using tools::TextTools;
using trackplan::PlugView;

namespace {

const int64_t US_PER_MS = 1000;

// Rounds down to whole milliseconds, so 1999 microseconds give 1. Read deadlines are compared with
// this clock and must be set from it.
int64_t nowMs()
{
    return static_cast<int64_t>(tools::ClockSource::getInstance()->microseconds()) / US_PER_MS;
}

std::string shown(const Serial& serial)
{
    return TextTools::escaped(serial.getAsStr());
}

// requestPlugData__ sends no eeprom request for these two subtypes. The brick must not be null.
bool isBrickWithoutSocket(Brick* brick)
{
    return brick->getSubtype() == hardware::BRICK_SUBTYPE_E || brick->getSubtype() == hardware::BRICK_SUBTYPE_F;
}

} // namespace

// Takes one of three ways: queue an eeprom read, note the plug as virtual, or generate master data
// on the spot. A plug whose serial has no brick in pnps__ is left unchanged.
void BaseManager::requestPlugData__(PlugView* pV)
{
    const Serial serial = pV->serialNumber();
    int channel = 0;
    intValue__(pV, "channel", channel);
    hardware::PnpContainer::iterator holder = pnps__.find(serial);
    if (holder == pnps__.end() || holder->second == nullptr) {
        LOGGER("plug is not plugged, and no eeprom data present", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return;
    }
    LOGGER(shown(serial), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    Brick* brick = holder->second;
    if (!isBrickWithoutSocket(brick)) {
        // Queued before the busy check, so that endEepromRead__ finds the plug later. A repeated
        // request for the same brick and channel replaces the earlier manager and whatever it had
        // collected.
        unprocessedPlugs__[std::make_pair(brick, channel)].reset(new EepromManager(pV));
        // With channel 1 being read, a request for channel 2 stops here and is sent when the read
        // of channel 1 ends.
        if (tempRequestedBricks__.count(brick) != 0) {
            LOGGER("an eeprom read request was already sent to this brick", LOG_LEVEL_BASIC, __FILE__, __LINE__,
                   __FUNCTION__);
            return;
        }
        startEepromRead__(brick, channel);
        return;
    }
    // A valid real serial on such a brick is just recorded here; the plug gets no master data in
    // this method.
    if (serial.isValidReal()) {
        LOGGER("new Virtual Plug without Eeprom in DB detected!", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        virtualPlugs__.insert(pV);
        virtualPlugsPresent__ = true;
        return;
    }
    LOGGER("new CON or terminal block without Eeprom in DB detected!", LOG_LEVEL_BASIC, __FILE__, __LINE__,
           __FUNCTION__);
    pV->setMasterDataDirect(generateVirtualMasterData__(pV->getItemSubtype()));
    if (pV->getSubtype() != trackplan::PLUG_TYPE_CON) {
        setTerminalBlockPVDefaultName__(pV);
    }
    initHardware__(pV);
    pV->acceptChange();
    sendUpdate__(pV, RUVOIZE_FULL);
    pV->deployChange();
}

void BaseManager::requestEepromData__(Brick* brick, int channel)
{
    if (brick == nullptr) {
        LOGGER("the plug is not plugged", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return;
    }
    CBinaryEepromMsg request;
    request.pRuvoEepromMsg.cmd = EEP_CMD_DBDATA_REQ;
    // The channel travels as one byte and comes back as the source of the reply, which is then
    // used as lookup key. It must therefore lie within 0 to 255.
    request.pRuvoEepromMsg.source = static_cast<uint8_t>(channel);
    sendMessageToBrick__(brick, &request);
}

// Marks the brick as busy before the request goes out. The caller must make sure that no other
// channel of this brick is being read, as its record would be overwritten.
void BaseManager::startEepromRead__(Brick* brick, int channel)
{
    tempRequestedBricks__.insert(brick);
    eeprom_read_t& read = eepromReads__[brick];
    // A different channel gets a fresh record, so retries used up by the previous plug don't count
    // against it.
    if (read.channel != channel) {
        read = eeprom_read_t();
        read.channel = channel;
    }
    read.deadlineMs = nowMs() + EEPROM_READ_TIMEOUT_MS;
    read.quietTurns = 0;
    requestEepromData__(brick, channel);
}

// Frees the brick and hands it to its next waiting plug. A plug that is finished or given up must
// already be gone from unprocessedPlugs__, or its read would start again here.
void BaseManager::endEepromRead__(Brick* brick)
{
    eepromReads__.erase(brick);
    if (tempRequestedBricks__.erase(brick) != 0) {
        LOGGER("release brick", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    }
    if (unprocessedPlugs__.empty()) {
        return;
    }
    LOGGER("unprocessed plugs waiting", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    // The key sorts by brick first and channel second, so the smallest possible channel leads to
    // the first entry of this brick. With channels 2 and 5 waiting, 2 is read next. If none waits,
    // the result is another brick's entry or the end, hence the check below.
    auto next = unprocessedPlugs__.lower_bound(std::make_pair(brick, std::numeric_limits<int>::min()));
    if (next != unprocessedPlugs__.end() && next->first.first == brick) {
        LOGGER("found unprocessed plug in this brick", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        startEepromRead__(brick, next->first.second);
    }
}

// Makes the read overdue instead of ending it, so the next checkEepromReads__ decides between
// retry and giving up. A read of another channel is not touched.
void BaseManager::expireEepromRead__(Brick* brick, int channel)
{
    std::map<Brick*, eeprom_read_t>::iterator read = eepromReads__.find(brick);
    if (read != eepromReads__.end() && read->second.channel == channel) {
        read->second.deadlineMs = nowMs();
        read->second.quietTurns = EEPROM_READ_QUIET_TURNS;
    }
}

void BaseManager::checkEepromReads__()
{
    if (eepromReads__.empty()) {
        return;
    }
    const int64_t now = nowMs();
    // Ending a read erases from eepromReads__ and may insert again, which would invalidate the
    // running loop, so finished bricks are collected first.
    std::vector<Brick*> ended;
    for (std::pair<Brick* const, eeprom_read_t>& read : eepromReads__) {
        // A read is overdue when enough calls have passed without a message and the deadline is
        // reached; one of the two is not enough. The counter goes up even when the deadline is
        // still ahead.
        if (++read.second.quietTurns < EEPROM_READ_QUIET_TURNS || now < read.second.deadlineMs) {
            continue;
        }
        Brick* brick = read.first;
        auto entry = unprocessedPlugs__.find(std::make_pair(brick, read.second.channel));
        // The record is updated in place, which keeps the retry count. Going through
        // startEepromRead__ isn't needed because the brick stays busy with the same channel.
        if (entry != unprocessedPlugs__.end() && read.second.retries < MAX_EEPROM_READ_RETRIES) {
            ++read.second.retries;
            CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                            "EEPROM of the plug at channel %d of brick %s not read, retry %d of %d",
                                            read.second.channel, shown(brick->serial()).c_str(),
                                            read.second.retries, MAX_EEPROM_READ_RETRIES);
            read.second.deadlineMs = now + EEPROM_READ_TIMEOUT_MS;
            read.second.quietTurns = 0;
            requestEepromData__(brick, read.second.channel);
            continue;
        }
        // Without this erase endEepromRead__ would pick the same plug again. A read whose plug is
        // no longer queued skips both branches and just releases the brick.
        if (entry != unprocessedPlugs__.end()) {
            CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                          "EEPROM of the plug at channel %d of brick %s not read after %d retries; "
                                          "the plug stays without master data",
                                          read.second.channel, shown(brick->serial()).c_str(), read.second.retries);
            unprocessedPlugs__.erase(entry);
        }
        ended.push_back(brick);
    }
    for (Brick* brick : ended) {
        endEepromRead__(brick);
    }
}

void BaseManager::processBinaryMessage__(Brick* brick, CBinaryEepromMsg* msg)
{
    const int channel = msg->pRuvoEepromMsg.source;
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "source: %d", channel);
    LOGGER(TextTools::escaped(msg->print()), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    bool completed = false;
    CBinaryEepromMsg answer;
    answer.pRuvoEepromMsg.source = static_cast<uint8_t>(channel);
    answer.pRuvoEepromMsg.cmd = eepromAnswer__(brick, channel, msg, completed);
    // The answer must go out before completePlugData__, which may already send the request for the
    // next channel to the same brick.
    sendMessageToBrick__(brick, &answer);
    if (completed) {
        completePlugData__(brick, channel);
    }
}

// Turns one message into the command to send back. The result starts as a reset, so refused data
// and unknown commands end as a reset without further code. completed is set to true on success
// and otherwise left as the caller passed it.
uint8_t BaseManager::eepromAnswer__(Brick* brick, int channel, CBinaryEepromMsg* msg, bool& completed)
{
    auto entry = unprocessedPlugs__.find(std::make_pair(brick, channel));
    if (entry == unprocessedPlugs__.end()) {
        CLogger::getInstance()->error("Instanz der Klasse EepromManager wurde nicht erstellt.", LOG_LEVEL_BASIC,
                                      __FILE__, __LINE__, __FUNCTION__);
        return EEP_CMD_RESET;
    }
    std::map<Brick*, eeprom_read_t>::iterator read = eepromReads__.find(brick);
    // Any message for the channel being read counts as a sign of life and restarts both limits,
    // even if its content is refused below.
    if (read != eepromReads__.end() && read->second.channel == channel) {
        read->second.deadlineMs = nowMs() + EEPROM_READ_TIMEOUT_MS;
        read->second.quietTurns = 0;
    }
    EepromManager& eeprom = *entry->second;
    const uint16_t length = msg->pRuvoEepromMsg.dataLen;
    const uint8_t* data = msg->pRuvoEepromMsg.data;
    uint8_t result = EEP_CMD_RESET;
    switch (msg->pRuvoEepromMsg.cmd) {
    case EEP_CMD_ID_INFO:
        LOGGER("EEP_CMD_ID_INFO", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        result = EEP_CMD_DBDATA_REQ;
        break;
    case EEP_CMD_SNR_INFO:
        LOGGER("EEP_CMD_SNR_INFO", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        // searchSnr receives no length, so a serial that is too short has to be stopped here.
        if (length < EepromManager::SERIAL_SIZE) {
            CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                            "serial of %d bytes refused", static_cast<int>(length));
            break;
        }
        // A serial that is found needs just an acknowledgement; otherwise the table data is
        // requested.
        result = eeprom.searchSnr(data) ? EEP_CMD_RECEIVED : EEP_CMD_DBDATA_REQ;
        break;
    case EEP_CMD_DBDATA_HEADER:
        LOGGER("EEP_CMD_DBDATA_HEADER", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        result = eeprom.initTable(msg->pRuvoEepromMsg.table, length, data) ? EEP_CMD_RECEIVED : EEP_CMD_RESET;
        break;
    case EEP_CMD_DBDATA_SEND:
        LOGGER("EEP_CMD_DBDATA_SEND", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        result = eeprom.fillTableContent(length, data) ? EEP_CMD_RECEIVED : EEP_CMD_RESET;
        break;
    case EEP_CMD_DBDATA_COMPL:
        LOGGER("EEP_CMD_DBDATA_COMPL", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        if (!eeprom.fillTableContent(length, data)) {
            LOGGER("EEP_CMD_RESET", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            break;
        }
        result = EEP_CMD_RECEIVED;
        // Storing the table is not enough: the plug is complete when its master data also has an
        // item subtype above 0. After a table other than the master table the read stays open and
        // waits for more messages.
        if (eeprom.updateDBTable() && eeprom.getPlugView()->masterData().itemSubtype > 0) {
            completed = true;
        } else if (eeprom.tableId() == EEP_TABLE_MASTER) {
            // The master table gave no usable master data: this read failed.
            expireEepromRead__(brick, channel);
        }
        break;
    default:
        break;
    }
    // A reset also makes the read overdue, so the next check repeats the request without waiting
    // for the timeout.
    if (result == EEP_CMD_RESET) {
        expireEepromRead__(brick, channel);
    }
    return result;
}

// Needs the queue entry that eepromAnswer__ has just used; it is not checked again.
void BaseManager::completePlugData__(Brick* brick, int channel)
{
    auto entry = unprocessedPlugs__.find(std::make_pair(brick, channel));
    // The view is fetched first because the manager goes away with the entry.
    PlugView* plug = entry->second->getPlugView();
    unprocessedPlugs__.erase(entry);
    std::map<Brick*, eeprom_read_t>::iterator read = eepromReads__.find(brick);
    // Data may arrive for a channel other than the one being read; that running read must then
    // continue.
    if (read != eepromReads__.end() && read->second.channel == channel) {
        endEepromRead__(brick);
    }
    initHardware__(plug);
    plug->acceptChange();
    sendUpdate__(plug, RUVOIZE_FULL);
    plug->deployChange();
}

} // namespace railroadcontrol
} // namespace norvane
