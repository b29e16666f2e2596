#ifndef NORVANE_SIMULATION_BOOTLOADER_CBOOTLOADERMODEL_H
#define NORVANE_SIMULATION_BOOTLOADER_CBOOTLOADERMODEL_H

#include <cstdint>
#include <vector>

#include "comm/protocols/application/bootloader/RuvoBootloaderDefs.h"
#include "simulation/DeviceFaults.h"

namespace norvane {
namespace simulation {

// The bootloader of a base or brick as its firmware answers bootloader
// messages: identity data, mode changes, erase, blank check, page writes,
// the application CRC check, address change and reset, each answered at
// once with the command's reply and its result kept for the next status
// request. It keeps the device's whole flash. It knows nothing of the bus:
// `handle` takes one bootloader message in byte form and returns the replies.
class CBootloaderModel {
public:
    // What the device is and what its identity data reports.
    struct identity_t {
        uint8_t infoVersion = RUVO_BOOTLOADER_INFO_VERSION;
        uint8_t controllerInfoVersion = RUVO_CONTROLLER_INFO_VERSION;
        uint16_t bootFwVersion = 0x0102;
        uint8_t hardwareId[4] = {0x21, 0x02, 0x03, 0x00};
        uint8_t userSerial[16] = {'B', 'R', 'I', 'C', 'K', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '1'};
        // The flash: a SAM3-like controller with one plane.
        uint32_t flashBase = 0x00080000;
        uint32_t flashSize = 262144;
        uint32_t pageSize = 256;
        uint32_t planes = 1;
        uint32_t lockRegions = 16;
        uint32_t lockRegionSize = 16384;
        // Length of the identity payload: every field plus the reserved tail.
        uint32_t payloadSize = RUVO_BL_INFO_MIN_PAYLOAD_SIZE + 72;
    };

    // Fault switches of the bootloader itself (bus faults are the device port's).
    struct faults_t {
        // Takes every message and answers none.
        FaultSwitch silence;
        // Page writes end with `pageResult` and write nothing.
        FaultSwitch pageFails;
        uint8_t pageResult = RUVO_BOOT_ERR_WRITE_ERASE_PAGE;
        // Status replies that report "busy" before the result is ready.
        uint32_t busyReplies = 0;
        // The application, once running, never hands over to the bootloader.
        bool applicationStays = false;
    };

    struct statistics_t {
        uint32_t messages = 0;
        uint32_t replies = 0;
        uint32_t idRequests = 0;
        uint32_t statusRequests = 0;
        uint32_t modeRequests = 0;
        uint32_t erases = 0;
        uint32_t blankChecks = 0;
        uint32_t pageWrites = 0;
        uint32_t pagesWritten = 0;
        uint32_t appChecks = 0;
        uint32_t resets = 0;
    };

    // Bytes of the bootloader region, so that a write into it shows.
    static constexpr uint8_t BOOTLOADER_FILL = 0xB0;
    // Bytes of the application the device runs before an update.
    static constexpr uint8_t OLD_APPLICATION_FILL = 0x3C;

    CBootloaderModel();
    explicit CBootloaderModel(const identity_t& identity);

    // Replaces the identity; the flash is made again for it.
    void setIdentity(const identity_t& identity);
    const identity_t& identity() const;
    faults_t& faults();
    const statistics_t& statistics() const;

    // One bootloader message from the controller; the replies in byte form.
    std::vector<std::vector<uint8_t>> handle(const uint8_t* block, uint32_t len);
    // The identification a bootloader sends unasked after a reset.
    std::vector<uint8_t> announcement() const;

    // Whether the application runs (it answers mode requests only).
    bool applicationRunning() const;
    void setApplicationRunning(bool running);
    // The I2C address asked for by an address change not yet taken, 0 when none.
    uint8_t takeRequestedAddress();

    const std::vector<uint8_t>& flash() const;
    // Device addresses of the application area: [start, end).
    uint32_t applicationStart() const;
    uint32_t applicationEnd() const;
    // Whether the application area's closing CRC matches its content.
    bool applicationValid() const;

    // CRC-32 (ISO-HDLC) register over `len` bytes, computed bit by bit so
    // that the device does not share the controller's table code.
    static uint32_t crc32Register(const uint8_t* data, uint32_t len, uint32_t reg);

private:
    std::vector<uint8_t> reply__(uint8_t code, const uint8_t* param, uint32_t paramLen,
                                 const std::vector<uint8_t>& payload) const;
    std::vector<uint8_t> identityPayload__() const;
    uint8_t writePage__(uint32_t address, const uint8_t* param, const uint8_t* data, uint32_t len);
    void resetFlash__();
    uint32_t offsetOf__(uint32_t address) const;
    uint32_t effectiveLockRegionSize__() const;

    identity_t identity__;
    faults_t faults__;
    statistics_t statistics__;
    std::vector<uint8_t> flash__;
    bool applicationRunning__;
    bool startApplicationOnReset__;
    uint8_t lastResult__;
    uint32_t busyLeft__;
    uint8_t resetIndicator__;
    uint8_t requestedAddress__;
};

} // namespace simulation
} // namespace norvane

#endif
