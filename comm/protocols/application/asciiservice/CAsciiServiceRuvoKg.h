#ifndef NORVANE_COMM_PROTOCOLS_APPLICATION_ASCIISERVICE_CASCIISERVICERUVOKG_H
#define NORVANE_COMM_PROTOCOLS_APPLICATION_ASCIISERVICE_CASCIISERVICERUVOKG_H

#include "comm/protocols/application/asciiservice/CAsciiServiceMsg.h"

namespace norvane {
namespace protocols {

// The "ruvo kg" request for component `id`.
class CAsciiServiceRuvoKg : public CAsciiServiceMsg {
public:
    explicit CAsciiServiceRuvoKg(int id);
    virtual ~CAsciiServiceRuvoKg();
};

} // namespace protocols
} // namespace norvane

#endif
