/*
 * Stores the protocol number that a derived message passes at construction and returns it
 * unchanged; nothing here alters it later.
 */
#include "comm/protocols/application/CApplicationMsg.h"

namespace norvane {
namespace protocols {

CApplicationMsg::CApplicationMsg(application_protocol_type_t t) : appProtType__(t) {}

CApplicationMsg::~CApplicationMsg() {}

application_protocol_type_t CApplicationMsg::getAppProtType()
{
    return appProtType__;
}

} // namespace protocols
} // namespace norvane
