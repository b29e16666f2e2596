#ifndef NORVANE_SIMULATION_BOOTLOADER_TESTS_DIRECTUPDATERIG_H
#define NORVANE_SIMULATION_BOOTLOADER_TESTS_DIRECTUPDATERIG_H

#include <cstdint>
#include <string>
#include <vector>

#include "comm/protocols/application/bootloader/RuvoBL.h"
#include "simulation/bootloader/CBootloaderModel.h"
#include "simulation/bootloader/CFirmwareImageBuilder.h"
#include "testsupport/TempFolder.h"

// A bootloader client wired straight to a bootloader model, without a bus:
// each turn lets `stepMs` pass, steps the client once and hands its requests
// to the model and the model's replies back. Every request is recorded with
// the simulated time at which it left.
struct DirectUpdateRig {
    struct request_t {
        uint64_t atMs;
        std::vector<uint8_t> bytes;
        uint8_t code() const { return bytes[1] & RUVO_BOOT_CMD_MASK; }
    };

    norvane::testsupport::TempFolder folder;
    norvane::simulation::CBootloaderModel model;
    std::string imagePath;
    CRuvoBL client;
    uint32_t stepMs = 10;
    uint64_t nowMs = 0;
    std::vector<request_t> requests;
    std::vector<std::string> debugTexts;
    std::vector<int> progress;

    explicit DirectUpdateRig(const norvane::simulation::CBootloaderModel::identity_t& identity =
                                 norvane::simulation::CBootloaderModel::identity_t())
        : model(identity), imagePath(folder.file("firmware.bin")), client(imagePath, 127)
    {
    }

    void writeImage(const norvane::simulation::CFirmwareImageBuilder& builder) { builder.write(imagePath); }
    void writeImage(const std::vector<uint8_t>& bytes) { folder.writeBytes("firmware.bin", bytes); }

    void turn()
    {
        client.timerTask(stepMs);
        nowMs += stepMs;
        client.processTask();
        uint8_t* buf = nullptr;
        uint32_t size = 0;
        while (client.getOutputDataBinBuf(&buf, size)) {
            requests.push_back({nowMs, std::vector<uint8_t>(buf, buf + size)});
            CRuvoBL::freeRuvoBinBuffer(buf);
            for (const std::vector<uint8_t>& reply : model.handle(requests.back().bytes.data(), size)) {
                client.dataInput(reply.data(), static_cast<uint32_t>(reply.size()));
            }
        }
        std::string text;
        while (client.getDebugString(text)) {
            debugTexts.push_back(text);
        }
        int pc = client.getProgressStatePC();
        if (progress.empty() || progress.back() != pc) {
            progress.push_back(pc);
        }
    }

    // Runs the update to its end, or until `maxTurns`; the ended state.
    uint32_t run(long maxTurns = 200000)
    {
        client.startBootloading();
        for (long i = 0; i < maxTurns && client.getProgressStatePC() != 100; ++i) {
            turn();
        }
        return client.isInEndedState();
    }

    long countRequests(uint8_t code) const
    {
        long count = 0;
        for (const request_t& r : requests) {
            count += r.code() == code ? 1 : 0;
        }
        return count;
    }

    bool hasText(const std::string& text) const
    {
        for (const std::string& t : debugTexts) {
            if (t == text) {
                return true;
            }
        }
        return false;
    }

    // The application area as the device holds it.
    std::vector<uint8_t> applicationArea() const
    {
        uint32_t start = model.applicationStart() - model.identity().flashBase;
        return std::vector<uint8_t>(model.flash().begin() + start, model.flash().end());
    }
};

// The application area a plain image of `data` must leave behind: the data,
// 0xFF up to the last four bytes, and the CRC register little-endian there.
inline std::vector<uint8_t> expectedArea(const std::vector<uint8_t>& data, uint32_t areaSize)
{
    std::vector<uint8_t> area(areaSize, 0xFF);
    std::copy(data.begin(), data.end(), area.begin());
    uint32_t reg = norvane::simulation::CBootloaderModel::crc32Register(area.data(), areaSize - 4, 0xFFFFFFFFu);
    for (int i = 0; i < 4; ++i) {
        area[areaSize - 4 + i] = static_cast<uint8_t>(reg >> (8 * i));
    }
    return area;
}

#endif
