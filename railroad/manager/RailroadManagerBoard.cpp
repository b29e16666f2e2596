#include "railroad/manager/RailroadManagerBoard.h"

#include "hardware/brain/Brain.h"

namespace norvane {
namespace railroadcontrol {

hardware::Serial boardSerial(hardware::Brain* brain)
{
    return brain->serial();
}

} // namespace railroadcontrol
} // namespace norvane
