#ifndef NORVANE_COMM_PROTOCOLS_APPLICATION_ASCIISERVICE_CASCIISERVICEREL_H
#define NORVANE_COMM_PROTOCOLS_APPLICATION_ASCIISERVICE_CASCIISERVICEREL_H

#include "comm/protocols/application/asciiservice/CAsciiServiceMsg.h"

namespace norvane {
namespace protocols {

// Switches relay `rel` of a base.
class CAsciiServiceRel : public CAsciiServiceMsg {
public:
    CAsciiServiceRel(int rel, bool val);
    virtual ~CAsciiServiceRel();
};

} // namespace protocols
} // namespace norvane

#endif
