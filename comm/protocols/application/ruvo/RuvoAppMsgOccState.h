#ifndef NORVANE_COMM_PROTOCOLS_APPLICATION_RUVO_RUVOAPPMSGOCCSTATE_H
#define NORVANE_COMM_PROTOCOLS_APPLICATION_RUVO_RUVOAPPMSGOCCSTATE_H

#include "comm/protocols/application/ruvo/RuvoAppMsg.h"

namespace norvane {
namespace protocols {

// The occupancy state of a track section.
class RuvoAppMsgOccState : public RuvoAppMsg {
public:
    enum occ_check_detect_state_t : int {
        OCC_DET_ST_NO_LOAD = 0,
        OCC_DET_ST_SMALL_LOAD = 1,
        OCC_DET_ST_BIG_LOAD_LVL_1 = 2,
        OCC_DET_ST_BIG_LOAD_LVL_2 = 3,
        OCC_DET_ST_TRAIN_DETECTED = 4,
        OCC_DET_ST_BRIDGE_ERROR = 5,
        OCC_DET_ST_BRIDGE_OVERCURRENT = 6
    };

    RuvoAppMsgOccState();
    virtual ~RuvoAppMsgOccState();

    occ_check_detect_state_t state() const;
    // The same reading on any received status message; no load without data.
    static occ_check_detect_state_t state(const RuvoAppMsg& msg);
};

} // namespace protocols
} // namespace norvane

#endif
