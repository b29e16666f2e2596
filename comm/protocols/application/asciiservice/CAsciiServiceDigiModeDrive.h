#ifndef NORVANE_COMM_PROTOCOLS_APPLICATION_ASCIISERVICE_CASCIISERVICEDIGIMODEDRIVE_H
#define NORVANE_COMM_PROTOCOLS_APPLICATION_ASCIISERVICE_CASCIISERVICEDIGIMODEDRIVE_H

#include "comm/protocols/application/asciiservice/CAsciiServiceMsg.h"

namespace norvane {
namespace protocols {

// Puts a brick into digital drive mode.
class CAsciiServiceDigiModeDrive : public CAsciiServiceMsg {
public:
    CAsciiServiceDigiModeDrive();
    virtual ~CAsciiServiceDigiModeDrive();
};

} // namespace protocols
} // namespace norvane

#endif
