#ifndef NORVANE_COMM_PROTOCOLS_TRANSPORT_RUVOTRANS_CPACKAGE_H
#define NORVANE_COMM_PROTOCOLS_TRANSPORT_RUVOTRANS_CPACKAGE_H

#include <cstdint>

#include "comm/protocols/raw/IRawMsg.h"
#include "comm/protocols/transport/RuvoTrans/PacketDefinitions.h"
#include "tools/crc/CCrc16Calculator.h"
#include "tools/crc/CCrc8Calculator.h"

namespace norvane {
namespace protocols {

// One packet of the device packet protocol. It owns its copy of the data
// bytes and its own copy of the device address, so a queued packet never
// depends on the lifetime of the caller's address.
class CPackage : public IRawMsg {
public:
    // A received packet: parsed from the block; isValid() tells whether its
    // header and data passed their checks.
    explicit CPackage(IRawMsg* raw);
    virtual ~CPackage();

    // -1 unless `len` equals size().
    int serialize(char* buf, int len) override;
    int deserialize(char* buf, int len) override;
    int size() override;
    interfaces::IHardwareAddr* address() override;
    int address(interfaces::IHardwareAddr* addr) override;

    uint8_t headerSize() const;
    // Copies the data bytes; -1 without data or when `len` differs from them.
    int getData(char* buf, int len);
    const uint8_t* data() const;

    controlflag_type_v1_0_t packetType() const;
    uint8_t typeCtrl() const;
    controlflag_error_v1_0_t errorState() const;
    uint8_t queueLength() const;
    uint8_t dataLength() const;
    uint8_t taskId() const;
    uint8_t version() const;
    bool isValid() const;

    // The data CRC that a brick firmware sends in place of the right one;
    // accepted for that one value.
    static constexpr uint16_t FAULTY_BRICK_CRC = 0xDC7C;
    static constexpr uint16_t FAULTY_BRICK_CRC_EXPECTED = 0x1A67;

protected:
    CPackage(uint8_t taskId, controlflag_type_v1_0_t type, controlflag_error_v1_0_t error, const uint8_t* data,
             uint8_t len, interfaces::IHardwareAddr* addr);

    // Writes header, data and CRCs: exactly the packet's size() bytes.
    void writePacket_(char* buf);
    void setData_(const uint8_t* data, int len);

    uint8_t* data_;
    common::crc::CCrc8Calculator crc8_;
    common::crc::CCrc16Calculator crc16_;
    interfaces::IHardwareAddr* addr_;
    uint8_t version_;
    controlflags_v1_0_t controlflags_;
    uint8_t queueLength_;
    uint8_t dataLength_;
    uint8_t taskId_;
    uint8_t headerCrc_;
    uint16_t dataCrc_;
    bool valid_;

private:
    CPackage(const CPackage&);
    CPackage& operator=(const CPackage&);
};

} // namespace protocols
} // namespace norvane

#endif
