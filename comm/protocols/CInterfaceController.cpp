#include "comm/protocols/CInterfaceController.h"

#include <cstddef>
#include <vector>

#include "comm/protocols/raw/CRawMessage.h"

namespace norvane {
namespace protocols {

int CInterfaceController::send(IRawMsg* msg, interfaces::IInterface* interface)
{
    if (msg == nullptr || interface == nullptr) {
        return -1;
    }
    if (interface->connect(msg->address()) < 0) {
        return -1;
    }
    int size = msg->size();
    if (size <= 0) {
        return -1;
    }
    std::vector<char> buffer(static_cast<size_t>(size), 0);
    msg->serialize(buffer.data(), size);
    // Interfaces report a write by its byte count (I2C) or by 0 (UART): only a
    // negative result is a failure. An I2C write is all or nothing.
    return interface->send(buffer.data(), size) < 0 ? -1 : 0;
}

IRawMsg* CInterfaceController::receive(int len, interfaces::IHardwareAddr* address, interfaces::IInterface* interface)
{
    if (interface == nullptr || len <= 0) {
        return nullptr;
    }
    if (interface->connect(address) < 0) {
        return nullptr;
    }
    std::vector<char> buffer(static_cast<size_t>(len), 0);
    if (interface->receive(buffer.data(), len) != len) {
        return nullptr;
    }
    CRawMessage* msg = new CRawMessage();
    if (msg->deserialize(buffer.data(), len) < 0) {
        delete msg;
        return nullptr;
    }
    return msg;
}

} // namespace protocols
} // namespace norvane
