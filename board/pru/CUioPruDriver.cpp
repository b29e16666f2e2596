/*
 * Drives the PRU hardware by reading and writing its registers through one mapping of the whole
 * subsystem. open makes that mapping and exit removes it; in between, the other calls find their
 * registers at fixed byte offsets from base__, and they return -1 while there is no mapping.
 * Addresses handed out by mapPrumem point into it, so they are invalid after exit.
 */
#include "board/pru/CUioPruDriver.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "board/BoardKind.h"
#include "tools/CLogger.h"
#include "tools/Configuration.h"

namespace norvane {
namespace hardware {

namespace {

// Interrupt controller registers.
const size_t INTC_GER = 0x10;
const size_t INTC_SICR = 0x24;
const size_t INTC_EISR = 0x28;
const size_t INTC_HIEISR = 0x34;
const size_t INTC_SECR0 = 0x280;
const size_t INTC_SECR1 = 0x284;
// Each channel map register holds four events, one byte each, so 16 registers cover the 64 events.
const size_t INTC_CMR0 = 0x400;
const size_t INTC_CMR_COUNT = 16;
// The host map is packed in the same way: three registers have room for the 10 channels.
const size_t INTC_HMR0 = 0x800;
const size_t INTC_HMR_COUNT = 3;
const size_t INTC_SIPR0 = 0xD00;
const size_t INTC_SIPR1 = 0xD04;
const size_t INTC_SITR0 = 0xD80;
const size_t INTC_SITR1 = 0xD84;
const unsigned int HOST_COUNT = 10;

// Core control register values: held in reset, running from address 0, stopped.
const uint32_t CONTROL_RESET = 0x0;
const uint32_t CONTROL_ENABLE = 0x2;
const uint32_t CONTROL_DISABLE = 0x1;

} // namespace

CUioPruDriver::CUioPruDriver() : fd__(-1), base__(nullptr), size__(0) {}

CUioPruDriver::~CUioPruDriver()
{
    exit();
}

volatile uint32_t* CUioPruDriver::word__(size_t offset) const
{
    // Offsets are in bytes but the pointer steps in words: 0x24 becomes word 9. base__ must not be
    // null here.
    return static_cast<volatile uint32_t*>(base__) + offset / sizeof(uint32_t);
}

size_t CUioPruDriver::control__(int prunum)
{
    return prunum == 0 ? CONTROL0 : CONTROL1;
}

int CUioPruDriver::init()
{
    // There is nothing to prepare, since open does the mapping; callers can still use the same
    // order with either driver.
    return 0;
}

int CUioPruDriver::open(unsigned int hostInterrupt)
{
    if (hostInterrupt != PRU_EVTOUT_0) {
        tools::CLogger::getInstance()->error(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                             "PRU host interrupt %u is not served", hostInterrupt);
        return -1;
    }
    // A repeated open keeps the mapping, so addresses already handed out stay valid.
    if (base__ != nullptr) {
        return 0;
    }
    std::string device = BoardKind::devicePath(tools::Configuration::KEY_PRU_UIO_DEVICE);
    std::string sizeFile = BoardKind::devicePath(tools::Configuration::KEY_PRU_UIO_MAP_SIZE);
    std::ifstream sizeText(sizeFile);
    std::string text;
    sizeText >> text;
    // Base 0 accepts hexadecimal text with its prefix: 0x40000 gives 262144. A missing or
    // unreadable file leaves the text empty, which gives 0 and fails the size check below.
    size_t size = std::strtoul(text.c_str(), nullptr, 0);
    // The offsets used by this class lie below SUBSYSTEM_SIZE, so this one check spares the later
    // accesses their own.
    if (size < SUBSYSTEM_SIZE) {
        tools::CLogger::getInstance()->error(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                             "PRU memory size '%s' from %s is too small", text.c_str(),
                                             sizeFile.c_str());
        return -1;
    }
    fd__ = ::open(device.c_str(), O_RDWR | O_SYNC);
    if (fd__ < 0) {
        return -1;
    }
    void* base = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd__, 0);
    if (base == MAP_FAILED) {
        ::close(fd__);
        // Marks the descriptor as closed, so that exit does not close it a second time.
        fd__ = -1;
        return -1;
    }
    base__ = base;
    size__ = size;
    return 0;
}

int CUioPruDriver::pruintcInit(const tpruss_intc_initdata* data)
{
    if (base__ == nullptr || data == nullptr) {
        return -1;
    }
    // The order matters: polarity and type first, then the two maps, then pending events are
    // cleared, then events and hosts are enabled. The global enable comes last, when the routing
    // is complete.
    const size_t intc = INTC;
    *word__(intc + INTC_SIPR0) = 0xFFFFFFFFu;
    *word__(intc + INTC_SIPR1) = 0xFFFFFFFFu;
    *word__(intc + INTC_SITR0) = 0;
    *word__(intc + INTC_SITR1) = 0;
    // The map is gathered here first so that each register is written once, whole. Events not
    // listed stay on channel 0.
    uint32_t channelMap[INTC_CMR_COUNT] = {};
    // The list ends at a negative event or when the array is full.
    for (int i = 0; i < NUM_PRU_SYS_EVTS && data->sysevt_to_channel_map[i].sysevt >= 0; ++i) {
        unsigned int event = static_cast<unsigned int>(data->sysevt_to_channel_map[i].sysevt) % NUM_PRU_SYS_EVTS;
        uint32_t channel = static_cast<uint32_t>(data->sysevt_to_channel_map[i].channel & 0xF);
        // Event 17 on channel 1 goes to register 17 / 4 = 4, shifted by (17 % 4) * 8 = 8 bits, as
        // 0x100. Event 19 on channel 2 adds 0x02000000 to the same register.
        channelMap[event / 4] |= channel << ((event % 4) * 8);
    }
    for (size_t i = 0; i < INTC_CMR_COUNT; ++i) {
        *word__(intc + INTC_CMR0 + 4 * i) = channelMap[i];
    }
    uint32_t hostMap[INTC_HMR_COUNT] = {};
    for (int i = 0; i < NUM_PRU_CHANNELS && data->channel_to_host_map[i].channel >= 0; ++i) {
        unsigned int channel = static_cast<unsigned int>(data->channel_to_host_map[i].channel) % NUM_PRU_CHANNELS;
        uint32_t host = static_cast<uint32_t>(data->channel_to_host_map[i].host & 0xF);
        // With channels 0 to 3 on hosts 0 to 3, register 0 becomes 0x03020100.
        hostMap[channel / 4] |= host << ((channel % 4) * 8);
    }
    for (size_t i = 0; i < INTC_HMR_COUNT; ++i) {
        *word__(intc + INTC_HMR0 + 4 * i) = hostMap[i];
    }
    *word__(intc + INTC_SECR0) = 0xFFFFFFFFu;
    *word__(intc + INTC_SECR1) = 0xFFFFFFFFu;
    // The enable register takes an event number and not a mask, so each event needs its own write.
    for (int i = 0; i < NUM_PRU_SYS_EVTS && data->sysevts_enabled[i] >= 0; ++i) {
        *word__(intc + INTC_EISR) = static_cast<uint32_t>(data->sysevts_enabled[i]);
    }
    for (unsigned int host = 0; host < HOST_COUNT; ++host) {
        // The host enable register also takes a number: mask 0xF leads to writes of 0, 1, 2 and 3.
        if (data->host_enable_bitmask & (1u << host)) {
            *word__(intc + INTC_HIEISR) = host;
        }
    }
    *word__(intc + INTC_GER) = 1;
    return 0;
}

int CUioPruDriver::mapPrumem(unsigned int ramId, void** address)
{
    if (base__ == nullptr || address == nullptr) {
        return -1;
    }
    size_t offset = 0;
    switch (ramId) {
    case PRUSS0_PRU0_DATARAM:
        offset = DATARAM0;
        break;
    case PRUSS0_PRU1_DATARAM:
        offset = DATARAM1;
        break;
    case PRUSS0_SHARED_DATARAM:
        offset = SHARED_DATARAM;
        break;
    default:
        return -1;
    }
    *address = static_cast<char*>(base__) + offset;
    return 0;
}

int CUioPruDriver::execProgram(int prunum, const char* filename)
{
    if (base__ == nullptr || filename == nullptr || (prunum != 0 && prunum != 1)) {
        return -1;
    }
    std::ifstream file(filename, std::ios::binary);
    if (!file) {
        return -1;
    }
    std::vector<char> image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // An unusable image is turned down before the core is reset, so a program already running is
    // not disturbed.
    if (image.empty() || image.size() > IRAM_SIZE) {
        return -1;
    }
    // Pads to whole instructions with zero bytes: 10 bytes become 12.
    image.resize((image.size() + 3) / 4 * 4, 0);
    *word__(control__(prunum)) = CONTROL_RESET;
    // The core stays in reset until the whole image is in place, so it cannot fetch a half-written
    // program.
    volatile uint32_t* iram = word__(prunum == 0 ? IRAM0 : IRAM1);
    for (size_t i = 0; i < image.size() / 4; ++i) {
        uint32_t instruction = 0;
        // The image is little-endian, so the last byte is taken first: 78 56 34 12 becomes
        // 0x12345678.
        for (int b = 3; b >= 0; --b) {
            instruction = (instruction << 8) | static_cast<unsigned char>(image[i * 4 + b]);
        }
        iram[i] = instruction;
    }
    *word__(control__(prunum)) = CONTROL_ENABLE;
    return 0;
}

// The host interrupt is ignored; the event number alone selects what is cleared.
int CUioPruDriver::pruClearEvent(unsigned int, unsigned int sysevent)
{
    if (base__ == nullptr) {
        return -1;
    }
    *word__(INTC + INTC_SICR) = sysevent;
    return 0;
}

int CUioPruDriver::pruDisable(unsigned int prunum)
{
    if (base__ == nullptr || prunum > 1) {
        return -1;
    }
    *word__(control__(static_cast<int>(prunum))) = CONTROL_DISABLE;
    return 0;
}

// Each resource is reset after its release, so a second call, such as the destructor's, does
// nothing. No core register is written here; stopping a core is left to pruDisable.
int CUioPruDriver::exit()
{
    if (base__ != nullptr) {
        munmap(base__, size__);
        base__ = nullptr;
        size__ = 0;
    }
    if (fd__ >= 0) {
        ::close(fd__);
        fd__ = -1;
    }
    return 0;
}

} // namespace hardware
} // namespace norvane
