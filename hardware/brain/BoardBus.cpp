/*
 * Keeps one pointer to a substitute bus, null at first; replace() overwrites it without deleting
 * the old one.
 */
#include "hardware/brain/BoardBus.h"

namespace norvane {
namespace hardware {

BoardBus::BoardBus() : replacement__(nullptr) {}

void BoardBus::replace(interfaces::IInterface* bus)
{
    replacement__ = bus;
}

interfaces::IInterface* BoardBus::replacement() const
{
    return replacement__;
}

} // namespace hardware
} // namespace norvane
