/*
 * Packs outgoing messages into frames between STX and ETX, and assembles incoming bytes into
 * frames that may span several reads. collect() drives reception: it gathers bytes in rxBuffer,
 * lets completeFrame__() judge and answer each frame at its ETX, and returns at most one message
 * per call from unpacked_. The first error noted in state decides the answer, after which state
 * returns to OK. Outgoing frames and answers share the queue packed_.
 */
#include "comm/protocols/tunnel/CRS232TunnelTransporter.h"

#include <cstring>
#include <vector>

#include "comm/protocols/application/asciiservice/CAsciiServiceMsg.h"
#include "comm/protocols/application/binaryservice/CBinaryServiceMsg.h"
#include "comm/protocols/raw/CRawMessage.h"
#include "comm/protocols/tunnel/CRS232TunnelMsgResponse.h"
#include "tools/CAsciiHandler.h"

namespace norvane {
namespace protocols {

namespace {
// The shortest frame text: address, status, protocol and one message byte.
const long MIN_FRAME_LENGTH = 7;
} // namespace

CRS232TunnelTransporter::CRS232TunnelTransporter()
    : stx(false), etx(false), bufCnt(0), rxBuffer(new char[RX_BUFFER_SIZE]()), state(OK), responseAddress__(255)
{
}

CRS232TunnelTransporter::~CRS232TunnelTransporter()
{
    delete[] rxBuffer;
}

int CRS232TunnelTransporter::deliver(IApplicationMsg* msg, interfaces::IInterface*, interfaces::IHardwareAddr* addr)
{
    if (msg == nullptr) {
        return -1;
    }
    CRS232TunnelMsg wrapper;
    interfaces::CI2cAddress* i2cAddr = dynamic_cast<interfaces::CI2cAddress*>(addr);
    if (i2cAddr != nullptr) {
        wrapper.i2c(i2cAddr);
    }
    wrapper.setData(msg);
    // pack() would take the address from the wrapper, which is never given one, so addr is passed
    // on directly.
    int result = packFrame__(&wrapper, addr, 1);
    // The caller keeps the message.
    wrapper.releaseData();
    return result;
}

int CRS232TunnelTransporter::pack(ITransportMsg* msg, int prio)
{
    if (msg == nullptr) {
        return -1;
    }
    // A response frame is gone before it is sent, and its address with it.
    bool response = dynamic_cast<CRS232TunnelMsgResponse*>(msg) != nullptr;
    return packFrame__(msg, response ? &responseAddress__ : msg->address(), prio);
}

int CRS232TunnelTransporter::packFrame__(ITransportMsg* msg, interfaces::IHardwareAddr* addr, int prio)
{
    int length = msg->size();
    if (length < 0) {
        return -1;
    }
    // Two bytes more than the text, for STX and ETX: a response of six digits becomes a frame of
    // eight bytes.
    std::vector<char> frame(static_cast<size_t>(length) + 2, 0);
    frame.front() = STX;
    msg->serialize(frame.data() + 1, length);
    frame.back() = ETX;
    CRawMessage* raw = new CRawMessage();
    raw->deserialize(frame.data(), static_cast<int>(frame.size()));
    raw->address(addr);
    if (prio == 1) {
        packed_.push_front(raw);
    } else {
        packed_.push_back(raw);
    }
    return 0;
}

// Keeps the first error: later ones are ignored until state is OK again.
void CRS232TunnelTransporter::setStat(rs232_tunnel_state s)
{
    if (state == OK) {
        state = s;
    }
}

void CRS232TunnelTransporter::resetFrame__()
{
    std::memset(rxBuffer, 0, RX_BUFFER_SIZE);
    bufCnt = 0;
    stx = false;
    etx = false;
}

void CRS232TunnelTransporter::answer__(rs232_tunnel_state status)
{
    CRS232TunnelMsgResponse response(status);
    // Priority 1 places the answer at the front of packed_, ahead of frames already waiting.
    pack(&response, 1);
}

// Each frame is judged and answered on its own, and its bytes are dropped
// at its ETX, so that a second frame in the same read is neither refused
// nor does it cost the first one its message.
void CRS232TunnelTransporter::completeFrame__()
{
    etx = true;
    if (bufCnt < MIN_FRAME_LENGTH) {
        setStat(BUS_ERROR);
    }
    // An error noted while the bytes came in also ends up here, and the frame is then answered
    // without being parsed.
    if (state == OK) {
        CRS232TunnelMsg* msg = new CRS232TunnelMsg();
        msg->deserialize(rxBuffer, static_cast<int>(bufCnt));
        if (msg->isValid()) {
            answer__(OK);
            // A frame with a valid address but no message is still answered with OK, then dropped
            // below.
            if (msg->getData() != nullptr) {
                unpacked_.push_back(msg);
                msg = nullptr;
            }
        } else {
            setStat(PARAM_ERROR);
        }
        if (msg != nullptr) {
            // The wrapper's destructor does not release the message, so it is taken out and
            // deleted separately.
            delete msg->releaseData();
            delete msg;
        }
    }
    if (state != OK) {
        answer__(state);
        state = OK;
    }
    resetFrame__();
}

IApplicationMsg* CRS232TunnelTransporter::collect(interfaces::IInterface* interface, interfaces::IHardwareAddr*)
{
    // A frame still open from the last read has stx set and keeps its bytes; otherwise leftovers
    // are cleared.
    if (!stx && !etx) {
        resetFrame__();
    }
    std::vector<char> read(RX_BUFFER_SIZE, 0);
    // Without an interface the count is -1, so the loop is skipped and just a waiting message can
    // be returned.
    int count = interface != nullptr ? interface->receive(read.data(), static_cast<int>(read.size())) : -1;
    for (int i = 0; i < count; ++i) {
        char byte = read[static_cast<size_t>(i)];
        if (byte == STX) {
            // An STX after stored bytes means that the previous frame never got its ETX.
            if (bufCnt > 0) {
                setStat(BUS_ERROR);
            }
            stx = true;
        } else if (byte == ETX) {
            completeFrame__();
            if (buffersize() > 0) {
                sendNext(interface);
            }
        } else if (bufCnt >= RX_BUFFER_SIZE) {
            setStat(BUFFER_OVERFLOW);
        } else {
            // The position advances only for an accepted character, so the next byte overwrites a
            // refused one.
            rxBuffer[bufCnt] = byte;
            if (tools::CAsciiHandler::isValidHexChar(byte)) {
                ++bufCnt;
            } else {
                setStat(PARAM_ERROR);
            }
        }
    }
    // Reached when an error has arisen in a frame whose ETX has not come yet. It is answered at
    // once, and clearing both flags makes the next call drop the partial bytes.
    if (state != OK) {
        answer__(state);
        sendNext(interface);
        state = OK;
        stx = false;
        etx = false;
    }
    if (unpacked_.empty()) {
        return nullptr;
    }
    CRS232TunnelMsg* msg = static_cast<CRS232TunnelMsg*>(unpacked_.front());
    unpacked_.pop_front();
    IApplicationMsg* result = unpack(msg);
    delete msg;
    return result;
}

// Takes the message out of the wrapper so that it survives the wrapper's deletion in collect(); it
// then belongs to the caller. Both casts yield null for null data or another message type, which
// is returned without an address being set.
IApplicationMsg* CRS232TunnelTransporter::unpack(CRS232TunnelMsg* msg)
{
    IApplicationMsg* data = msg->releaseData();
    CAsciiServiceMsg* ascii = dynamic_cast<CAsciiServiceMsg*>(data);
    if (ascii != nullptr) {
        ascii->setI2cAddress(msg->i2c());
    }
    CBinaryServiceMsg* binary = dynamic_cast<CBinaryServiceMsg*>(data);
    if (binary != nullptr) {
        binary->setI2cAddress(msg->i2c());
    }
    return data;
}

} // namespace protocols
} // namespace norvane
