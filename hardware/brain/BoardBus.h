#ifndef NORVANE_HARDWARE_BRAIN_BOARDBUS_H
#define NORVANE_HARDWARE_BRAIN_BOARDBUS_H

#include "system/interfaces/IInterface.h"
#include "tools/singleton/TSingleton.h"

namespace norvane {
namespace hardware {

// The channel through which the board object reaches bases and bricks: its
// own I2C bus "2", unless a simulated bus has been put in its place before
// the board object is built.
class BoardBus : public TSingleton<BoardBus> {
public:
    // Not owned; null returns to the board's own bus.
    void replace(interfaces::IInterface* bus);
    interfaces::IInterface* replacement() const;

private:
    friend class TSingleton<BoardBus>;
    BoardBus();

    interfaces::IInterface* replacement__;
};

} // namespace hardware
} // namespace norvane

#endif
