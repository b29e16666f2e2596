#ifndef NORVANE_COMM_PROTOCOLS_APPLICATION_ASCIISERVICE_CASCIISERVICERUVOOCC_H
#define NORVANE_COMM_PROTOCOLS_APPLICATION_ASCIISERVICE_CASCIISERVICERUVOOCC_H

#include "comm/protocols/application/asciiservice/CAsciiServiceMsg.h"

namespace norvane {
namespace protocols {

// The "ruvo occ" request for component `id`.
class CAsciiServiceRuvoOcc : public CAsciiServiceMsg {
public:
    explicit CAsciiServiceRuvoOcc(int id);
    virtual ~CAsciiServiceRuvoOcc();
};

} // namespace protocols
} // namespace norvane

#endif
