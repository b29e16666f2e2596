/*
 * Keeps the simulated board's registers in an ordinary file and reads or writes them one 32-bit
 * word at a time. A pin query takes the pin's module and bit from the Beagle_GPIO tables, turns
 * the module into a file offset with regionOffset and picks the bit out of the word there. The
 * file is opened and closed for each access, so no descriptor is held between calls. A word that
 * cannot be read counts as 0.
 */
#include "board/gpio/SimulatedGpioFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The control module spans two pages, each GPIO module one.
const unsigned long PAGE = 0x1000;
const unsigned long CONTROL_MODULE_PAGES = 2;

} // namespace

unsigned long SimulatedGpioFile::regionOffset(int region)
{
    // Region 1 starts at (2 + 1 - 1) * 0x1000 = 0x2000, behind both control module pages, and
    // region 4 at 0x5000.
    return region == 0 ? 0 : (CONTROL_MODULE_PAGES + static_cast<unsigned long>(region) - 1) * PAGE;
}

unsigned long SimulatedGpioFile::fileSize()
{
    // The start of the region after the last one is the size: (2 + 5 - 1) * 0x1000 = 0x6000 bytes.
    return regionOffset(REGION_COUNT);
}

int SimulatedGpioFile::prepare(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return -1;
    }
    struct stat status;
    int result = 0;
    if (fstat(fd, &status) != 0) {
        result = -1;
    } else if (static_cast<unsigned long>(status.st_size) < fileSize()) {
        // Only a shorter file is changed: it grows by zero bytes, and the register values already
        // in it stay.
        result = ftruncate(fd, static_cast<off_t>(fileSize())) == 0 ? 0 : -1;
    }
    ::close(fd);
    return result;
}

SimulatedGpioFile::SimulatedGpioFile(const std::string& path) : path__(path) {}

uint32_t SimulatedGpioFile::word__(unsigned long offset) const
{
    uint32_t value = 0;
    int fd = ::open(path__.c_str(), O_RDONLY | O_NOFOLLOW);
    if (fd >= 0) {
        // A short read may have filled part of the word, so it is set back to 0.
        if (pread(fd, &value, sizeof(value), static_cast<off_t>(offset)) != sizeof(value)) {
            value = 0;
        }
        ::close(fd);
    }
    return value;
}

int SimulatedGpioFile::setWord__(unsigned long offset, uint32_t value)
{
    int fd = ::open(path__.c_str(), O_WRONLY | O_NOFOLLOW);
    if (fd < 0) {
        return -1;
    }
    int result = pwrite(fd, &value, sizeof(value), static_cast<off_t>(offset)) == sizeof(value) ? 0 : -1;
    ::close(fd);
    return result;
}

uint32_t SimulatedGpioFile::gpioRegister(int module, Beagle_GPIO::Beagle_GPIO_Registers reg) const
{
    if (module < 0 || module >= Beagle_GPIO::GPIO_MODULE_COUNT) {
        return 0;
    }
    return word__(regionOffset(module + 1) + reg);
}

uint32_t SimulatedGpioFile::padRegister(Beagle_GPIO::GPIO_Pins pin) const
{
    return word__(regionOffset(0) + Beagle_GPIO::GPIO_Pad_Control[pin]);
}

bool SimulatedGpioFile::isOutput(Beagle_GPIO::GPIO_Pins pin) const
{
    int module = Beagle_GPIO::GPIO_Pin_Bank[pin];
    // A clear bit in the output enable register means output, hence the comparison with 0. A
    // negative module marks a pin without a GPIO bank.
    return module >= 0 && ((gpioRegister(module, Beagle_GPIO::kOE) >> Beagle_GPIO::GPIO_Pin_Id[pin]) & 1u) == 0;
}

int SimulatedGpioFile::outputLevel(Beagle_GPIO::GPIO_Pins pin) const
{
    int module = Beagle_GPIO::GPIO_Pin_Bank[pin];
    if (module < 0) {
        return 0;
    }
    return static_cast<int>((gpioRegister(module, Beagle_GPIO::kDATAOUT) >> Beagle_GPIO::GPIO_Pin_Id[pin]) & 1u);
}

int SimulatedGpioFile::setInputLevel(Beagle_GPIO::GPIO_Pins pin, int level)
{
    int module = Beagle_GPIO::GPIO_Pin_Bank[pin];
    if (module < 0) {
        return -1;
    }
    uint32_t bit = 1u << Beagle_GPIO::GPIO_Pin_Id[pin];
    // The module's other pins share this word, so it is read first and one bit changed: setting
    // bit 5 in 0x01 gives 0x21.
    uint32_t value = gpioRegister(module, Beagle_GPIO::kDATAIN);
    value = level ? (value | bit) : (value & ~bit);
    return setWord__(regionOffset(module + 1) + Beagle_GPIO::kDATAIN, value);
}
