#ifndef NORVANE_SYSTEM_INTERFACES_UART_CUART_H
#define NORVANE_SYSTEM_INTERFACES_UART_CUART_H

#include <libserial/SerialStream.h>

#include "system/interfaces/CInterface.h"

namespace norvane {
namespace interfaces {

// The board's serial port (device from the installation configuration,
// 115200 baud, 8N1, no flow control) as a channel without addressing.
// No locking: callers on several threads must not use it at the same time.
class CUart : public CInterface {
public:
    CUart();
    virtual ~CUart();

    // 0, or -1 when the port could not be opened.
    int open(interface_connection_type_t role) override;
    int close() override;
    int connect(IHardwareAddr* address) override;
    int disconnect() override;
    // 0 when the bytes went out, -1 when the port is not open or writing failed.
    int send(const char* data, int length) override;
    // The bytes that have already arrived, at most `size`; never waits.
    int receive(char* buffer, int size) override;
    int broadcast(const char* data, int length) override;

protected:
    LibSerial::SerialStream serial_port_;
};

} // namespace interfaces
} // namespace norvane

#endif
