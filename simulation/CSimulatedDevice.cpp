/*
 * Connects a packet port to message handlers that subclasses override. A bus write passes the
 * silence fault and enters the port, which calls back into takeMessage__() with transport
 * messages; these are recorded, parsed and given to a handler. Replies take the opposite way: they
 * are queued in the port with a ready time and leave through busRead(). Both the ready time and
 * the read time come from the same clock, so a reply delay passes only as that clock moves.
 */
#include "simulation/CSimulatedDevice.h"

#include <memory>

#include "comm/protocols/application/CApplicationMsgFactory.h"
#include "tools/CLogger.h"

namespace norvane {
namespace simulation {

using protocols::application_protocol_type_t;
using protocols::IApplicationMsg;

CSimulatedDevice::CSimulatedDevice(int address, std::shared_ptr<tools::IMonotonicClock> clock)
    : address__(address), present__(true), clock__(clock), port__(faults__), received__(RECORDS_KEPT)
{
    // The handler holds this object's address, and the port holds a reference to its faults. A
    // copy would still point at the original, which is why copying is disabled in the header.
    port__.setMessageHandler([this](const std::vector<uint8_t>& bytes) { takeMessage__(bytes); });
}

CSimulatedDevice::~CSimulatedDevice() {}

int CSimulatedDevice::address() const
{
    return address__;
}

void CSimulatedDevice::setAddress(int address)
{
    address__ = address;
}

bool CSimulatedDevice::isPresent() const
{
    return present__;
}

void CSimulatedDevice::setPresent(bool present)
{
    present__ = present;
}

int CSimulatedDevice::busWrite(const uint8_t* data, int len, bool generalCall)
{
    // Asked once per transfer, before the port sees anything: a silenced write neither reaches the
    // port nor changes its state.
    if (faults__.silence.fire()) {
        return -1;
    }
    return port__.write(data, len, generalCall);
}

int CSimulatedDevice::busRead(uint8_t* buf, int len)
{
    if (faults__.silence.fire()) {
        return -1;
    }
    return port__.read(buf, len, clock__->microseconds());
}

void CSimulatedDevice::queueReply(IApplicationMsg& msg)
{
    long size = msg.size();
    // A negative size means there is nothing to serialize, so no reply is queued.
    if (size < 0) {
        return;
    }
    // One extra byte in front carries the protocol type: a 5-byte message makes 6 bytes, an empty
    // one just the protocol byte.
    std::vector<uint8_t> bytes(static_cast<size_t>(size) + 1, 0);
    bytes[0] = static_cast<uint8_t>(msg.getAppProtType());
    if (size > 0) {
        msg.serialize(reinterpret_cast<char*>(bytes.data() + 1), static_cast<int>(size));
    }
    // The delay is added when the reply is queued, so changing the fault later does not move
    // replies already waiting.
    port__.queueMessage(bytes, clock__->microseconds() + faults__.replyDelayMicroseconds);
}

void CSimulatedDevice::queueTransportMessage(const std::vector<uint8_t>& bytes)
{
    port__.queueMessage(bytes, clock__->microseconds() + faults__.replyDelayMicroseconds);
}

void CSimulatedDevice::queueRawPacket(const std::vector<uint8_t>& packet)
{
    port__.queueRawPacket(packet, clock__->microseconds() + faults__.replyDelayMicroseconds);
}

DeviceFaults& CSimulatedDevice::faults()
{
    return faults__;
}

CDevicePacketPort& CSimulatedDevice::port()
{
    return port__;
}

const std::vector<CSimulatedDevice::received_t>& CSimulatedDevice::received() const
{
    return received__.items();
}

std::vector<std::string> CSimulatedDevice::receivedTexts() const
{
    std::vector<std::string> texts;
    for (const received_t& message : received__.items()) {
        // Other protocols are skipped, so positions here need not match those in received().
        if (message.protocol == protocols::APP_PROT_TYPE_ASCII_SERVICE) {
            texts.emplace_back(message.bytes.begin(), message.bytes.end());
        }
    }
    return texts;
}

void CSimulatedDevice::clearReceived()
{
    received__.clear();
}

tools::IMonotonicClock& CSimulatedDevice::clock()
{
    return *clock__;
}

void CSimulatedDevice::takeMessage__(const std::vector<uint8_t>& bytes)
{
    // The message must hold at least its protocol byte, as everything after it is taken as the
    // body.
    application_protocol_type_t protocol = static_cast<application_protocol_type_t>(bytes[0]);
    // Recorded before parsing, so unreadable messages are kept as well.
    received__.add({protocol, std::vector<uint8_t>(bytes.begin() + 1, bytes.end())});
    // The parsed message is deleted when this method returns; a handler must copy what it wants to
    // keep.
    std::unique_ptr<IApplicationMsg> msg(protocols::CApplicationMsgFactory::getInstance(protocol));
    std::vector<char> body(bytes.begin() + 1, bytes.end());
    // An unknown protocol (null from the factory) and a body that fails to parse end in the same
    // handler.
    if (!msg || msg->deserialize(body.data(), static_cast<int>(body.size())) < 0) {
        onUnreadableMessage(bytes);
        return;
    }
    onApplicationMessage(*msg);
}

void CSimulatedDevice::onApplicationMessage(IApplicationMsg&) {}

void CSimulatedDevice::onUnreadableMessage(const std::vector<uint8_t>& bytes)
{
    LOGGER(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
           "simulated device %d: unreadable message of protocol %d, %zu bytes", address__, bytes[0], bytes.size());
}

} // namespace simulation
} // namespace norvane
