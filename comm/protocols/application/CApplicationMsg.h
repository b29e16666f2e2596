#ifndef NORVANE_COMM_PROTOCOLS_APPLICATION_CAPPLICATIONMSG_H
#define NORVANE_COMM_PROTOCOLS_APPLICATION_CAPPLICATIONMSG_H

#include "comm/protocols/application/IApplicationMsg.h"

namespace norvane {
namespace protocols {

// Base of every application message: keeps the protocol it belongs to.
class CApplicationMsg : public IApplicationMsg {
public:
    virtual ~CApplicationMsg();
    application_protocol_type_t getAppProtType() override;

protected:
    explicit CApplicationMsg(application_protocol_type_t t);

private:
    application_protocol_type_t appProtType__;
};

} // namespace protocols
} // namespace norvane

#endif
