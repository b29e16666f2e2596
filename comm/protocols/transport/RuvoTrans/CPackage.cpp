/*
 * Turns packets into wire bytes and back: a header with its own CRC-8, then optional data followed
 * by a CRC-16. Packets to send are built through the protected constructor and written by
 * serialize() into a buffer of exactly size() bytes. Received blocks go through deserialize(),
 * which the receiving constructor runs and condenses into isValid(). Both paths store data bytes
 * through setData_(), and size() depends on the bytes stored, not just on the length a header
 * announced.
 */
#include "comm/protocols/transport/RuvoTrans/CPackage.h"

#include <cstring>
#include <string>
#include <vector>

#include "comm/protocols/raw/HardwareAddrCopy.h"
#include "tools/CLogger.h"
#include "tools/OwnedBytes.h"
#include "tools/memvisualizer/CMemVisualizer.h"

namespace norvane {
namespace protocols {

using tools::LOG_LEVEL_BASIC;

namespace {

void dump(const char* buf, int len, const char* title)
{
    tools::IMemVisualizer* vis = tools::CMemVisualizer::getInstance(tools::MEM_VIS_ASC);
    if (vis != nullptr) {
        vis->view(buf, len, title, LOG_LEVEL_BASIC);
    }
}

} // namespace

// A null or empty block gives an invalid packet with its fields left at zero. The block stays the
// caller's, and no address is taken from it, so address() is null until one is set.
CPackage::CPackage(IRawMsg* raw)
    : data_(nullptr),
      addr_(nullptr),
      version_(0),
      controlflags_(controlflags_v1_0_t::fromByte(0)),
      queueLength_(0),
      dataLength_(0),
      taskId_(0),
      headerCrc_(0),
      dataCrc_(0),
      valid_(true)
{
    int len = raw != nullptr ? raw->size() : 0;
    if (len <= 0) {
        valid_ = false;
        return;
    }
    std::vector<char> block(static_cast<size_t>(len), 0);
    raw->serialize(block.data(), len);
    if (deserialize(block.data(), len) < 0) {
        valid_ = false;
    }
}

// valid_ stays false here: it reports only the outcome of parsing a received block, not whether a
// built packet may be sent.
CPackage::CPackage(uint8_t taskId, controlflag_type_v1_0_t type, controlflag_error_v1_0_t error, const uint8_t* data,
                   uint8_t len, interfaces::IHardwareAddr* addr)
    : data_(nullptr),
      addr_(HardwareAddrCopy::copy(addr)),
      version_(PROTOCOL_VERSION),
      controlflags_(controlflags_v1_0_t::fromByte(0)),
      queueLength_(0),
      dataLength_(0),
      taskId_(taskId),
      headerCrc_(0),
      dataCrc_(0),
      valid_(false)
{
    controlflags_.pakettyp = type;
    controlflags_.typsteuerung = 0;
    controlflags_.fehler = error;
    setData_(data, len);
}

CPackage::~CPackage()
{
    delete[] data_;
    delete addr_;
}

void CPackage::setData_(const uint8_t* data, int len)
{
    // A block longer than a standard packet carries leaves the packet empty.
    tools::OwnedBytes::replace(data_, dataLength_, data, len <= PROTOCOL_V1_0_MAX_DATA_LENGTH_STANDARD ? len : 0);
}

// The data CRC exists only when data is stored. A packet parsed from a bare header therefore has
// header size, even if its dataLength() is not zero.
int CPackage::size()
{
    if (data_ == nullptr || dataLength_ == 0) {
        return PROTOCOL_V1_0_HEADER_SIZE;
    }
    return PROTOCOL_V1_0_HEADER_SIZE + dataLength_ + PROTOCOL_V1_0_DATA_CRC_SIZE;
}

void CPackage::writePacket_(char* buf)
{
    uint8_t* out = reinterpret_cast<uint8_t*>(buf);
    int total = size();
    memset(out, 0, static_cast<size_t>(total));
    out[0] = version_;
    out[1] = controlflags_.toByte();
    out[2] = queueLength_;
    out[3] = total > PROTOCOL_V1_0_HEADER_SIZE ? dataLength_ : 0;
    out[4] = taskId_;
    // The header CRC covers the header bytes before it, so those have to be in place by now.
    headerCrc_ = crc8_.calculate(out, PROTOCOL_V1_0_HEADER_SIZE - 1);
    out[5] = headerCrc_;
    if (total > PROTOCOL_V1_0_HEADER_SIZE) {
        memcpy(out + PROTOCOL_V1_0_HEADER_SIZE, data_, dataLength_);
        dataCrc_ = crc16_.calculate(data_, dataLength_);
        // The CRC goes out high byte first: 0x1A67 becomes 0x1A, 0x67. deserialize() reads it in
        // that order.
        out[PROTOCOL_V1_0_HEADER_SIZE + dataLength_] = static_cast<uint8_t>(dataCrc_ >> 8);
        out[PROTOCOL_V1_0_HEADER_SIZE + dataLength_ + 1] = static_cast<uint8_t>(dataCrc_ & 0xFF);
    }
}

int CPackage::serialize(char* buf, int len)
{
    if (buf == nullptr || len != size()) {
        return -1;
    }
    writePacket_(buf);
    return 0;
}

// Once the block is long enough for a header, the fields are overwritten before the checks, so
// after a failure they hold what arrived and not the earlier values.
int CPackage::deserialize(char* buf, int len)
{
    const uint8_t* in = reinterpret_cast<const uint8_t*>(buf);
    if (in == nullptr || len < PROTOCOL_V1_0_HEADER_SIZE) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "packet shorter than its header: %d bytes", len);
        return -1;
    }
    version_ = in[0];
    controlflags_ = controlflags_v1_0_t::fromByte(in[1]);
    queueLength_ = in[2];
    dataLength_ = in[3];
    taskId_ = in[4];
    headerCrc_ = in[5];
    // A wrong header CRC is only remembered: parsing goes on, so data errors get logged too, and
    // the final result is still -1.
    bool failed = false;
    if (crc8_.calculate(in, PROTOCOL_V1_0_HEADER_SIZE - 1) != headerCrc_) {
        LOGGER("Deserializing header not successful: wrong CRC", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        dump(buf, len, "Header: ");
        failed = true;
    }
    // A bare header is accepted although it may announce data. dataLength_ keeps the announced
    // count, which CRuvoTrans uses to fetch the whole packet.
    if (len <= PROTOCOL_V1_0_HEADER_SIZE || dataLength_ == 0) {
        return failed ? -1 : 0;
    }
    // This equality keeps the copy and the two CRC reads below inside the block.
    if (len - PROTOCOL_V1_0_HEADER_SIZE != dataLength_ + PROTOCOL_V1_0_DATA_CRC_SIZE) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
               "packet of %d bytes does not match its data length %d", len, dataLength_);
        return -1;
    }
    // setData_() passes dataLength_ on to be replaced, so the announced count is kept to locate
    // the CRC behind the data.
    uint8_t announced = dataLength_;
    setData_(in + PROTOCOL_V1_0_HEADER_SIZE, announced);
    uint16_t received = static_cast<uint16_t>((in[PROTOCOL_V1_0_HEADER_SIZE + announced] << 8) |
                                              in[PROTOCOL_V1_0_HEADER_SIZE + announced + 1]);
    uint16_t computed = crc16_.calculate(data_, dataLength_);
    dataCrc_ = received;
    if (computed == received) {
        return failed ? -1 : 0;
    }
    // Both the computed and the received CRC must match this pair; dataCrc_ then takes the
    // computed value. An earlier header CRC failure still makes the result -1.
    if (computed == FAULTY_BRICK_CRC_EXPECTED && received == FAULTY_BRICK_CRC) {
        tools::CLogger::getInstance()->error("Fehlerhaft berechnete CRC im BRICK: 0xDC7C statt 0x1A67", LOG_LEVEL_BASIC,
                                             __FILE__, __LINE__, __FUNCTION__);
        std::string text;
        for (int i = 0; i < dataLength_; ++i) {
            text += ' ';
            text += static_cast<char>(data_[i]);
        }
        text += '\n';
        tools::CLogger::getInstance()->error(text, LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        dataCrc_ = FAULTY_BRICK_CRC_EXPECTED;
        return failed ? -1 : 0;
    }
    tools::CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                         "SRC does not match: Checked-CRC: %d; Data-CRC: %d; data length: %d", computed,
                                         received, dataLength_);
    dump(reinterpret_cast<const char*>(data_), dataLength_, "Data: ");
    return -1;
}

interfaces::IHardwareAddr* CPackage::address()
{
    return addr_;
}

// The copy is made before the old address is deleted. Passing the packet's own address() back
// changes nothing, as replacing it would leave the caller with a dangling pointer.
int CPackage::address(interfaces::IHardwareAddr* addr)
{
    if (addr == addr_) {
        return 0;
    }
    interfaces::IHardwareAddr* copy = HardwareAddrCopy::copy(addr);
    delete addr_;
    addr_ = copy;
    return 0;
}

uint8_t CPackage::headerSize() const
{
    return PROTOCOL_V1_0_HEADER_SIZE;
}

int CPackage::getData(char* buf, int len)
{
    if (data_ == nullptr || dataLength_ == 0) {
        return -1;
    }
    if (buf == nullptr || len != dataLength_) {
        LOGGER("Wrong buffersize", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return -1;
    }
    memcpy(buf, data_, dataLength_);
    return 0;
}

// The pointer is the packet's own storage, so it must not be deleted or used after the packet is
// gone.
const uint8_t* CPackage::data() const
{
    return data_;
}

controlflag_type_v1_0_t CPackage::packetType() const
{
    return controlflags_.pakettyp;
}

uint8_t CPackage::typeCtrl() const
{
    return controlflags_.typsteuerung;
}

controlflag_error_v1_0_t CPackage::errorState() const
{
    return controlflags_.fehler;
}

uint8_t CPackage::queueLength() const
{
    return queueLength_;
}

uint8_t CPackage::dataLength() const
{
    return dataLength_;
}

uint8_t CPackage::taskId() const
{
    return taskId_;
}

uint8_t CPackage::version() const
{
    return version_;
}

bool CPackage::isValid() const
{
    return valid_;
}

} // namespace protocols
} // namespace norvane
