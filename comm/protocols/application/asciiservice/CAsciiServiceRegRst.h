#ifndef NORVANE_COMM_PROTOCOLS_APPLICATION_ASCIISERVICE_CASCIISERVICEREGRST_H
#define NORVANE_COMM_PROTOCOLS_APPLICATION_ASCIISERVICE_CASCIISERVICEREGRST_H

#include "comm/protocols/application/asciiservice/CAsciiServiceMsg.h"

namespace norvane {
namespace protocols {

// Resets the registers of a brick.
class CAsciiServiceRegRst : public CAsciiServiceMsg {
public:
    CAsciiServiceRegRst();
    virtual ~CAsciiServiceRegRst();
};

} // namespace protocols
} // namespace norvane

#endif
