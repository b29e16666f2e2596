#include "board/Boardio.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "board/BoardKind.h"
#include "tools/CLogger.h"
#include "tools/Configuration.h"

namespace norvane {
namespace hardware {

Boardio::Boardio() : gpio(), pru0(0), i2c0("0"), i2c1("1"), i2c2("2") {}

Boardio::~Boardio() {}

void Boardio::exportGPIO(int number)
{
    // The kernel takes each write of the export file as one request; the
    // simulated board keeps them one per line.
    bool simulated = BoardKind::current() == BOARD_KIND_SIMULATED;
    std::string path = BoardKind::devicePath(tools::Configuration::KEY_GPIO_EXPORT_PATH);
    int fd = ::open(path.c_str(), (simulated ? (O_WRONLY | O_CREAT | O_APPEND) : O_WRONLY) | BoardKind::openFlags(), 0600);
    std::string text = std::to_string(number) + "\n";
    bool written = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0) {
        ::close(fd);
    }
    if (!written) {
        tools::CLogger::getInstance()->warning(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                               "GPIO %d not exported through %s", number, path.c_str());
    }
}

} // namespace hardware
} // namespace norvane
