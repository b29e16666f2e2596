/*
 * Supplies the serial used in manager addresses, substituting one built from SERIAL_NULL when the
 * brain pointer is null.
 */
#include "railroad/manager/RailroadManagerBoard.h"

#include "hardware/brain/Brain.h"
#include "hardware/common/Hardware.h"

namespace norvane {
namespace railroadcontrol {

hardware::Serial boardSerial(hardware::Brain* brain)
{
    return brain != nullptr ? brain->serial() : hardware::Serial(SERIAL_NULL);
}

} // namespace railroadcontrol
} // namespace norvane
