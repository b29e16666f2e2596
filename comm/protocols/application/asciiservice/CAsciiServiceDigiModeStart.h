#ifndef NORVANE_COMM_PROTOCOLS_APPLICATION_ASCIISERVICE_CASCIISERVICEDIGIMODESTART_H
#define NORVANE_COMM_PROTOCOLS_APPLICATION_ASCIISERVICE_CASCIISERVICEDIGIMODESTART_H

#include "comm/protocols/application/asciiservice/CAsciiServiceMsg.h"

namespace norvane {
namespace protocols {

// Starts the digital mode of a brick.
class CAsciiServiceDigiModeStart : public CAsciiServiceMsg {
public:
    CAsciiServiceDigiModeStart();
    virtual ~CAsciiServiceDigiModeStart();
};

} // namespace protocols
} // namespace norvane

#endif
