#ifndef NORVANE_COMM_PROTOCOLS_APPLICATION_ASCIISERVICE_CASCIISERVICERST_H
#define NORVANE_COMM_PROTOCOLS_APPLICATION_ASCIISERVICE_CASCIISERVICERST_H

#include "comm/protocols/application/asciiservice/CAsciiServiceMsg.h"

namespace norvane {
namespace protocols {

// Holds or releases the reset of a brick behind a base.
class CAsciiServiceRst : public CAsciiServiceMsg {
public:
    CAsciiServiceRst(int brick, bool val);
    virtual ~CAsciiServiceRst();
};

} // namespace protocols
} // namespace norvane

#endif
