/*
 * Carries application messages over a polled bus as packets. Outgoing, deliver() only cuts a
 * message into packets and queues them in packed_; sendNext() then writes the front packet and
 * removes it once it is acknowledged or needs no acknowledgement. Incoming, collect() runs the
 * whole chain: it polls for headers, fetches the packets they announce into received_,
 * acknowledging them on the way, reassembles the message and hands over the front of unpacked_. A
 * failed fetch clears received_, so the next one does not start with leftover segments.
 */
#include "comm/protocols/transport/RuvoTrans/CRuvoTrans.h"

#include <algorithm>
#include <vector>

#include "comm/protocols/CInterfaceController.h"
#include "comm/protocols/transport/RuvoTrans/CAcknowledge.h"
#include "comm/protocols/transport/RuvoTrans/CSegment.h"
#include "comm/protocols/transport/RuvoTrans/CSegmentAcknowledge.h"
#include "comm/protocols/transport/RuvoTrans/CStopSegment.h"
#include "comm/protocols/transport/RuvoTrans/PacketSplitter.h"
#include "system/interfaces/i2c/CI2cAddress.h"
#include "tools/CLogger.h"

namespace norvane {
namespace protocols {

using interfaces::IHardwareAddr;
using interfaces::IInterface;
using tools::CLogger;
using tools::LOG_LEVEL_BASIC;
using tools::LOG_LEVEL_DEBUG;
using tools::LOG_LEVEL_EXTENDEDPLUS;
using tools::LOG_LEVEL_OFF;

namespace {

const int MAX_TASK_ID = 255;

// A null address yields false: dynamic_cast turns null into null, and i2c is tested before addr is
// used.
bool isGeneralCall(IHardwareAddr* addr)
{
    interfaces::CI2cAddress* i2c = dynamic_cast<interfaces::CI2cAddress*>(addr);
    return i2c != nullptr && addr->type() == interfaces::INTERFACE_TYPE_I2C && i2c->i2c() == 0;
}

// Both parts are needed, because acknowledgements echo the type control of the packet they
// confirm.
bool isSegment(const CPackage* p, seg_type_t segType)
{
    return p->packetType() == CONTROLFLAG_TYPE_V1_0_SEGMENT && p->typeCtrl() == segType;
}

// With fewer bytes than an id needs, length 0 is passed and the result is 0xFFFFFFFF, which the
// range check in unpackSegmented__() rejects.
uint32_t segmentIdOf(const CPackage* p)
{
    return CSegment::extractSegmentId(
        p->data(),
        p->data() != nullptr && p->dataLength() >= PROTOCOL_V1_0_SEGMENT_ID_SIZE ? PROTOCOL_V1_0_SEGMENT_ID_SIZE : 0);
}

} // namespace

CRuvoTrans::CRuvoTrans() : taskId__(0) {}

CRuvoTrans::~CRuvoTrans() {}

// Ids run from 1 to 255 and then start at 1 again; 0 is not handed out.
uint8_t CRuvoTrans::newTaskId__()
{
    taskId__ = taskId__ >= MAX_TASK_ID ? 1 : taskId__ + 1;
    return static_cast<uint8_t>(taskId__);
}

// Only queues the packets; the interface is not used and nothing is sent until sendNext(). A task
// id is used up even when packing fails.
int CRuvoTrans::deliver(IApplicationMsg* msg, IInterface*, IHardwareAddr* address)
{
    uint8_t id = newTaskId__();
    CRuvoTransMsg* transportMsg = new CRuvoTransMsg(id, msg != nullptr ? msg->getAppProtType() : APP_PROT_TYPE_UNKNOWN);
    int result = 0;
    try {
        transportMsg->setData(msg);
        transportMsg->address(address);
        result = pack__(transportMsg, 0);
    } catch (const char* text) {
        LOGGER(text, LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        result = -1;
    }
    if (result < 0) {
        LOGGER("deliver not successful", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    }
    // The caller keeps the message and the address.
    delete transportMsg;
    return result;
}

// Flattens the message into one byte block and appends the packets cut from it behind those
// already queued. An empty message gives -1 and queues nothing.
int CRuvoTrans::pack__(CRuvoTransMsg* msg, int)
{
    int length = msg->size();
    if (length <= 0) {
        return -1;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(length), 0);
    msg->serialize(reinterpret_cast<char*>(bytes.data()), length);
    for (CPackage* packet : PacketSplitter::split(bytes.data(), length, msg->taskId(), msg->address())) {
        packed_.push_back(packet);
    }
    return 0;
}

int CRuvoTrans::sendNext(IInterface* interface)
{
    LOGGER("CRuvoTrans::sendNext()..", LOG_LEVEL_DEBUG, __FILE__, __LINE__, __FUNCTION__);
    if (packed_.empty()) {
        return -1;
    }
    IRawMsg* head = packed_.front();
    if (CInterfaceController::send(head, interface) < 0) {
        return -1;
    }
    IHardwareAddr* addr = head->address();
    if (isGeneralCall(addr)) {
        // Nobody acknowledges a general call.
        dropNext();
        return 0;
    }
    for (int poll = 0; poll < ACK_POLLS; ++poll) {
        CPackage* answer = poll__(addr, interface);
        if (answer == nullptr) {
            LOGGER("Nothing received --> Busfehler?", LOG_LEVEL_OFF, __FILE__, __LINE__, __FUNCTION__);
            continue;
        }
        // An acknowledgement that reports a communication error, or another kind of packet, just
        // uses up one poll.
        bool acknowledged = answer->packetType() == CONTROLFLAG_TYPE_V1_0_ACKNOWLEDGE &&
                            answer->errorState() != CONTROLFLAG_ERROR_V1_0_COMMUNICATION;
        delete answer;
        if (acknowledged) {
            dropNext();
            return 0;
        }
    }
    // Unacknowledged counts as a failed write, so the endpoint gives the
    // message up after its failure limit instead of resending it forever.
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "no acknowledgement after %d polls", ACK_POLLS);
    return -1;
}

// Removes the rest of the message at the front, not just one packet. With start, data and stop of
// task 7 followed by a standard packet of task 8, the first three go and task 8 remains. If the
// start has already been sent, the head is a data segment and the rest still goes.
int CRuvoTrans::dropNextMessage()
{
    if (packed_.empty()) {
        return -1;
    }
    CPackage* head = dynamic_cast<CPackage*>(packed_.front());
    bool opensMore = head != nullptr && (isSegment(head, SEG_TYPE_START) || isSegment(head, SEG_TYPE_STANDARD));
    uint8_t taskId = head != nullptr ? head->taskId() : 0;
    dropNext();
    while (opensMore && !packed_.empty()) {
        CPackage* next = dynamic_cast<CPackage*>(packed_.front());
        if (next == nullptr || next->taskId() != taskId || next->packetType() != CONTROLFLAG_TYPE_V1_0_SEGMENT ||
            isSegment(next, SEG_TYPE_START)) {
            break;
        }
        bool stop = isSegment(next, SEG_TYPE_STOP);
        dropNext();
        if (stop) {
            break;
        }
    }
    return 0;
}

CPackage* CRuvoTrans::poll__(IHardwareAddr* address, IInterface* interface)
{
    return receive__(0, address, interface);
}

// Reads one block and returns the parsed packet, which the caller must delete. Null stands for
// nothing received as well as for a failed check; a packet that fails is not acknowledged.
CPackage* CRuvoTrans::receive__(int datalength, IHardwareAddr* address, IInterface* interface)
{
    int length = datalength < 1 ? PROTOCOL_V1_0_HEADER_SIZE
                                : PROTOCOL_V1_0_HEADER_SIZE + datalength + PROTOCOL_V1_0_DATA_CRC_SIZE;
    IRawMsg* raw = CInterfaceController::receive(length, address, interface);
    if (raw == nullptr) {
        return nullptr;
    }
    CPackage* packet = new CPackage(raw);
    delete raw;
    if (!packet->isValid()) {
        delete packet;
        return nullptr;
    }
    // A polled header has no stored data, so its size() equals the header size and it is not
    // acknowledged. Acknowledgements are not answered either, or each side could keep confirming
    // the other's.
    if (packet->size() > PROTOCOL_V1_0_HEADER_SIZE && packet->packetType() != CONTROLFLAG_TYPE_V1_0_ACKNOWLEDGE) {
        acknowledge__(packet, address, interface);
    }
    return packet;
}

// Standard packets and start and stop segments get a plain acknowledgement, other segments one
// that also takes their segment id. A failed send is only logged; the packet still counts as
// received.
void CRuvoTrans::acknowledge__(CPackage* packet, IHardwareAddr* address, IInterface* interface)
{
    CPackage* ack = nullptr;
    if (packet->packetType() == CONTROLFLAG_TYPE_V1_0_STANDARD || isSegment(packet, SEG_TYPE_START) ||
        isSegment(packet, SEG_TYPE_STOP)) {
        ack = new CAcknowledge(packet->taskId(), packet->typeCtrl(), CONTROLFLAG_ERROR_V1_0_NONE, address);
    } else if (packet->packetType() == CONTROLFLAG_TYPE_V1_0_SEGMENT) {
        ack = new CSegmentAcknowledge(packet->taskId(), packet->typeCtrl(), CONTROLFLAG_ERROR_V1_0_NONE, address,
                                      segmentIdOf(packet));
    }
    if (ack == nullptr || CInterfaceController::send(ack, interface) < 0) {
        LOGGER("Could not send ACK...", LOG_LEVEL_EXTENDEDPLUS, __FILE__, __LINE__, __FUNCTION__);
    }
    delete ack;
}

// Each round polls a header and then reads the packet at its full length. The result is 0 with a
// message's packets in received_, or 0 when the device has nothing queued. Segments must come as
// start, data, stop under one task id, while the order of the data segments is left to
// unpackSegmented__().
int CRuvoTrans::receive__(IHardwareAddr* address, IInterface* interface)
{
    uint32_t announced = 0;
    uint32_t dataSegments = 0;
    int expectedTaskId = -1;
    bool segmented = false;
    int skipped = 0;
    int result = -1;
    for (;;) {
        CPackage* header = poll__(address, interface);
        if (header == nullptr) {
            break;
        }
        // An empty device queue ends the fetch only between messages; inside a segmented one,
        // reading goes on until the stop segment.
        if (header->queueLength() == 0 && !segmented) {
            delete header;
            result = 0;
            break;
        }
        CPackage* packet = receive__(header->dataLength(), address, interface);
        delete header;
        if (packet == nullptr) {
            break;
        }
        // A standard packet is a whole message, so segments gathered before it are dropped and
        // received_ ends up with just this one.
        if (packet->packetType() == CONTROLFLAG_TYPE_V1_0_STANDARD) {
            clearReceived_();
            received_.push_back(packet);
            result = 0;
            break;
        }
        bool segment = packet->packetType() == CONTROLFLAG_TYPE_V1_0_SEGMENT && packet->typeCtrl() <= SEG_TYPE_STOP;
        if (!segment) {
            delete packet;
            if (++skipped > MAX_SKIPPED_PACKETS) {
                CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                              "device keeps sending packets without a message: %d skipped", skipped);
                break;
            }
            continue;
        }
        if (isSegment(packet, SEG_TYPE_START)) {
            // In a start segment the id field holds the number of data segments: 00 00 00 03
            // announces 3. Any other data length counts as 0 and is refused below.
            uint32_t count = packet->dataLength() == PROTOCOL_V1_0_SEGMENT_ID_SIZE ? segmentIdOf(packet) : 0;
            if (announced != 0) {
                CLogger::getInstance()->error("Kein Startsegment erwartet!", LOG_LEVEL_BASIC, __FILE__, __LINE__,
                                              __FUNCTION__);
                delete packet;
                break;
            }
            if (count == 0 || count > MAX_RECEIVED_SEGMENTS) {
                CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                              "start segment announces %u segments", count);
                delete packet;
                break;
            }
            received_.push_back(packet);
            announced = count;
            expectedTaskId = packet->taskId();
            segmented = true;
            continue;
        }
        if (announced == 0) {
            CLogger::getInstance()->error("Startsegment erst erwartet", LOG_LEVEL_BASIC, __FILE__, __LINE__,
                                          __FUNCTION__);
            delete packet;
            break;
        }
        if (packet->taskId() != expectedTaskId) {
            CLogger::getInstance()->error("CRuvoTrans::_receive(): TaskId entspricht nicht der erwarteten!",
                                          LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            delete packet;
            break;
        }
        if (isSegment(packet, SEG_TYPE_STOP)) {
            received_.push_back(packet);
            segmented = false;
            result = 0;
            break;
        }
        // Repeated segments count as well: with 3 announced, the fourth data segment ends the
        // fetch, whatever its id.
        if (++dataSegments > announced) {
            CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                          "more data segments than the %u announced", announced);
            delete packet;
            break;
        }
        received_.push_back(packet);
    }
    if (result < 0) {
        clearReceived_();
    }
    return result;
}

// The packet count tells the forms apart: a standard message leaves one packet, a segmented one at
// least a start and a stop. Returns 0 for nothing received, 1 when something was processed and -1
// for a bad segmented message.
int CRuvoTrans::unpack__()
{
    if (received_.empty()) {
        return 0;
    }
    if (received_.size() == 1) {
        return unpackStandard__();
    }
    return unpackSegmented__();
}

// The first byte selects the application protocol and the rest is the body, so len must be at
// least 1; both callers check this. A body that cannot be parsed is logged and dropped without
// telling the caller.
void CRuvoTrans::queueUnpacked__(uint8_t taskId, const uint8_t* bytes, int len)
{
    CRuvoTransMsg* msg = new CRuvoTransMsg(taskId, static_cast<application_protocol_type_t>(bytes[0]));
    // The message parsers may write into their buffer.
    std::vector<char> body(bytes + 1, bytes + len);
    if (msg->deserialize(body.data(), len - 1) < 0) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "No valid ApplicationMessage, appProt %d", bytes[0]);
        delete msg;
        return;
    }
    unpacked_.push_back(msg);
}

int CRuvoTrans::unpackStandard__()
{
    CPackage* packet = dynamic_cast<CPackage*>(received_.front());
    received_.pop_front();
    if (packet == nullptr || packet->packetType() != CONTROLFLAG_TYPE_V1_0_STANDARD || packet->data() == nullptr ||
        packet->dataLength() == 0) {
        LOGGER("received packet holds no message", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    } else {
        queueUnpacked__(packet->taskId(), packet->data(), packet->dataLength());
    }
    delete packet;
    return 1;
}

// Puts each data segment at a place given by its id, so arrival order does not matter. The message
// is accepted only if every id arrived, the stop segment was seen and the CRC it carries matches;
// otherwise the result is -1 and received_ is emptied.
int CRuvoTrans::unpackSegmented__()
{
    CPackage* start = dynamic_cast<CPackage*>(received_.front());
    received_.pop_front();
    if (start == nullptr || !isSegment(start, SEG_TYPE_START) || start->dataLength() != PROTOCOL_V1_0_SEGMENT_ID_SIZE) {
        LOGGER("segmented message without its start segment discarded", LOG_LEVEL_BASIC, __FILE__, __LINE__,
               __FUNCTION__);
        delete start;
        clearReceived_();
        return -1;
    }
    uint32_t segments = segmentIdOf(start);
    uint8_t expectedTaskId = start->taskId();
    delete start;
    // receive__() limits the count to 1 to 1024, so at 251 bytes each this takes at most 257024
    // bytes.
    std::vector<uint8_t> buffer(static_cast<size_t>(segments) * PROTOCOL_V1_0_MAX_DATA_LENGTH_SEGMENT, 0);
    std::vector<bool> arrived(segments, false);
    // Stays -1 until the last segment arrives, since only that one tells how long the message is.
    long length = -1;
    bool stopped = false;
    uint16_t stopCrc = 0;
    while (!received_.empty()) {
        CPackage* packet = dynamic_cast<CPackage*>(received_.front());
        received_.pop_front();
        if (packet != nullptr && isSegment(packet, SEG_TYPE_STOP)) {
            // A stop segment whose data is not exactly two bytes does not count as a stop, and the
            // message is discarded.
            stopped = packet->dataLength() == 2;
            stopCrc = CStopSegment::crc(*packet);
            delete packet;
            break;
        }
        if (packet == nullptr || !isSegment(packet, SEG_TYPE_STANDARD)) {
            delete packet;
            continue;
        }
        if (packet->taskId() != expectedTaskId) {
            LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Wrong Task Id :%d instead of %d",
                   packet->taskId(), expectedTaskId);
            LOGGER(static_cast<int>(received_.size()), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            delete packet;
            continue;
        }
        uint32_t id = segmentIdOf(packet);
        if (packet->dataLength() < PROTOCOL_V1_0_SEGMENT_ID_SIZE || id >= segments) {
            LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "data segment %u outside the %u announced", id,
                   segments);
            delete packet;
            continue;
        }
        int count = packet->dataLength() - PROTOCOL_V1_0_SEGMENT_ID_SIZE;
        std::copy(packet->data() + PROTOCOL_V1_0_SEGMENT_ID_SIZE, packet->data() + packet->dataLength(),
                  buffer.begin() + static_cast<long>(id) * PROTOCOL_V1_0_MAX_DATA_LENGTH_SEGMENT);
        arrived[id] = true;
        if (id == segments - 1) {
            // With 3 segments, id 2 holding 10 message bytes gives 2 * 251 + 10 = 512.
            length = static_cast<long>(segments - 1) * PROTOCOL_V1_0_MAX_DATA_LENGTH_SEGMENT + count;
        }
        delete packet;
    }
    clearReceived_();
    bool complete = stopped && length >= 1;
    for (bool got : arrived) {
        complete = complete && got;
    }
    if (!complete) {
        LOGGER("incomplete segmented message discarded", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return -1;
    }
    // The CRC runs over the reassembled bytes including the leading protocol byte, not over
    // segment ids or unused buffer space.
    uint16_t crc = common::crc::CCrc16Calculator().calculate(buffer.data(), static_cast<uint32_t>(length));
    if (crc != stopCrc) {
        LOGGER("Data-CRC not valid", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return -1;
    }
    queueUnpacked__(expectedTaskId, buffer.data(), static_cast<int>(length));
    return 1;
}

// Null covers a failed fetch, a damaged message and a device with nothing to say alike.
IApplicationMsg* CRuvoTrans::collect(IInterface* interface, IHardwareAddr* addr)
{
    if (receive__(addr, interface) < 0) {
        return nullptr;
    }
    if (unpack__() < 0) {
        return nullptr;
    }
    if (unpacked_.empty()) {
        return nullptr;
    }
    ITransportMsg* msg = unpacked_.front();
    unpacked_.pop_front();
    IApplicationMsg* data = msg->getData();
    delete msg;
    return data;
}

// Tries one packet per call. A failed send is not reported, but its packet stays queued for the
// next call.
int CRuvoTrans::task(IInterface* interface)
{
    if (buffersize() > 0) {
        sendNext(interface);
    }
    return 0;
}

} // namespace protocols
} // namespace norvane
