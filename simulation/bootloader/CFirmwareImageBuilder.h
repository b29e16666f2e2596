#ifndef NORVANE_SIMULATION_BOOTLOADER_CFIRMWAREIMAGEBUILDER_H
#define NORVANE_SIMULATION_BOOTLOADER_CFIRMWAREIMAGEBUILDER_H

#include <cstdint>
#include <string>
#include <vector>

namespace norvane {
namespace simulation {

// Makes firmware image files as the firmware build makes them: a BOOTFILE
// info block, optionally an APPLIKATION info block, then the flash data,
// plain or enciphered (with the CRC-32 of the plain data behind it).
class CFirmwareImageBuilder {
public:
    CFirmwareImageBuilder();

    // The application as it is to stand in the device's flash.
    CFirmwareImageBuilder& flashData(const std::vector<uint8_t>& data);
    CFirmwareImageBuilder& startAddress(uint32_t address);
    CFirmwareImageBuilder& hardwareRange(const uint8_t low[4], const uint8_t high[4]);
    CFirmwareImageBuilder& firmwareVersion(uint16_t version);
    CFirmwareImageBuilder& enciphered(bool on);
    // Encryption id written into the BOOTFILE block (normally derived from `enciphered`).
    CFirmwareImageBuilder& encryptionId(uint8_t id);
    CFirmwareImageBuilder& bootFileVersion(uint8_t version);
    CFirmwareImageBuilder& bootFileBlocks(int count);
    CFirmwareImageBuilder& applicationBlocks(int count);

    // The whole image file.
    std::vector<uint8_t> build() const;
    // Writes the image; 0 or a CBinFile error code.
    int write(const std::string& path) const;

    // A recognisable application of `size` bytes: no byte is 0xFF, so every
    // page it touches is written.
    static std::vector<uint8_t> sampleApplication(uint32_t size, uint8_t seed);

private:
    std::vector<uint8_t> infoBlock__(uint8_t id, uint8_t version, const std::vector<uint8_t>& data) const;

    std::vector<uint8_t> flashData__;
    uint32_t startAddress__;
    uint8_t hardwareLow__[4];
    uint8_t hardwareHigh__[4];
    uint16_t firmwareVersion__;
    bool enciphered__;
    int encryptionId__;
    uint8_t bootFileVersion__;
    int bootFileBlocks__;
    int applicationBlocks__;
};

} // namespace simulation
} // namespace norvane

#endif
