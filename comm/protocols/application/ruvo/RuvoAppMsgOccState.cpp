/*
 * Reads the occupancy state from the first data byte of a status message; the member form hands
 * itself to the static one.
 */
#include "comm/protocols/application/ruvo/RuvoAppMsgOccState.h"

namespace norvane {
namespace protocols {

RuvoAppMsgOccState::RuvoAppMsgOccState() {}

RuvoAppMsgOccState::~RuvoAppMsgOccState() {}

RuvoAppMsgOccState::occ_check_detect_state_t RuvoAppMsgOccState::state() const
{
    return state(*this);
}

RuvoAppMsgOccState::occ_check_detect_state_t RuvoAppMsgOccState::state(const RuvoAppMsg& msg)
{
    if (msg.getDataSize() < 1) {
        return OCC_DET_ST_NO_LOAD;
    }
    // Values without a name pass through unchanged.
    return static_cast<occ_check_detect_state_t>(msg.data()[0]);
}

} // namespace protocols
} // namespace norvane
