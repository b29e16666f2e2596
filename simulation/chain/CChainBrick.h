#ifndef NORVANE_SIMULATION_CHAIN_CCHAINBRICK_H
#define NORVANE_SIMULATION_CHAIN_CCHAINBRICK_H

#include <map>
#include <string>

#include "simulation/bootloader/CBootloaderModel.h"
#include "simulation/chain/CChainDevice.h"

namespace norvane {
namespace simulation {

// A brick behind a port of a base. Released from reset it comes up at 127
// and announces itself with its init information, or, without a runnable
// application, with its bootloader's three identification messages. It tells its serial
// and hardware id on "blInfo ser" and "blInfo hwID", reports its plug once
// it has been addressed, and passes bootloader messages to its bootloader,
// which can replace its firmware and change its address. Its system mode
// follows the "sysmode" lines, each answered with a state report; an output
// line of another system mode has no effect. Told "ruvo mode train", it
// drives track and takes the settings of its track output in every system
// mode, until "ruvo mode inactive". A box in its socket runs once
// it has found its plugs: it reports that it runs after it reported them,
// and again after each plug put into or pulled from its slots.
class CChainBrick : public CChainDevice {
public:
    static constexpr int UNADDRESSED = 127;

    struct description_t {
        int port = 1;
        std::string serial = "BRICK00000000001";
        int subtype = 0;
        int firmware = 0;
        // The version the brick runs after a successful update.
        int updatedFirmware = 0;
        // Comes up in its bootloader (no runnable application).
        bool bootloader = false;
        // The plug on the brick; empty for none.
        std::string plugSerial;
        // 0 is the brick's own socket, 1 to 12 the slots of a box in it.
        int plugPlace = 0;
        // The plugs in the slots (1 to 12) of a box or multiplexer in the
        // brick's socket, by slot.
        std::map<int, std::string> slotPlugs;
        // The plug in the socket is a box or multiplexer (with slots).
        bool box = false;
        // The EEPROMs of the plugs that carry one, by place.
        std::map<int, CSimulatedPlugEeprom> eeproms;
    };

    CChainBrick(const description_t& description, std::shared_ptr<tools::IMonotonicClock> clock);
    virtual ~CChainBrick();

    const description_t& description() const;
    int firmware() const;
    CBootloaderModel& bootloader();
    // The system mode as a brick reports it (0 static, 1 charlie, ...).
    int systemMode() const;
    // Output lines that came for a system mode the brick was not in: the
    // firmware gives them no effect and no reply.
    int linesOutOfMode() const;
    // The file that keeps the brick's firmware version across restarts of
    // the board: a version found there replaces the described one, and a
    // successful update writes its version there.
    void keepFirmwareIn(const std::string& file);
    // The three identification messages a bootloader sends after a reset,
    // counted 1 to 3 in parameter byte 3.
    void announceBootloaderIds();
    // Idle status replies of the bootloader that carry the error 3.
    FaultSwitch& statusErrors();
    // A plug put into the socket (0) or a slot (1 to 12) while running, and
    // reported; it is reported again after each restart.
    void plugIn(int place, const std::string& serial);
    // The plug pulled from the place, reported as sixteen zeros; pulled from
    // the socket, the plugs in the box's slots leave with it.
    void pullOut(int place);

protected:
    void announce_() override;
    void onAsciiCommand(const std::string& command) override;
    void onBinaryService(protocols::CBinaryServiceMsg& msg) override;
    // Takes the system mode and reports it, as after a "sysmode" line.
    void enterSystemMode_(int state);
    // Takes the system mode without a report.
    void setSystemMode_(int state);
    // Gives the line no effect: logged and counted as one of a system mode
    // the brick is not in.
    void ignoreOutOfMode_(const std::string& command);

private:
    // "ruvo mode train" and "ruvo mode inactive"; false for other lines.
    bool takeApplicationMode__(const std::string& command);
    // The box in the socket reports that it runs; nothing without a box.
    void reportBoxRunning__();
    // Answers "sysmode ?" and the mode changes; false for other lines.
    bool answerSysmode__(const std::string& command);
    // Logs and counts an output line of a system mode the brick is not in.
    void countOutOfMode__(const std::string& command);

    description_t description__;
    CBootloaderModel bootloader__;
    int systemMode__;
    int linesOutOfMode__;
    bool drivesTrack__;
    std::string firmwareFile__;
    FaultSwitch statusErrors__;
};

} // namespace simulation
} // namespace norvane

#endif
