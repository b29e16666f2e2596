/*
 * Plays the device end of a packet bus in memory: write takes the controller's packets and read
 * answers its polls. write checks length and checksums, arms an acknowledgement and passes the
 * message to the handler, at once or when its segments are complete. The other way, queueMessage
 * cuts a message into packets that wait in outgoing__, and the front one is repeated until the
 * controller acknowledges it. A six-byte read returns a pending acknowledgement before queued
 * packets. DeviceFaults can disturb several of these steps.
 */
#include "simulation/CDevicePacketPort.h"

#include <algorithm>

namespace norvane {
namespace simulation {

namespace {

// Version, control, queue length, data length, task id and the checksum over those five bytes.
const int HEADER_SIZE = 6;
const int CRC_SIZE = 2;
const int SEGMENT_ID_SIZE = 4;
const int MAX_STANDARD = 255;
// 251 data bytes and the four-byte segment id make 255, the most the one-byte length field can
// state.
const int MAX_SEGMENT = 251;
const uint8_t VERSION = 1;
const uint8_t TYPE_STANDARD = 0;
const uint8_t TYPE_SEGMENT = 1;
const uint8_t TYPE_ACKNOWLEDGE = 2;
const uint8_t SEG_DATA = 0;
const uint8_t SEG_START = 1;
const uint8_t SEG_STOP = 2;
const uint16_t RIGHT_CRC_OF_FAULTY_FIRMWARE = 0x1A67;
const uint16_t CRC_OF_FAULTY_FIRMWARE = 0xDC7C;
const uint8_t PAD_BYTE = 0xFF;

// The type takes bits 0 to 2, its control bits 3 to 5: a segment stop (1 and 2) gives 0x11.
uint8_t control(uint8_t type, uint8_t typeControl)
{
    return static_cast<uint8_t>((type & 0x07) | ((typeControl & 0x07) << 3));
}

// High byte first: 300 goes out as 00 00 01 2C.
void putId(std::vector<uint8_t>& out, uint32_t id)
{
    out.push_back(static_cast<uint8_t>(id >> 24));
    out.push_back(static_cast<uint8_t>(id >> 16));
    out.push_back(static_cast<uint8_t>(id >> 8));
    out.push_back(static_cast<uint8_t>(id));
}

// Reads four bytes unchecked, so callers test the length first.
uint32_t getId(const uint8_t* data)
{
    return (static_cast<uint32_t>(data[0]) << 24) | (static_cast<uint32_t>(data[1]) << 16) |
           (static_cast<uint32_t>(data[2]) << 8) | data[3];
}

} // namespace

// No task id equals -1, so nothing counts as a repeat before the first delivery.
CDevicePacketPort::CDevicePacketPort(DeviceFaults& faults) : faults__(faults), lastDeliveredTaskId__(-1), taskId__(0) {}

void CDevicePacketPort::setMessageHandler(message_handler_t handler)
{
    handler__ = handler;
}

int CDevicePacketPort::write(const uint8_t* data, int len, bool generalCall)
{
    if (data == nullptr || len <= 0) {
        return -1;
    }
    std::vector<uint8_t> packet(data, data + len);
    // The fault alters the copy, never the caller's buffer.
    if (faults__.corruptIncoming.fire()) {
        packet[static_cast<size_t>(len) / 2] ^= 0x5A;
    }
    // A device takes every byte on the bus; what it cannot check it ignores.
    if (len < HEADER_SIZE || crc8__.calculate(packet.data(), HEADER_SIZE - 1) != packet[5]) {
        // A rejected packet still returns len; the controller notices by the missing
        // acknowledgement.
        ++statistics__.packetsRejected;
        return len;
    }
    int n = packet[3];
    // Without data there is no data checksum: n = 0 needs 6 bytes, n = 10 needs 18. The check also
    // keeps the checksum read below within the packet.
    if (len != (n == 0 ? HEADER_SIZE : HEADER_SIZE + n + CRC_SIZE)) {
        ++statistics__.packetsRejected;
        return len;
    }
    if (n > 0) {
        uint16_t crc = static_cast<uint16_t>((packet[HEADER_SIZE + n] << 8) | packet[HEADER_SIZE + n + 1]);
        if (crc16__.calculate(packet.data() + HEADER_SIZE, static_cast<uint32_t>(n)) != crc) {
            ++statistics__.packetsRejected;
            return len;
        }
    }
    ++statistics__.packetsAccepted;
    takePacket__(packet[1], packet[4], packet.data() + HEADER_SIZE, n, generalCall);
    return len;
}

void CDevicePacketPort::takePacket__(uint8_t controlByte, uint8_t taskId, const uint8_t* data, int n, bool generalCall)
{
    uint8_t type = controlByte & 0x07;
    uint8_t typeControl = (controlByte >> 3) & 0x07;
    if (type == TYPE_ACKNOWLEDGE) {
        ++statistics__.acknowledgementsReceived;
        // Segments of one message share a task id, so an acknowledgement removes just the front
        // packet. Late ones with another id change nothing, and raw packets are left to read.
        if (!outgoing__.empty() && outgoing__.front().raw.empty() && outgoing__.front().taskId == taskId) {
            outgoing__.pop_front();
        }
        return;
    }
    if ((type != TYPE_STANDARD && type != TYPE_SEGMENT) || n == 0) {
        return;
    }
    if (!generalCall) {
        bool dataSegment = type == TYPE_SEGMENT && typeControl == SEG_DATA && n >= SEGMENT_ID_SIZE;
        // Armed before the checks for repeats, so a packet sent again is acknowledged again and
        // the controller can move on. General calls get no answer.
        armAcknowledge__(type == TYPE_STANDARD ? 0 : typeControl, taskId, dataSegment, dataSegment ? getId(data) : 0);
    }
    if (type == TYPE_SEGMENT) {
        takeSegment__(typeControl, taskId, data, n);
        return;
    }
    std::vector<uint8_t> message(data, data + n);
    // Id and content must both match; the same id with other content is a new message.
    if (static_cast<int>(taskId) == lastDeliveredTaskId__ && message == lastDelivered__) {
        // The controller sent it again because it missed the acknowledgement.
        ++statistics__.duplicates;
        return;
    }
    deliver__(taskId, message);
}

void CDevicePacketPort::takeSegment__(uint8_t typeControl, uint8_t taskId, const uint8_t* data, int n)
{
    if (typeControl == SEG_START) {
        uint32_t segments = n == SEGMENT_ID_SIZE ? getId(data) : 0;
        // Cleared before the count is checked, so even a bad start drops a message in progress.
        reassembly__ = reassembly_t();
        // The count comes from the packet and sizes the buffer, hence the upper limit.
        if (segments == 0 || segments > MAX_SEGMENTS) {
            ++statistics__.messagesDiscarded;
            return;
        }
        reassembly__.active = true;
        reassembly__.taskId = taskId;
        reassembly__.segments = segments;
        reassembly__.buffer.assign(static_cast<size_t>(segments) * MAX_SEGMENT, 0);
        reassembly__.arrived.assign(segments, false);
        return;
    }
    if (typeControl == SEG_DATA) {
        if (!reassembly__.active || reassembly__.taskId != taskId || n < SEGMENT_ID_SIZE) {
            return;
        }
        uint32_t id = getId(data);
        if (id >= reassembly__.segments) {
            return;
        }
        // The id gives the place, so segments may come in any order or twice: id 2 is copied to
        // offset 502.
        std::copy(data + SEGMENT_ID_SIZE, data + n, reassembly__.buffer.begin() + static_cast<long>(id) * MAX_SEGMENT);
        reassembly__.arrived[id] = true;
        // The last segment fixes the total: id 2 with 100 data bytes gives 2 * 251 + 100 = 602.
        if (id == reassembly__.segments - 1) {
            reassembly__.length = static_cast<long>(id) * MAX_SEGMENT + (n - SEGMENT_ID_SIZE);
        }
        return;
    }
    if (typeControl != SEG_STOP) {
        return;
    }
    if (!reassembly__.active || reassembly__.taskId != taskId) {
        // Delivery clears the reassembly, so a repeated stop finds none active; the task id tells
        // it from a stray one.
        if (static_cast<int>(taskId) == lastDeliveredTaskId__) {
            ++statistics__.duplicates;
        } else {
            ++statistics__.messagesDiscarded;
        }
        return;
    }
    // A length of 0, from a sole segment without data, fails here. The checksum below runs only on
    // a complete message.
    bool complete = n == CRC_SIZE && reassembly__.length >= 1 &&
                    std::all_of(reassembly__.arrived.begin(), reassembly__.arrived.end(), [](bool got) { return got; });
    uint16_t crc = n >= CRC_SIZE ? static_cast<uint16_t>((data[0] << 8) | data[1]) : 0;
    if (complete && crc16__.calculate(reassembly__.buffer.data(), static_cast<uint32_t>(reassembly__.length)) == crc) {
        std::vector<uint8_t> message(reassembly__.buffer.begin(), reassembly__.buffer.begin() + reassembly__.length);
        // The message is copied out first and the state cleared before the handler runs.
        reassembly__ = reassembly_t();
        deliver__(taskId, message);
        return;
    }
    reassembly__ = reassembly_t();
    ++statistics__.messagesDiscarded;
}

void CDevicePacketPort::deliver__(uint8_t taskId, const std::vector<uint8_t>& message)
{
    lastDeliveredTaskId__ = taskId;
    lastDelivered__ = message;
    ++statistics__.messagesDelivered;
    // Runs inside write, so an answer the handler queues is already waiting when write returns.
    if (handler__) {
        handler__(message);
    }
}

// There is room for one acknowledgement; a newer packet replaces one not yet read.
void CDevicePacketPort::armAcknowledge__(uint8_t typeControl, uint8_t taskId, bool segment, uint32_t segmentId)
{
    if (faults__.noAcknowledge.fire()) {
        return;
    }
    acknowledge__.pending = true;
    acknowledge__.typeControl = typeControl;
    acknowledge__.taskId = taskId;
    acknowledge__.segment = segment;
    acknowledge__.segmentId = segmentId;
}

int CDevicePacketPort::readyCount__(uint64_t now) const
{
    int count = 0;
    for (const outgoing_t& packet : outgoing__) {
        // Stops at the first packet not yet due, which keeps the order: due times 10, 50, 20 at
        // time 30 count as 1. The cap fits the one-byte queue length.
        if (packet.readyAt > now || count == MAX_STANDARD) {
            break;
        }
        ++count;
    }
    return count;
}

std::vector<uint8_t> CDevicePacketPort::header__(uint8_t controlByte, uint8_t queueLength, uint8_t dataLength,
                                                 uint8_t taskId)
{
    std::vector<uint8_t> header = {VERSION, controlByte, queueLength, dataLength, taskId, 0};
    header[5] = crc8__.calculate(header.data(), HEADER_SIZE - 1);
    if (faults__.badHeaderCrc.fire()) {
        header[5] ^= 0xFF;
    }
    return header;
}

std::vector<uint8_t> CDevicePacketPort::packetBytes__(const outgoing_t& packet, uint8_t queueLength)
{
    // Fits a byte because queueMessage puts at most 255 bytes into a packet.
    uint8_t n = static_cast<uint8_t>(packet.data.size());
    std::vector<uint8_t> bytes = header__(packet.control, queueLength, n, packet.taskId);
    if (n == 0) {
        return bytes;
    }
    bytes.insert(bytes.end(), packet.data.begin(), packet.data.end());
    uint16_t crc = crc16__.calculate(packet.data.data(), n);
    // Mimics firmware that gets this one checksum wrong; other values pass unchanged.
    if (faults__.faultyBrickCrc && crc == RIGHT_CRC_OF_FAULTY_FIRMWARE) {
        crc = CRC_OF_FAULTY_FIRMWARE;
    }
    if (faults__.badDataCrc.fire()) {
        crc ^= 0xFFFF;
    }
    bytes.push_back(static_cast<uint8_t>(crc >> 8));
    bytes.push_back(static_cast<uint8_t>(crc & 0xFF));
    return bytes;
}

// Exactly six bytes ask for a header, other lengths for the whole packet. Reading does not remove
// an ordinary packet; its acknowledgement does.
int CDevicePacketPort::read(uint8_t* buf, int len, uint64_t now)
{
    if (buf == nullptr || len <= 0) {
        return -1;
    }
    int ready = readyCount__(now);
    std::vector<uint8_t> answer;
    if (len == HEADER_SIZE && acknowledge__.pending) {
        acknowledge__.pending = false;
        ++statistics__.acknowledgementsSent;
        answer = header__(control(TYPE_ACKNOWLEDGE, acknowledge__.typeControl), static_cast<uint8_t>(ready),
                          acknowledge__.segment ? SEGMENT_ID_SIZE : 0, acknowledge__.taskId);
    } else if (len == HEADER_SIZE && faults__.babbling.fire()) {
        answer = header__(control(TYPE_ACKNOWLEDGE, 0), 1, 0, 0);
    } else if (ready > 0) {
        outgoing_t& head = outgoing__.front();
        if (!head.raw.empty()) {
            answer = head.raw;
            // No acknowledgement removes a raw packet, so reading must: the first six-byte read
            // marks it, the next read drops it.
            if (len == HEADER_SIZE && !head.polled) {
                head.polled = true;
            } else {
                outgoing__.pop_front();
            }
        } else if (len == HEADER_SIZE) {
            uint8_t n = static_cast<uint8_t>(head.data.size());
            if (faults__.wrongLength.fire()) {
                n = static_cast<uint8_t>(n + 1);
            }
            answer = header__(head.control, static_cast<uint8_t>(ready), n, head.taskId);
        } else {
            answer = packetBytes__(head, static_cast<uint8_t>(ready));
        }
    } else {
        // Nothing due: a header with queue length and data length 0.
        answer = header__(control(TYPE_STANDARD, 0), 0, 0, 0);
    }
    if (faults__.garbled.fire()) {
        for (size_t i = 0; i < answer.size(); ++i) {
            answer[i] = static_cast<uint8_t>(0xA5 ^ (i * 37));
        }
    }
    // Pads a short answer and cuts a long one, so a six-byte read of a raw packet gets its first
    // six bytes.
    answer.resize(static_cast<size_t>(len), PAD_BYTE);
    // A short read leaves the last byte of buf untouched.
    int count = faults__.shortRead.fire() ? len - 1 : len;
    std::copy(answer.begin(), answer.begin() + count, buf);
    return count;
}

uint8_t CDevicePacketPort::nextTaskId__()
{
    // After 255 comes 1; 0 is left to the headers sent without a packet.
    taskId__ = static_cast<uint8_t>(taskId__ == 255 ? 1 : taskId__ + 1);
    return taskId__;
}

void CDevicePacketPort::queueMessage(const std::vector<uint8_t>& message, uint64_t readyAt)
{
    if (message.empty()) {
        return;
    }
    uint8_t taskId = nextTaskId__();
    int len = static_cast<int>(message.size());
    if (len <= MAX_STANDARD) {
        outgoing__.push_back({control(TYPE_STANDARD, 0), taskId, message, readyAt, {}, false});
        return;
    }
    // Rounds up: 600 bytes give 850 / 251 = 3 segments of 251, 251 and 98 bytes.
    uint32_t segments = static_cast<uint32_t>((len + MAX_SEGMENT - 1) / MAX_SEGMENT);
    std::vector<uint8_t> start;
    putId(start, segments);
    outgoing__.push_back({control(TYPE_SEGMENT, SEG_START), taskId, start, readyAt, {}, false});
    for (uint32_t i = 0; i < segments; ++i) {
        std::vector<uint8_t> data;
        putId(data, i);
        int offset = static_cast<int>(i) * MAX_SEGMENT;
        int count = std::min(MAX_SEGMENT, len - offset);
        data.insert(data.end(), message.begin() + offset, message.begin() + offset + count);
        outgoing__.push_back({control(TYPE_SEGMENT, SEG_DATA), taskId, data, readyAt, {}, false});
    }
    // Covers the whole message, on top of the checksum each packet gets when it is sent.
    uint16_t crc = crc16__.calculate(message.data(), static_cast<uint32_t>(len));
    std::vector<uint8_t> stop = {static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc & 0xFF)};
    outgoing__.push_back({control(TYPE_SEGMENT, SEG_STOP), taskId, stop, readyAt, {}, false});
}

void CDevicePacketPort::queueRawPacket(const std::vector<uint8_t>& packet, uint64_t readyAt)
{
    // An empty raw field marks an ordinary packet, so an empty one cannot be queued here.
    if (packet.empty()) {
        return;
    }
    uint8_t controlByte = packet.size() > 1 ? packet[1] : 0;
    uint8_t taskId = packet.size() > 4 ? packet[4] : 0;
    outgoing__.push_back({controlByte, taskId, {}, readyAt, packet, false});
}

int CDevicePacketPort::waiting() const
{
    return static_cast<int>(outgoing__.size());
}

void CDevicePacketPort::discardOutgoing()
{
    // A pending acknowledgement and a half-received message stay.
    outgoing__.clear();
}

const CDevicePacketPort::statistics_t& CDevicePacketPort::statistics() const
{
    return statistics__;
}

} // namespace simulation
} // namespace norvane
