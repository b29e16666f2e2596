/*
 * Fixes the packet type to standard and leaves the rest to CPackage; the uint8_t length caps the
 * data at 255 bytes.
 */
#include "comm/protocols/transport/RuvoTrans/CStandard.h"

namespace norvane {
namespace protocols {

CStandard::CStandard(uint8_t taskId, controlflag_error_v1_0_t error, const uint8_t* data, uint8_t len,
                     interfaces::IHardwareAddr* addr)
    : CPackage(taskId, CONTROLFLAG_TYPE_V1_0_STANDARD, error, data, len, addr)
{
}

CStandard::~CStandard() {}

} // namespace protocols
} // namespace norvane
