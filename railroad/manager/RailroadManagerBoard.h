#ifndef NORVANE_RAILROAD_MANAGER_RAILROADMANAGERBOARD_H
#define NORVANE_RAILROAD_MANAGER_RAILROADMANAGERBOARD_H

#include "comm/Serial.h"

namespace norvane {
namespace hardware {
class Brain;
} // namespace hardware

namespace railroadcontrol {

// The board serial of the managers' addresses; the null serial without a
// board. Kept apart from the manager template so that its users need no
// more of the board than its name.
hardware::Serial boardSerial(hardware::Brain* brain);

} // namespace railroadcontrol
} // namespace norvane

#endif
