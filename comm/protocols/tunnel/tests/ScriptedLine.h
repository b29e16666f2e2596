#ifndef NORVANE_COMM_PROTOCOLS_TUNNEL_TESTS_SCRIPTEDLINE_H
#define NORVANE_COMM_PROTOCOLS_TUNNEL_TESTS_SCRIPTEDLINE_H

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>

#include "system/interfaces/IInterface.h"

namespace norvane {
namespace protocols {
namespace testing {

// The service computer's end of the serial line: each receive hands out the
// next chunk as one read, everything sent is kept. Like the serial port, a
// write reports 0.
class ScriptedLine : public interfaces::IInterface {
public:
    int open(interfaces::interface_connection_type_t) override { return 0; }
    int close() override { return 0; }
    int connect(interfaces::IHardwareAddr*) override { return 0; }
    int disconnect() override { return 0; }
    int send(const char* data, int length) override
    {
        written.append(data, static_cast<size_t>(length));
        return 0;
    }
    int receive(char* buffer, int size) override
    {
        if (reads.empty()) {
            return 0;
        }
        std::string chunk = reads.front();
        reads.pop_front();
        size_t count = std::min(chunk.size(), static_cast<size_t>(size));
        std::memcpy(buffer, chunk.data(), count);
        return static_cast<int>(count);
    }
    int broadcast(const char* data, int length) override { return send(data, length); }
    interfaces::interface_type_t type() override { return interfaces::INTERFACE_TYPE_UART; }

    std::deque<std::string> reads;
    std::string written;
};

// A frame as the service computer writes it: STX, text, ETX.
inline std::string frame(const std::string& text)
{
    return "\x02" + text + "\x03";
}

} // namespace testing
} // namespace protocols
} // namespace norvane

#endif
