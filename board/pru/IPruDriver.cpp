/*
 * Chooses the driver behind the PRU calls afresh at each request, so a replacement takes effect
 * from the next call on, without shutting down the driver used before.
 */
#include "board/pru/IPruDriver.h"

#include "board/BoardKind.h"
#include "board/pru/CSimulatedPruDriver.h"
#include "board/pru/CUioPruDriver.h"

namespace norvane {
namespace hardware {

namespace {

IPruDriver* replacement = nullptr;

} // namespace

IPruDriver* IPruDriver::active()
{
    if (replacement != nullptr) {
        return replacement;
    }
    if (BoardKind::current() == BOARD_KIND_REAL) {
        return CUioPruDriver::getInstance();
    }
    return CSimulatedPruDriver::getInstance();
}

void IPruDriver::setActive(IPruDriver* driver)
{
    replacement = driver;
}

} // namespace hardware
} // namespace norvane
