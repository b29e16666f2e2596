#ifndef NORVANE_HARDWARE_PNP_PNP_H
#define NORVANE_HARDWARE_PNP_PNP_H

#include "hardware/common/Hardware.h"

namespace norvane {
namespace hardware {

// A plug-and-play device known only by its serial; it cannot be asked.
class Pnp : public Hardware {
public:
    Pnp();
    explicit Pnp(Serial serial);
    virtual ~Pnp();

    // -1: a plug has no way to tell its serial itself.
    int readSerial() override;
};

} // namespace hardware
} // namespace norvane

#endif
