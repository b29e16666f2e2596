/*
 * Copies outgoing messages as plain bytes into raw messages queued in packed_, and reads incoming
 * bytes straight into an ASCII service message. deliver() wraps the application message only for
 * the length of the call and goes through pack(), so both share one way into the queue.
 */
#include "comm/protocols/tunnel/CDummyTransporter.h"

#include <vector>

#include "comm/protocols/application/asciiservice/CAsciiServiceMsg.h"
#include "comm/protocols/raw/CRawMessage.h"
#include "comm/protocols/tunnel/CDummyMsg.h"
#include "system/interfaces/i2c/CI2cAddress.h"

namespace norvane {
namespace protocols {

CDummyTransporter::CDummyTransporter() {}

CDummyTransporter::~CDummyTransporter() {}

int CDummyTransporter::deliver(IApplicationMsg* msg, interfaces::IInterface*, interfaces::IHardwareAddr* addr)
{
    if (msg == nullptr) {
        return -1;
    }
    CDummyMsg wrapper;
    wrapper.setData(msg);
    wrapper.address(addr);
    int result = pack(&wrapper, 1);
    // The caller keeps the message and the address: the wrapper only lends them.
    wrapper.releaseData();
    return result;
}

int CDummyTransporter::pack(ITransportMsg* msg, int prio)
{
    if (msg == nullptr) {
        return -1;
    }
    int length = msg->size();
    if (length < 0) {
        return -1;
    }
    std::vector<char> bytes(static_cast<size_t>(length), 0);
    msg->serialize(bytes.data(), length);
    CRawMessage* raw = new CRawMessage();
    raw->deserialize(bytes.data(), length);
    raw->address(msg->address());
    // Priority 1 goes to the front, so of two such messages the later one stands first; other
    // priorities keep their order.
    if (prio == 1) {
        packed_.push_front(raw);
    } else {
        packed_.push_back(raw);
    }
    return 0;
}

IApplicationMsg* CDummyTransporter::collect(interfaces::IInterface* interface, interfaces::IHardwareAddr* addr)
{
    // Zero-filled, because the full 256 bytes are parsed however many receive() writes.
    std::vector<char> buffer(RECEIVE_SIZE, 0);
    if (interface != nullptr) {
        interface->receive(buffer.data(), RECEIVE_SIZE);
    }
    CAsciiServiceMsg* msg = new CAsciiServiceMsg();
    msg->deserialize(buffer.data(), RECEIVE_SIZE);
    // The cast yields null for a null address or one of another kind, and the message then gets no
    // address here.
    interfaces::CI2cAddress* i2cAddr = dynamic_cast<interfaces::CI2cAddress*>(addr);
    if (i2cAddr != nullptr) {
        msg->setI2cAddress(i2cAddr);
    }
    return msg;
}

} // namespace protocols
} // namespace norvane
