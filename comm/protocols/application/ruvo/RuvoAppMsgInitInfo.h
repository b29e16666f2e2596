#ifndef NORVANE_COMM_PROTOCOLS_APPLICATION_RUVO_RUVOAPPMSGINITINFO_H
#define NORVANE_COMM_PROTOCOLS_APPLICATION_RUVO_RUVOAPPMSGINITINFO_H

#include "comm/protocols/application/ruvo/RuvoAppMsg.h"

namespace norvane {
namespace protocols {

// The announcement of a device after reset: hardware type and subtype, reset
// cause, firmware version and, optionally, hardware revision.
class RuvoAppMsgInitInfo : public RuvoAppMsg {
public:
    static constexpr int MIN_DATA_SIZE = 8;

    RuvoAppMsgInitInfo();
    // Takes the data bytes of `aMsg` when it has at least MIN_DATA_SIZE of them.
    explicit RuvoAppMsgInitInfo(RuvoAppMsg* aMsg);
    virtual ~RuvoAppMsgInitInfo();

    int hwType() const;
    int hwSubtype() const;
    int resetCause() const;
    int hwRevision() const;
    int hwReserved() const;
    int firmwareVersion() const;

private:
    int byte__(int index) const;
};

} // namespace protocols
} // namespace norvane

#endif
