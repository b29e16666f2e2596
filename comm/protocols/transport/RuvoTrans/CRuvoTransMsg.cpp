/*
 * Ties a transport message to the fixed task id that CRuvoTrans passes on when splitting it into
 * packets.
 */
#include "comm/protocols/transport/RuvoTrans/CRuvoTransMsg.h"

namespace norvane {
namespace protocols {

CRuvoTransMsg::CRuvoTransMsg(uint8_t id, application_protocol_type_t type) : taskId__(id)
{
    applicationProtocol_ = type;
}

CRuvoTransMsg::~CRuvoTransMsg() {}

uint8_t CRuvoTransMsg::taskId() const
{
    return taskId__;
}

} // namespace protocols
} // namespace norvane
