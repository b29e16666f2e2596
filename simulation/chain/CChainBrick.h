#ifndef NORVANE_SIMULATION_CHAIN_CCHAINBRICK_H
#define NORVANE_SIMULATION_CHAIN_CCHAINBRICK_H

#include <string>

#include "simulation/bootloader/CBootloaderModel.h"
#include "simulation/chain/CChainDevice.h"

namespace norvane {
namespace simulation {

// A brick behind a port of a base. Released from reset it comes up at 127
// and announces itself with its init information, or, without a runnable
// application, with its bootloader's identification. It tells its serial
// and hardware id on "blInfo ser" and "blInfo hwID", reports its plug once
// it has been addressed, and passes bootloader messages to its bootloader,
// which can replace its firmware and change its address.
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
        int plugPlace = 1;
    };

    CChainBrick(const description_t& description, std::shared_ptr<tools::IMonotonicClock> clock);
    virtual ~CChainBrick();

    const description_t& description() const;
    int firmware() const;
    CBootloaderModel& bootloader();

protected:
    void announce_() override;
    void onAsciiCommand(const std::string& command) override;
    void onBinaryService(protocols::CBinaryServiceMsg& msg) override;

private:
    description_t description__;
    CBootloaderModel bootloader__;
};

} // namespace simulation
} // namespace norvane

#endif
