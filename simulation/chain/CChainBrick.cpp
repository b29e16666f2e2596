/*
 * Simulates a brick with an application and a bootloader behind the same bus address. Text lines
 * reach the application, which keeps a system mode and answers with status reports, while binary
 * messages go to the bootloader model, whose replies are queued. Resets and address changes asked
 * of the bootloader are noted with restartAt_() and take effect in settle(). announce_() then
 * reports from description__, which plugIn() and pullOut() keep current.
 */
#include "simulation/chain/CChainBrick.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "tools/CLogger.h"
#include "tools/TextTools.h"

namespace norvane {
namespace simulation {

using protocols::RuvoAppMsg;

namespace {

// Upper bound of the copy into the bootloader's identity: a longer serial is cut, a shorter one
// leaves the remaining bytes as they were.
const size_t SERIAL_LENGTH = 16;
const int BOOTLOADER_IDS = 3;
// What a brick reports for an empty place.
const char* const NO_PLUG_SERIAL = "0000000000000000";
const size_t ID_COUNT_BYTE = RUVO_BOOTLOADER_MSG_OFFSET_PARAM + 3;
const size_t STATE_BYTE = RUVO_BOOTLOADER_MSG_OFFSET_PARAM + 1;
const size_t ERROR_BYTE = RUVO_BOOTLOADER_MSG_OFFSET_PARAM + 2;
// The box controller's run state, as its IT_BOX_STATE report carries it.
const uint8_t BOX_RUNNING = 6;

// The system modes a brick can be told, with the state it reports in each.
struct system_mode_t {
    const char* line;
    int state;
};

// Matched as whole lines. State 7, which MODE_LINES refers to, has no line here and is reached
// only through setSystemMode_() or enterSystemMode_().
const system_mode_t SYSTEM_MODES[] = {{"sysmode static", 0}, {"sysmode charlie", 1}, {"sysmode charliePulse", 2},
                                      {"sysmode swRail", 3}, {"sysmode dcpwmHL", 4}, {"sysmode digi", 8}};

// The output lines of the system modes, by their first words: the brick
// takes them only in that mode.
struct mode_line_t {
    const char* prefix;
    int state;
    // A second mode that takes the line; -1 for none.
    int alsoIn;
    // Taken in every system mode once the brick drives track ("ruvo mode
    // train"): a setting of its track output rather than an output.
    bool trackSetting;
};

// A track brick drives by PWM in DC (4) and in AC sync (7). The standing
// PWM is its track output's setting: a multiplexer is given it in its set-up
// before any sub-mode, and a brick after its calibration.
const mode_line_t MODE_LINES[] = {
    {"charlie blink ", 1, -1, false},      {"charlie fade ", 1, -1, false},
    {"charlie pwm ", 1, -1, false},        {"charliePulse set ", 2, -1, false},
    {"pwm dir ", 4, -1, false},            {"pwm duty ", 4, -1, false},
    {"ruvo train chgDirAC", 7, -1, false}, {"ruvo train chgDirPwm ", 4, 7, false},
    {"ruvo train pwm ", 4, 7, true},       {"ruvo train dir ", 4, 7, false}};

} // namespace

CChainBrick::CChainBrick(const description_t& description, std::shared_ptr<tools::IMonotonicClock> clock)
    : CChainDevice(UNADDRESSED, clock, identityOf_(HW_TYPE_BRICK, description.subtype, description.firmware)),
      description__(description),
      bootloader__(),
      systemMode__(0),
      linesOutOfMode__(0),
      drivesTrack__(false),
      firmwareFile__(),
      statusErrors__()
{
    CBootloaderModel::identity_t identity;
    std::memcpy(identity.userSerial, description.serial.data(), std::min(description.serial.size(), SERIAL_LENGTH));
    bootloader__.setIdentity(identity);
    bootloader__.setApplicationRunning(!description.bootloader);
    for (const std::pair<const int, CSimulatedPlugEeprom>& eeprom : description.eeproms) {
        plugEeprom(eeprom.second, static_cast<uint8_t>(eeprom.first));
    }
}

CChainBrick::~CChainBrick() {}

const CChainBrick::description_t& CChainBrick::description() const
{
    return description__;
}

int CChainBrick::firmware() const
{
    return identity_.firmwareVersion;
}

CBootloaderModel& CChainBrick::bootloader()
{
    return bootloader__;
}

int CChainBrick::systemMode() const
{
    return systemMode__;
}

int CChainBrick::linesOutOfMode() const
{
    return linesOutOfMode__;
}

// A missing or unreadable file, or a version of 0 or less, leaves the described firmware version
// in place. The name is kept even then, so a later update can create the file.
void CChainBrick::keepFirmwareIn(const std::string& file)
{
    firmwareFile__ = file;
    std::ifstream kept(file);
    int version = 0;
    if (kept >> version && version > 0) {
        identity_.firmwareVersion = version;
    }
}

void CChainBrick::announceBootloaderIds()
{
    for (int id = 1; id <= BOOTLOADER_IDS; ++id) {
        // Each pass overwrites the count byte of a newly fetched announcement: 1, 2, then 3.
        std::vector<uint8_t> bytes = bootloader__.announcement();
        bytes[ID_COUNT_BYTE] = static_cast<uint8_t>(id);
        protocols::CBinaryServiceMsg msg;
        msg.deserialize(reinterpret_cast<char*>(bytes.data()), static_cast<int>(bytes.size()));
        queueReply(msg);
    }
}

FaultSwitch& CChainBrick::statusErrors()
{
    return statusErrors__;
}

// Runs from powerOn() and again from settle() after a move. Powered on at 127, the brick sends its
// init information; moved to 10, say, it reports its plugs instead. The bootloader check comes
// first because without a running application neither applies, whatever the address.
void CChainBrick::announce_()
{
    if (!bootloader__.applicationRunning()) {
        announceBootloaderIds();
        return;
    }
    if (address() == UNADDRESSED) {
        announceInitInfo();
        return;
    }
    // Addressed, the brick reports the plugs it carries, the box first.
    if (!description__.plugSerial.empty()) {
        reportPnpId(static_cast<RuvoAppMsg::component_assembly_t>(description__.plugPlace), description__.plugSerial);
    }
    // The map is ordered by slot, so plugs in slots 5 and 2 are reported as 2, then 5.
    for (const std::pair<const int, std::string>& slot : description__.slotPlugs) {
        reportPnpId(static_cast<RuvoAppMsg::component_assembly_t>(slot.first), slot.second);
    }
    reportBoxRunning__();
}

void CChainBrick::reportBoxRunning__()
{
    if (description__.box && !description__.plugSerial.empty()) {
        reportStatus(RuvoAppMsg::IT_BOX_STATE, RuvoAppMsg::BRICK, {BOX_RUNNING});
    }
}

// Changes description__ as well as reporting, since announce_() reads it again after a restart.
// The box flag stays as described, so a plug put into the socket later counts as a box only if
// that flag was set.
void CChainBrick::plugIn(int place, const std::string& serial)
{
    if (place == RuvoAppMsg::BRICK) {
        description__.plugSerial = serial;
        description__.plugPlace = place;
    } else {
        description__.slotPlugs[place] = serial;
    }
    reportPnpId(static_cast<RuvoAppMsg::component_assembly_t>(place), serial);
    reportBoxRunning__();
}

// Clearing the socket's serial first keeps reportBoxRunning__() silent when the box itself is
// pulled. A plug pulled from slot 3 leaves that serial set, so the box reports again.
void CChainBrick::pullOut(int place)
{
    if (place == RuvoAppMsg::BRICK) {
        description__.plugSerial.clear();
        description__.slotPlugs.clear();
    } else {
        description__.slotPlugs.erase(place);
    }
    reportPnpId(static_cast<RuvoAppMsg::component_assembly_t>(place), std::string(NO_PLUG_SERIAL));
    reportBoxRunning__();
}

// The two helpers pass a line they take to CChainDevice themselves, so it goes there once. The two
// "blInfo" lines are answered here and not passed on.
void CChainBrick::onAsciiCommand(const std::string& command)
{
    if (!bootloader__.applicationRunning()) {
        return;
    }
    if (command == "blInfo ser") {
        reportStatus(RuvoAppMsg::IT_BL_SERIALNUMBER, RuvoAppMsg::BRICK,
                     std::vector<uint8_t>(description__.serial.begin(), description__.serial.end()));
    } else if (command == "blInfo hwID") {
        reportStatus(RuvoAppMsg::IT_BL_HWID, RuvoAppMsg::BRICK, initInfoData_());
    } else if (!takeApplicationMode__(command) && !answerSysmode__(command)) {
        // Recorded as received all the same: the bus carried it.
        countOutOfMode__(command);
        CChainDevice::onAsciiCommand(command);
    }
}

// Only lines with a prefix from the table are checked. "pwm duty 50" in mode 1 is counted, since
// it needs mode 4. "ruvo train pwm 50" in mode 0 is counted too, unless the brick drives track; in
// mode 4 or 7 it is not.
void CChainBrick::countOutOfMode__(const std::string& command)
{
    for (const mode_line_t& line : MODE_LINES) {
        if (command.compare(0, std::strlen(line.prefix), line.prefix) == 0 && systemMode__ != line.state &&
            systemMode__ != line.alsoIn && !(line.trackSetting && drivesTrack__)) {
            ignoreOutOfMode_(command);
            return;
        }
    }
}

void CChainBrick::ignoreOutOfMode_(const std::string& command)
{
    ++linesOutOfMode__;
    LOGGER(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "simulated brick %s in system mode %d ignores \"%s\"",
           tools::TextTools::escaped(description__.serial).c_str(), systemMode__,
           tools::TextTools::escaped(command).c_str());
}

bool CChainBrick::takeApplicationMode__(const std::string& command)
{
    if (command != "ruvo mode train" && command != "ruvo mode inactive") {
        return false;
    }
    CChainDevice::onAsciiCommand(command);
    drivesTrack__ = command == "ruvo mode train";
    return true;
}

// A query is answered with IT_STATE, a change with IT_STATE_CHANGED, even when the brick is
// already in that mode. A "sysmode" line with anything added matches nothing and returns false.
bool CChainBrick::answerSysmode__(const std::string& command)
{
    if (command == "sysmode ?") {
        CChainDevice::onAsciiCommand(command);
        reportStatus(RuvoAppMsg::IT_STATE, RuvoAppMsg::BRICK, {static_cast<uint8_t>(systemMode__)});
        return true;
    }
    for (const system_mode_t& mode : SYSTEM_MODES) {
        if (command == mode.line) {
            CChainDevice::onAsciiCommand(command);
            enterSystemMode_(mode.state);
            return true;
        }
    }
    return false;
}

void CChainBrick::setSystemMode_(int state)
{
    systemMode__ = state;
}

void CChainBrick::enterSystemMode_(int state)
{
    setSystemMode_(state);
    reportStatus(RuvoAppMsg::IT_STATE_CHANGED, RuvoAppMsg::BRICK, {static_cast<uint8_t>(systemMode__)});
}

void CChainBrick::onBinaryService(protocols::CBinaryServiceMsg& msg)
{
    // Taken before handle(), so that a different count afterwards shows that this very message
    // caused a reset.
    uint32_t resets = bootloader__.statistics().resets;
    std::vector<std::vector<uint8_t>> replies =
        bootloader__.handle(reinterpret_cast<const uint8_t*>(msg.data()), static_cast<uint32_t>(msg.size()));
    for (std::vector<uint8_t>& bytes : replies) {
        // The length check guards the state and error bytes used below. The command is compared
        // under its mask, so other bits in that byte do not matter.
        bool idleStatus = bytes.size() > ERROR_BYTE &&
                          (bytes[RUVO_BOOTLOADER_MSG_OFFSET_CMD] & RUVO_BOOT_CMD_MASK) == RUVO_BOOT_CMD_STATUS_REQ &&
                          bytes[STATE_BYTE] == RUVO_BOOT_ST_IDLE;
        // fire() is asked only for idle status replies, so other replies use up no fault.
        if (idleStatus && statusErrors__.fire()) {
            bytes[ERROR_BYTE] = RUVO_BOOT_ERR_CMD_PARAM;
        }
        protocols::CBinaryServiceMsg answer;
        answer.deserialize(reinterpret_cast<char*>(bytes.data()), static_cast<int>(bytes.size()));
        queueReply(answer);
    }
    // Zero means that no address was asked for; a reset caused by the same message takes
    // precedence over an address.
    uint8_t requested = bootloader__.takeRequestedAddress();
    if (bootloader__.statistics().resets != resets) {
        if (bootloader__.applicationRunning()) {
            identity_.firmwareVersion = description__.updatedFirmware;
            if (!firmwareFile__.empty()) {
                std::error_code ignored;
                // Failures are ignored here and in the write below: the brick still runs its new
                // version, which is then just not kept for the next start.
                std::filesystem::create_directories(std::filesystem::path(firmwareFile__).parent_path(), ignored);
                std::ofstream(firmwareFile__) << identity_.firmwareVersion << "\n";
            }
        }
        // After a reset the brick comes up unaddressed again.
        restartAt_(UNADDRESSED, true);
    } else if (requested != 0) {
        restartAt_(requested, true);
    }
}

} // namespace simulation
} // namespace norvane
