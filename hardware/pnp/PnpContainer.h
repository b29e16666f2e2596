#ifndef NORVANE_HARDWARE_PNP_PNPCONTAINER_H
#define NORVANE_HARDWARE_PNP_PNPCONTAINER_H

#include <map>

#include "comm/Serial.h"

namespace norvane {
namespace hardware {

class Brick;

// The brick on which each plug serial was seen.
class PnpContainer : public std::map<Serial, Brick*> {
public:
    virtual ~PnpContainer() {}
};

} // namespace hardware
} // namespace norvane

#endif
