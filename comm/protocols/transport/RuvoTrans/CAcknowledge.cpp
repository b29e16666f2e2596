/*
 * Builds the acknowledgement packet for a task id; the public constructor forwards without data,
 * while the protected one lets a subclass attach bytes.
 */
#include "comm/protocols/transport/RuvoTrans/CAcknowledge.h"

namespace norvane {
namespace protocols {

CAcknowledge::CAcknowledge(int taskId, int typsteuerung, controlflag_error_v1_0_t error,
                           interfaces::IHardwareAddr* addr)
    : CAcknowledge(taskId, typsteuerung, error, addr, nullptr, 0)
{
}

CAcknowledge::CAcknowledge(int taskId, int typsteuerung, controlflag_error_v1_0_t error,
                           interfaces::IHardwareAddr* addr, const uint8_t* data, uint8_t len)
    : CPackage(static_cast<uint8_t>(taskId), CONTROLFLAG_TYPE_V1_0_ACKNOWLEDGE, error, data, len, addr)
{
    // The base constructor zeroes this field, so it is set afterwards, cut to its low three bits.
    controlflags_.typsteuerung = static_cast<uint8_t>(typsteuerung & 0x07);
}

CAcknowledge::~CAcknowledge() {}

} // namespace protocols
} // namespace norvane
