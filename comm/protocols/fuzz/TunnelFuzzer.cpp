// Plays a hostile service computer to the serial tunnel: the fuzz input is
// cut into reads of the serial line, either as they stand or turned into
// frame text (hex digits between STX and ETX), so that both the framing
// and the frame parser see arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "comm/protocols/application/IApplicationMsg.h"
#include "comm/protocols/tunnel/CRS232TunnelTransporter.h"
#include "system/interfaces/CInterface.h"
#include "testsupport/FuzzInput.h"

using namespace norvane;

namespace {

const uint8_t AS_FRAME_TEXT = 0x80;
const char HEX_DIGITS[] = "0123456789ABCDEF";

class HostileLine : public interfaces::CInterface {
public:
    HostileLine(const uint8_t* data, size_t size)
        : interfaces::CInterface(interfaces::INTERFACE_TYPE_UART), data__(data), size__(size), pos__(0)
    {
    }

    bool exhausted() const { return pos__ >= size__; }

    int open(interfaces::interface_connection_type_t) override { return 0; }
    int close() override { return 0; }
    int connect(interfaces::IHardwareAddr*) override { return 0; }
    int disconnect() override { return 0; }
    int send(const char*, int) override { return 0; }
    int broadcast(const char*, int) override { return 0; }

    // One read: a control byte (length and kind) and that many input bytes.
    int receive(char* buffer, int size) override
    {
        if (exhausted() || size <= 0) {
            return exhausted() ? 0 : -1;
        }
        uint8_t control = data__[pos__++];
        size_t want = control & 0x7F;
        std::string chunk;
        while (chunk.size() < want && pos__ < size__) {
            uint8_t byte = data__[pos__++];
            if ((control & AS_FRAME_TEXT) == 0 || byte == 0x02 || byte == 0x03) {
                chunk.push_back(static_cast<char>(byte));
            } else {
                chunk.push_back(HEX_DIGITS[byte & 0x0F]);
            }
        }
        size_t count = chunk.size() < static_cast<size_t>(size) ? chunk.size() : static_cast<size_t>(size);
        std::memcpy(buffer, chunk.data(), count);
        return static_cast<int>(count);
    }

private:
    const uint8_t* data__;
    size_t size__;
    size_t pos__;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    norvane::testsupport::quietLogger();
    HostileLine line(data, size);
    protocols::CRS232TunnelTransporter transporter;
    // Each collect reads at least one byte of input, so this ends.
    while (!line.exhausted()) {
        std::unique_ptr<protocols::IApplicationMsg> msg(transporter.collect(&line, nullptr));
        if (msg) {
            msg->print();
            msg->c_str();
            long length = msg->size();
            if (length >= 0 && length < (1 << 20)) {
                std::string out(static_cast<size_t>(length), '\0');
                msg->serialize(&out[0], static_cast<int>(length));
            }
        }
    }
    return 0;
}
