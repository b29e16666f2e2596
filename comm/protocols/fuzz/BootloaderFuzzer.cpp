// Plays a hostile bootloader to the bootloader client: a simulated
// bootloader answers every request, and the fuzz input decides per reply
// whether it arrives as it is, changed, cut short, replaced by arbitrary
// bytes or not at all, and how much time passes. The image the client loads
// is either a sound generated one or made of fuzz input, so that image
// loading, identity data (also read while the client is idle), page results
// and status replies all see hostile bytes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "comm/protocols/application/bootloader/RuvoBL.h"
#include "simulation/bootloader/CBootloaderModel.h"
#include "simulation/bootloader/CFirmwareImageBuilder.h"

namespace {

const uint8_t IMAGE_FROM_INPUT = 0x01;
const uint8_t IDLE_ANNOUNCEMENTS = 0x02;

// What happens to the next reply, from the low bits of one input byte.
enum reply_fate_t : uint8_t {
    REPLY_AS_IS = 0,
    REPLY_CHANGED = 1,
    REPLY_SHORT = 2,
    REPLY_FROM_INPUT = 3,
    REPLY_DROPPED = 4
};

class Input {
public:
    Input(const uint8_t* data, size_t size) : data__(data), size__(size), pos__(0) {}

    bool exhausted() const { return pos__ >= size__; }
    uint8_t byte() { return exhausted() ? 0 : data__[pos__++]; }
    uint16_t word()
    {
        uint16_t high = byte();
        return static_cast<uint16_t>((high << 8) | byte());
    }
    std::vector<uint8_t> bytes(size_t count)
    {
        size_t take = count < size__ - pos__ ? count : size__ - pos__;
        std::vector<uint8_t> out(data__ + pos__, data__ + pos__ + take);
        pos__ += take;
        return out;
    }

private:
    const uint8_t* data__;
    size_t size__;
    size_t pos__;
};

std::string tempPath(const char* name)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/" + name + "-" + std::to_string(getpid()) + ".bin";
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::abort();
    }
    if (!bytes.empty()) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
    }
    std::fclose(file);
}

const std::string& soundImagePath()
{
    static const std::string path = [] {
        std::string p = tempPath("bootloader-fuzz-sound");
        norvane::simulation::CFirmwareImageBuilder builder;
        builder.flashData(norvane::simulation::CFirmwareImageBuilder::sampleApplication(1500, 7));
        writeFile(p, builder.build());
        std::atexit([] { std::remove(soundImagePath().c_str()); });
        return p;
    }();
    return path;
}

std::vector<uint8_t> shape(std::vector<uint8_t> reply, Input& input)
{
    switch (static_cast<reply_fate_t>(input.byte() % 5)) {
    case REPLY_AS_IS:
        return reply;
    case REPLY_CHANGED: {
        int changes = input.byte() % 8 + 1;
        for (int i = 0; i < changes && !reply.empty(); ++i) {
            size_t at = input.word() % reply.size();
            reply[at] = input.byte();
        }
        return reply;
    }
    case REPLY_SHORT:
        reply.resize(reply.empty() ? 0 : input.word() % reply.size());
        return reply;
    case REPLY_FROM_INPUT:
        return input.bytes(input.word() % 512);
    default:
        return std::vector<uint8_t>();
    }
}

// Hands everything the client queued to the device and its replies,
// shaped by the input, back to the client.
void exchange(CRuvoBL& client, norvane::simulation::CBootloaderModel& device, Input& input)
{
    uint8_t* buf = nullptr;
    uint32_t length = 0;
    while (client.getOutputDataBinBuf(&buf, length)) {
        std::vector<std::vector<uint8_t>> replies = device.handle(buf, length);
        CRuvoBL::freeRuvoBinBuffer(buf);
        for (std::vector<uint8_t>& reply : replies) {
            std::vector<uint8_t> sent = shape(reply, input);
            client.dataInput(sent.data(), static_cast<uint32_t>(sent.size()));
            ruvoBLInfo_t info;
            RUVO_BOOTLOADER_MESSAGE* msg =
                CRuvoBL::getBLMsgFromBinBuffer(sent.data(), static_cast<uint32_t>(sent.size()));
            if (msg != nullptr) {
                client.getBLInfoFromBLMsg(*msg, info);
                CRuvoBL::freeRuvoBLMsg(msg);
            }
        }
    }
    std::string text;
    while (client.getDebugString(text)) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input input(data, size);
    std::string imagePath = soundImagePath();
    uint8_t setup = input.byte();
    if ((setup & IMAGE_FROM_INPUT) != 0) {
        imagePath = tempPath("bootloader-fuzz-image");
        writeFile(imagePath, input.bytes(input.word()));
    }
    // A small flash keeps each run short.
    norvane::simulation::CBootloaderModel::identity_t identity;
    identity.flashSize = 32768;
    identity.lockRegions = 4;
    identity.lockRegionSize = 8192;
    norvane::simulation::CBootloaderModel device(identity);
    CRuvoBL client(imagePath, 127);
    // An idle client reads the identity data a device announces.
    int announcements = (setup & IDLE_ANNOUNCEMENTS) != 0 ? input.byte() % 4 : 0;
    for (int i = 0; i < announcements; ++i) {
        client.sendBLIDRequest();
        exchange(client, device, input);
        client.processTask();
    }
    client.startBootloading();
    // Each turn takes at least one input byte, so this ends.
    while (!input.exhausted() && client.isInEndedState() == 0) {
        client.timerTask(input.byte() % 2 == 0 ? 10 : 600);
        client.processTask();
        exchange(client, device, input);
    }
    if ((setup & IMAGE_FROM_INPUT) != 0) {
        std::remove(imagePath.c_str());
    }
    return 0;
}
