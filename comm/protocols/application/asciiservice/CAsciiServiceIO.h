#ifndef NORVANE_COMM_PROTOCOLS_APPLICATION_ASCIISERVICE_CASCIISERVICEIO_H
#define NORVANE_COMM_PROTOCOLS_APPLICATION_ASCIISERVICE_CASCIISERVICEIO_H

#include "comm/protocols/application/asciiservice/CAsciiServiceMsg.h"

namespace norvane {
namespace protocols {

// Sets an output pin of a base.
class CAsciiServiceIO : public CAsciiServiceMsg {
public:
    CAsciiServiceIO(int pin, bool value);
    virtual ~CAsciiServiceIO();
};

} // namespace protocols
} // namespace norvane

#endif
