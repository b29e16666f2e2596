#ifndef NORVANE_COMM_PROTOCOLS_APPLICATION_ASCIISERVICE_CASCIISERVICERUVOSG_H
#define NORVANE_COMM_PROTOCOLS_APPLICATION_ASCIISERVICE_CASCIISERVICERUVOSG_H

#include "comm/protocols/application/asciiservice/CAsciiServiceMsg.h"

namespace norvane {
namespace protocols {

// The "ruvo sg" request for component `id`.
class CAsciiServiceRuvoSg : public CAsciiServiceMsg {
public:
    explicit CAsciiServiceRuvoSg(int id);
    virtual ~CAsciiServiceRuvoSg();
};

} // namespace protocols
} // namespace norvane

#endif
