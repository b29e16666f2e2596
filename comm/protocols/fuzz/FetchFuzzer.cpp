// Plays a hostile device to the packet transporter: every read the
// controller makes is answered from the fuzz input, with the checksums
// made right or left wrong as the input says, so that fetching,
// reassembly and the application parsers all see device bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "comm/protocols/application/IApplicationMsg.h"
#include "comm/protocols/transport/RuvoTrans/CRuvoTrans.h"
#include "system/interfaces/CInterface.h"
#include "system/interfaces/i2c/CI2cAddress.h"
#include "testsupport/FuzzInput.h"
#include "tools/crc/CCrc16Calculator.h"
#include "tools/crc/CCrc8Calculator.h"

using namespace norvane;

namespace {

// Bits of the mode byte that leads each answer. They are tested separately: 0x03 repairs both
// checksums, while 0x04 alone cuts an unrepaired answer short.
const uint8_t FIX_HEADER_CRC = 0x01;
const uint8_t FIX_DATA = 0x02;
const uint8_t SHORT_READ = 0x04;

class HostileDevice : public interfaces::CInterface {
public:
    // The input is borrowed, not copied, so `data` has to outlive the device.
    HostileDevice(const uint8_t* data, size_t size)
        : interfaces::CInterface(interfaces::INTERFACE_TYPE_I2C), data__(data), size__(size), pos__(0)
    {
    }

    bool exhausted() const { return pos__ >= size__; }

    int open(interfaces::interface_connection_type_t) override { return 0; }
    int close() override { return 0; }
    int connect(interfaces::IHardwareAddr*) override { return 0; }
    int disconnect() override { return 0; }
    int send(const char*, int length) override { return length; }
    int broadcast(const char*, int length) override { return length; }

    int receive(char* buffer, int size) override
    {
        // Used-up input makes every further read fail. A size of zero or less fails too, but takes
        // no byte from the input.
        if (exhausted() || size <= 0) {
            return -1;
        }
        uint8_t mode = data__[pos__++];
        // The answer starts as zeros at the full requested size, so input that ends early still
        // gives a complete block with a zero tail.
        std::vector<uint8_t> answer(static_cast<size_t>(size), 0);
        for (size_t i = 0; i < answer.size() && pos__ < size__; ++i) {
            answer[i] = data__[pos__++];
        }
        // Six header bytes and two CRC bytes leave room for data only above 8. For a size of 14,
        // byte 3 becomes 6, the CRC runs over bytes 6 to 11, and its high byte goes to 12 and its
        // low byte to 13.
        if ((mode & FIX_DATA) != 0 && size > 8) {
            answer[3] = static_cast<uint8_t>(size - 8);
            uint16_t crc = crc16__.calculate(answer.data() + 6, static_cast<uint32_t>(size - 8));
            answer[static_cast<size_t>(size) - 2] = static_cast<uint8_t>(crc >> 8);
            answer[static_cast<size_t>(size) - 1] = static_cast<uint8_t>(crc & 0xFF);
        }
        // This has to follow the data repair: the header CRC covers bytes 0 to 4, and the repair
        // may just have rewritten the length in byte 3.
        if ((mode & FIX_HEADER_CRC) != 0 && size >= 6) {
            answer[5] = crc8__.calculate(answer.data(), 5);
        }
        // A short read drops the last byte after the checksums are set and reports the smaller
        // count, so a read of 6 returns 5.
        int count = (mode & SHORT_READ) != 0 ? size - 1 : size;
        for (int i = 0; i < count; ++i) {
            buffer[i] = static_cast<char>(answer[static_cast<size_t>(i)]);
        }
        return count;
    }

private:
    const uint8_t* data__;
    size_t size__;
    size_t pos__;
    common::crc::CCrc8Calculator crc8__;
    common::crc::CCrc16Calculator crc16__;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    norvane::testsupport::quietLogger();
    HostileDevice device(data, size);
    interfaces::CI2cAddress address(18);
    protocols::CRuvoTrans transporter;
    // Each collect reads at least one byte of input, so this ends.
    while (!device.exhausted()) {
        std::unique_ptr<protocols::IApplicationMsg> msg(transporter.collect(&device, &address));
        if (msg) {
            msg->print();
            msg->c_str();
        }
    }
    return 0;
}
