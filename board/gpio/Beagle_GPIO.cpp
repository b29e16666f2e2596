/*
 * Drives header pins by mapping the processor's control module and its four GPIO modules into
 * memory and changing single bits in their registers. A pin number indexes three parallel tables
 * that give its module, its bit and its pad register; the pin methods check the pin first and then
 * reach the registers through two small helpers. Changes to the registers run under one lock,
 * while reading a pin takes none. SPI is a separate path through a device file: openSPI has to
 * succeed in opening it before sendSPIBuffer can transfer, and it works without the register
 * mappings.
 */
#include "board/gpio/Beagle_GPIO.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <iostream>

#include "board/BoardKind.h"
#include "board/gpio/SimulatedGpioFile.h"
#include "system/i2cbusses/DeviceCalls.h"
#include "tools/Configuration.h"

using norvane::hardware::BoardKind;
using norvane::interfaces::DeviceCalls;
using norvane::tools::Configuration;

namespace {

// Both lengths end one byte short of a page border; mmap rounds them up to whole pages, so with 4
// KiB pages two pages and one page are mapped.
const size_t CONTROL_MODULE_LENGTH = 0x1FFF;
const size_t GPIO_MODULE_LENGTH = 0xFFF;
const uint32_t PAD_MODE_MASK = 0x7;
const uint32_t PAD_MODE_GPIO = 0x7;

} // namespace

const unsigned long Beagle_GPIO::GPIO_Control_Module_Registers = 0x44E10000;
// The index is the number found in GPIO_Pin_Bank. The addresses lie on page borders, as mmap
// demands of an offset.
const unsigned long Beagle_GPIO::GPIO_Base[GPIO_MODULE_COUNT] = {0x44E07000, 0x4804C000, 0x481AC000, 0x481AE000};

// Indexed by GPIO_Pins, in header order P8_1 ... P8_46, P9_1 ... P9_46.
const int Beagle_GPIO::GPIO_Pin_Bank[PIN_COUNT] = {
    -1, -1,  1,  1,  1,  1,
     2,  2,  2,  2,  1,  1,
     0,  0,  1,  1,  0,  2,
     0,  1,  1,  1,  1,  1,
     1,  1,  2,  2,  2,  2,
     0,  0,  0,  2,  0,  2,
     2,  2,  2,  2,  2,  2,
     2,  2,  2,  2, -1, -1,
    -1, -1, -1, -1, -1, -1,
    -1, -1,  0,  1,  0,  1,
     1,  1,  0,  0,  0,  0,
     0,  0,  1,  0,  3,  0,
     3,  3,  3,  3,  3, -1,
    -1, -1, -1, -1, -1, -1,
    -1, -1,  0,  0, -1, -1,
    -1, -1,
};

// The three tables must stay in step. P8_3 has index 2, which gives module 1, bit 6 and pad offset
// 0x818; P9_12 has index 46 + 11 = 57, which gives module 1, bit 28 and pad offset 0x878.
const int Beagle_GPIO::GPIO_Pin_Id[PIN_COUNT] = {
    -1, -1,  6,  7,  2,  3,
     2,  3,  5,  4, 13, 12,
    23, 26, 15, 14, 27,  1,
    22, 31, 30,  5,  4,  1,
     0, 29, 22, 24, 23, 25,
    10, 11,  9, 17,  8, 16,
    14, 15, 12, 13, 10, 11,
     8,  9,  6,  7, -1, -1,
    -1, -1, -1, -1, -1, -1,
    -1, -1, 30, 28, 31, 18,
    16, 19,  5,  4, 13, 12,
     3,  2, 17, 15, 21, 14,
    19, 17, 15, 16, 14, -1,
    -1, -1, -1, -1, -1, -1,
    -1, -1, 20,  7, -1, -1,
    -1, -1,
};

// Byte offsets from the start of the control module. The 0 of a pin without GPIO would address the
// module's first register, so usable__ has to turn such pins away before this table is used.
const unsigned long Beagle_GPIO::GPIO_Pad_Control[PIN_COUNT] = {
    0x000, 0x000, 0x818, 0x81C, 0x808, 0x80C,
    0x890, 0x894, 0x89C, 0x898, 0x834, 0x830,
    0x824, 0x828, 0x83C, 0x838, 0x82C, 0x88C,
    0x820, 0x884, 0x880, 0x814, 0x810, 0x804,
    0x800, 0x87C, 0x8E0, 0x8E8, 0x8E4, 0x8EC,
    0x8D8, 0x8DC, 0x8D4, 0x8CC, 0x8D0, 0x8C8,
    0x8C0, 0x8C4, 0x8B8, 0x8BC, 0x8B0, 0x8B4,
    0x8A8, 0x8AC, 0x8A0, 0x8A4, 0x000, 0x000,
    0x000, 0x000, 0x000, 0x000, 0x000, 0x000,
    0x000, 0x000, 0x870, 0x878, 0x874, 0x848,
    0x840, 0x84C, 0x95C, 0x958, 0x97C, 0x978,
    0x954, 0x950, 0x844, 0x984, 0x9AC, 0x980,
    0x9A4, 0x99C, 0x994, 0x998, 0x990, 0x000,
    0x000, 0x000, 0x000, 0x000, 0x000, 0x000,
    0x000, 0x000, 0x9B4, 0x964, 0x000, 0x000,
    0x000, 0x000,
};

// Sets m_active last, after the five mappings have succeeded. A failure returns early and leaves
// what was opened or mapped so far in the members, where the destructor finds it; the object still
// exists, but its pin methods then refuse to work.
Beagle_GPIO::Beagle_GPIO()
    : m_active(false), m_gpio_fd(-1), m_controlModule(nullptr), m_gpio{nullptr, nullptr, nullptr, nullptr},
      m_spi_fd(-1), m_spi_buffer_rx(nullptr), m_spi_mode(0), m_spi_bits(0), m_spi_speed(0), m_spi_delay(0),
      m_spi_ioc_tr()
{
    // The real board maps the processor's physical memory; the simulated one
    // its register file, where the modules lie at their own offsets.
    bool simulated = BoardKind::current() == norvane::hardware::BOARD_KIND_SIMULATED;
    std::string device = BoardKind::devicePath(Configuration::KEY_GPIO_MEMORY_DEVICE);
    if (simulated) {
        // Has to come before the open, which carries no O_CREAT and so needs the file to be there.
        SimulatedGpioFile::prepare(device);
    }
    // For the memory device O_SYNC asks for uncached access, so that register reads and writes
    // reach the hardware.
    m_gpio_fd = ::open(device.c_str(), O_RDWR | O_SYNC | BoardKind::openFlags());
    if (m_gpio_fd < 0) {
        printError__("Cannot open /dev/mem");
        return;
    }
    off_t controlOffset = static_cast<off_t>(simulated ? SimulatedGpioFile::regionOffset(0)
                                                       : GPIO_Control_Module_Registers);
    void* control = mmap(nullptr, CONTROL_MODULE_LENGTH, PROT_READ | PROT_WRITE, MAP_SHARED, m_gpio_fd, controlOffset);
    // mmap reports failure with MAP_FAILED, which is not null. Returning before the assignment
    // keeps the member null, and the destructor relies on that.
    if (control == MAP_FAILED) {
        printError__("Control Module Mapping failed");
        return;
    }
    m_controlModule = static_cast<volatile uint32_t*>(control);
    for (int module = 0; module < GPIO_MODULE_COUNT; ++module) {
        // In the simulated file region 0 is the control module, so GPIO module 0 is region 1 and
        // module 3 is region 4.
        off_t offset =
            static_cast<off_t>(simulated ? SimulatedGpioFile::regionOffset(module + 1) : GPIO_Base[module]);
        void* registers = mmap(nullptr, GPIO_MODULE_LENGTH, PROT_READ | PROT_WRITE, MAP_SHARED, m_gpio_fd, offset);
        if (registers == MAP_FAILED) {
            printError__("GPIO Mapping failed for GPIO Module " + std::to_string(module));
            return;
        }
        m_gpio[module] = static_cast<volatile uint32_t*>(registers);
    }
    m_active = true;
}

// Also cleans up after a constructor that stopped halfway: null pointers and a negative descriptor
// mark what was never obtained. The lengths must match those given to mmap.
Beagle_GPIO::~Beagle_GPIO()
{
    closeSPI();
    for (volatile uint32_t*& registers : m_gpio) {
        if (registers != nullptr) {
            munmap(const_cast<uint32_t*>(registers), GPIO_MODULE_LENGTH);
        }
    }
    if (m_controlModule != nullptr) {
        munmap(const_cast<uint32_t*>(m_controlModule), CONTROL_MODULE_LENGTH);
    }
    if (m_gpio_fd >= 0) {
        ::close(m_gpio_fd);
    }
}

void Beagle_GPIO::printError__(const std::string& message)
{
    std::cout << "[GPIO] Error : " << message << std::endl;
}

bool Beagle_GPIO::isActive() const
{
    return m_active;
}

// The range checks stand before the table lookup, so a number outside the enum never indexes the
// table. The helpers below don't check again and depend on this having returned true.
bool Beagle_GPIO::usable__(GPIO_Pins pin) const
{
    // Pins without GPIO have no register to touch.
    return m_active && pin >= 0 && pin < PIN_COUNT && GPIO_Pin_Bank[pin] >= 0;
}

// The offsets in the enum are bytes while the pointer moves in 32-bit words, hence the division:
// kDATAOUT is 0x13C = 316, which is word 79.
volatile uint32_t* Beagle_GPIO::gpioRegister__(GPIO_Pins pin, Beagle_GPIO_Registers reg) const
{
    return m_gpio[GPIO_Pin_Bank[pin]] + reg / sizeof(uint32_t);
}

// Changes the low three bits and keeps the pad's other settings: 0x32 becomes 0x30 and then 0x37.
// It reads and rewrites the register, so the caller must hold m_registerLock.
void Beagle_GPIO::setPadMode7__(GPIO_Pins pin)
{
    volatile uint32_t* pad = m_controlModule + GPIO_Pad_Control[pin] / sizeof(uint32_t);
    *pad = (*pad & ~PAD_MODE_MASK) | PAD_MODE_GPIO;
}

// Switches the pad to GPIO, sets the direction and turns off both interrupt lines of the pin, so
// interrupts have to be enabled after this call and not before.
Beagle_GPIO::Beagle_GPIO_Status Beagle_GPIO::configurePin(GPIO_Pins pin, Beagle_GPIO_Direction direction)
{
    if (!usable__(pin)) {
        return kFail;
    }
    std::lock_guard<std::mutex> lock(m_registerLock);
    setPadMode7__(pin);
    uint32_t bit = 1u << GPIO_Pin_Id[pin];
    // In this register a 0 bit means output and a 1 bit input. For P8_3 the bit is 1 << 6 = 0x40:
    // output clears it, input sets it, and the other 31 pins of the module keep theirs.
    volatile uint32_t* outputEnable = gpioRegister__(pin, kOE);
    *outputEnable = direction == kOUTPUT ? (*outputEnable & ~bit) : (*outputEnable | bit);
    // Set/clear registers: writing the bit acts on this pin only.
    *gpioRegister__(pin, kIRQSTATUS_CLR_0) = bit;
    *gpioRegister__(pin, kIRQSTATUS_CLR_1) = bit;
    return kSuccess;
}

// Switches both interrupt lines of the pin together. Enabling and disabling use different
// registers, and a 1 bit acts in either, so no old value has to be read. The level and edge
// detection registers are left as they are.
Beagle_GPIO::Beagle_GPIO_Status Beagle_GPIO::enablePinInterrupts(GPIO_Pins pin, bool enable)
{
    if (!usable__(pin)) {
        return kFail;
    }
    std::lock_guard<std::mutex> lock(m_registerLock);
    setPadMode7__(pin);
    uint32_t bit = 1u << GPIO_Pin_Id[pin];
    *gpioRegister__(pin, enable ? kIRQSTATUS_SET_0 : kIRQSTATUS_CLR_0) = bit;
    *gpioRegister__(pin, enable ? kIRQSTATUS_SET_1 : kIRQSTATUS_CLR_1) = bit;
    return kSuccess;
}

Beagle_GPIO::Beagle_GPIO_Status Beagle_GPIO::writePin(GPIO_Pins pin, unsigned char value)
{
    if (!usable__(pin)) {
        return kFail;
    }
    std::lock_guard<std::mutex> lock(m_registerLock);
    // One store of the new word, so a pin that stays high shows no low glitch.
    volatile uint32_t* dataOut = gpioRegister__(pin, kDATAOUT);
    // Only the lowest bit of value counts, so 1 and 3 set the pin high and 0 and 2 set it low. For
    // P8_3 the word first loses bit 0x40 and gets it back if the pin is to be high.
    uint32_t word = *dataOut & ~(1u << GPIO_Pin_Id[pin]);
    *dataOut = word | (static_cast<uint32_t>(value & 1u) << GPIO_Pin_Id[pin]);
    return kSuccess;
}

// Takes no lock because it is a single load that changes nothing. The result 0 stands for a low
// pin as well as for one that can't be used.
unsigned char Beagle_GPIO::readPin(GPIO_Pins pin)
{
    if (!usable__(pin)) {
        return 0;
    }
    return static_cast<unsigned char>((*gpioRegister__(pin, kDATAIN) >> GPIO_Pin_Id[pin]) & 1u);
}

// Closes an earlier device first, so opening twice leaks neither descriptor nor buffer. If the
// open fails, the receive buffer stays null and sendSPIBuffer refuses to transfer.
void Beagle_GPIO::openSPI(unsigned char mode, unsigned char bits, unsigned long speed, unsigned short delay)
{
    closeSPI();
    DeviceCalls* calls = DeviceCalls::active();
    m_spi_fd = calls->open(BoardKind::devicePath(Configuration::KEY_SPI_DEVICE).c_str(), O_RDWR | BoardKind::openFlags());
    if (m_spi_fd < 0) {
        printError__("Error opening SPI Device");
        return;
    }
    m_spi_mode = mode;
    m_spi_bits = bits;
    m_spi_speed = speed;
    m_spi_delay = delay;
    m_spi_buffer_rx = new unsigned char[SPI_BUFFER_SIZE];

    // The driver's speed requests take a 32-bit value.
    uint32_t maxSpeed = static_cast<uint32_t>(speed);
    // Each setting is written and then read back into the same variable, which afterwards holds
    // what the driver reports. The requests run in this order, and the first failure ends them.
    struct Request {
        unsigned long request;
        void* value;
        const char* failure;
    } requests[] = {
        {SPI_IOC_WR_MODE, &m_spi_mode, "Error setting SPI Mode"},
        {SPI_IOC_RD_MODE, &m_spi_mode, "Error getting SPI Mode"},
        {SPI_IOC_WR_BITS_PER_WORD, &m_spi_bits, "Error setting SPI Bits Per Word"},
        {SPI_IOC_RD_BITS_PER_WORD, &m_spi_bits, "Error getting SPI Bits Per Word"},
        {SPI_IOC_WR_MAX_SPEED_HZ, &maxSpeed, "Error setting SPI Max Speed"},
        {SPI_IOC_RD_MAX_SPEED_HZ, &maxSpeed, "Error getting SPI Max Speed"},
    };
    for (const Request& request : requests) {
        if (calls->ioctl(m_spi_fd, request.request, request.value) < 0) {
            printError__(request.failure);
            return;
        }
    }
    // Transfers use the speed the driver reported, which may differ from the one asked for.
    m_spi_speed = maxSpeed;
}

// Can be called at any time and more than once: the descriptor goes back to -1 and the buffer to
// null, and deleting a null pointer does nothing.
void Beagle_GPIO::closeSPI()
{
    if (m_spi_fd >= 0) {
        DeviceCalls::active()->close(m_spi_fd);
        m_spi_fd = -1;
    }
    delete[] m_spi_buffer_rx;
    m_spi_buffer_rx = nullptr;
}

// The address travels as a number because the driver's transfer structure holds it that way; the
// memory behind it must hold at least size bytes until the call returns.
void Beagle_GPIO::sendSPIBuffer(unsigned long buffer, int size)
{
    // The receive buffer bounds every transfer.
    int sent = -1;
    if (m_spi_buffer_rx != nullptr && size > 0 && size <= SPI_BUFFER_SIZE) {
        // Starts from zeros, so no field keeps a value from the previous transfer.
        m_spi_ioc_tr = spi_ioc_transfer();
        m_spi_ioc_tr.tx_buf = buffer;
        m_spi_ioc_tr.rx_buf = reinterpret_cast<uintptr_t>(m_spi_buffer_rx);
        m_spi_ioc_tr.len = static_cast<uint32_t>(size);
        m_spi_ioc_tr.delay_usecs = m_spi_delay;
        m_spi_ioc_tr.speed_hz = static_cast<uint32_t>(m_spi_speed);
        m_spi_ioc_tr.bits_per_word = m_spi_bits;
        sent = DeviceCalls::active()->ioctl(m_spi_fd, SPI_IOC_MESSAGE(1), &m_spi_ioc_tr);
    }
    // The ioctl returns the number of bytes moved, so at least 1 means success. The starting value
    // -1 brings a refused size or a missing buffer to the same message.
    if (sent < 1) {
        printError__("Cannot send SPI Buffer, size=" + std::to_string(size));
    }
}
