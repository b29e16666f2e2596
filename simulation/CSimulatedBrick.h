#ifndef NORVANE_SIMULATION_CSIMULATEDBRICK_H
#define NORVANE_SIMULATION_CSIMULATEDBRICK_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "comm/protocols/application/asciiservice/CAsciiServiceMsg.h"
#include "comm/protocols/application/binaryservice/CBinaryEepromMsg.h"
#include "comm/protocols/application/binaryservice/CBinaryServiceMsg.h"
#include "comm/protocols/application/ruvo/RuvoAppMsg.h"
#include "simulation/CSimulatedDevice.h"
#include "simulation/CSimulatedPlugEeprom.h"

namespace norvane {
namespace simulation {

// The application firmware of a base or brick: answers a ping with its init
// information, reports status and occupancy on its own, answers binary
// service requests and reads out the EEPROMs of its plugs. Subclasses model
// relays, resets, address changes, serials and bootloaders through the
// virtual handlers.
class CSimulatedBrick : public CSimulatedDevice {
public:
    static constexpr int HW_TYPE_BASE = 1;
    static constexpr int HW_TYPE_BRICK = 3;

    struct identity_t {
        int hwType = HW_TYPE_BRICK;
        int hwSubtype = 0;
        // Four digits, one per nibble: 0x1234 is version 1.2.3.4.
        int firmwareVersion = 0x1019;
        int hwRevision = 1;
        int resetCause = 0;
    };

    CSimulatedBrick(int address, std::shared_ptr<tools::IMonotonicClock> clock, const identity_t& identity);
    virtual ~CSimulatedBrick();

    const identity_t& identity() const;

    // Status messages the device sends on its own.
    void announceInitInfo();
    void reportOccupancy(protocols::RuvoAppMsg::component_assembly_t assembly, int state, int timeStamp);
    void reportPnpId(protocols::RuvoAppMsg::component_assembly_t assembly, const std::string& serial);
    void reportStatus(protocols::RuvoAppMsg::information_type_t type,
                      protocols::RuvoAppMsg::component_assembly_t assembly, const std::vector<uint8_t>& data);

    // Puts a plug with an EEPROM into a channel.
    void plugEeprom(const CSimulatedPlugEeprom& eeprom, uint8_t channel);
    const CSimulatedPlugEeprom* eeprom(uint8_t channel) const;

    // The latest text commands received, in order (at least RECORDS_KEPT).
    const std::vector<std::string>& commands() const;
    // Every text command received so far, also those no longer kept.
    size_t commandCount() const;

protected:
    void onApplicationMessage(protocols::IApplicationMsg& msg) override;

    // A text command; the default answers "ping" and records the rest.
    virtual void onAsciiCommand(const std::string& command);
    // A binary service block; the default echoes it with the reply flag set
    // in its command byte (byte 1), as a device answers a request.
    virtual void onBinaryService(protocols::CBinaryServiceMsg& msg);
    // A binary EEPROM message: the read-out dialogue of the plug EEPROMs.
    virtual void onEepromMessage(protocols::CBinaryEepromMsg& msg);

    std::vector<uint8_t> initInfoData_() const;

    identity_t identity_;

private:
    std::map<uint8_t, CSimulatedPlugEeprom> eeproms__;
    RecentHistory<std::string> commands__;
};

} // namespace simulation
} // namespace norvane

#endif
