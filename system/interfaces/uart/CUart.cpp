/*
 * Drives a serial port through a LibSerial stream and turns its two ways of failing, exceptions
 * and sticky stream flags, into plain return values. open() must succeed before send() or
 * receive() can move any bytes. The methods share the one stream, so each clears the error flags
 * it meets; otherwise one failure would make later transfers fail as well.
 */
#include "system/interfaces/uart/CUart.h"

#include <exception>
#include <string>

#include "tools/CLogger.h"
#include "tools/Configuration.h"

namespace norvane {
namespace interfaces {

CUart::CUart() : CInterface(INTERFACE_TYPE_UART) {}

CUart::~CUart()
{
    close();
}

int CUart::open(interface_connection_type_t)
{
    std::string device = tools::Configuration::getInstance()->get(tools::Configuration::KEY_UART_DEVICE);
    close();
    try {
        serial_port_.Open(device, std::ios_base::in | std::ios_base::out);
    } catch (const std::exception&) {
        // Puts an exception on the same footing as a failure the stream reports by its flags, so
        // the one check below covers both.
        serial_port_.setstate(std::ios_base::failbit);
    }
    if (!serial_port_.good() || !serial_port_.IsOpen()) {
        tools::CLogger::getInstance()->error("Error: Could not open serial port.", tools::LOG_LEVEL_BASIC, __FILE__,
                                             __LINE__, __FUNCTION__);
        return -1;
    }
    try {
        serial_port_.SetBaudRate(LibSerial::BaudRate::BAUD_115200);
        serial_port_.SetCharacterSize(LibSerial::CharacterSize::CHAR_SIZE_8);
        serial_port_.SetParity(LibSerial::Parity::PARITY_NONE);
        serial_port_.SetStopBits(LibSerial::StopBits::STOP_BITS_1);
        serial_port_.SetFlowControl(LibSerial::FlowControl::FLOW_CONTROL_NONE);
    } catch (const std::exception& e) {
        tools::CLogger::getInstance()->error(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                             "serial port %s: settings refused: %s", device.c_str(), e.what());
        // A port with refused settings is closed again, so later calls find it not open and do not
        // transfer at the wrong speed or format.
        serial_port_.Close();
        return -1;
    }
    return 0;
}

int CUart::close()
{
    try {
        if (serial_port_.IsOpen()) {
            serial_port_.Close();
        }
    } catch (const std::exception&) {
        // Closing a port that is already gone leaves nothing to release.
    }
    // Runs even when Close() has thrown, and removes the failbit that a failed open() leaves
    // behind.
    serial_port_.clear();
    return 0;
}

int CUart::connect(IHardwareAddr*)
{
    return 0;
}

int CUart::disconnect()
{
    return 0;
}

int CUart::send(const char* data, int length)
{
    if (data == nullptr || length < 0) {
        return -1;
    }
    try {
        if (!serial_port_.IsOpen()) {
            return -1;
        }
        serial_port_.write(data, length);
        // Pushes buffered bytes out now, so that a write error shows in the check below and not in
        // a later call.
        serial_port_.flush();
    } catch (const std::exception&) {
        serial_port_.setstate(std::ios_base::badbit);
    }
    if (!serial_port_.good()) {
        serial_port_.clear();
        return -1;
    }
    return 0;
}

int CUart::receive(char* buffer, int size)
{
    if (buffer == nullptr) {
        return 0;
    }
    // Counted outside the try block, so the bytes stored before an exception are still reported.
    int i = 0;
    try {
        if (!serial_port_.IsOpen()) {
            return 0;
        }
        for (; i < size; ++i) {
            // Asking first keeps get() from waiting. With 10 bytes there and a size of 4, the call
            // returns 4 and the other 6 stay for the next one.
            if (!serial_port_.IsDataAvailable()) {
                return i;
            }
            char byte = 0;
            if (!serial_port_.get(byte)) {
                serial_port_.clear();
                return i;
            }
            buffer[i] = byte;
        }
    } catch (const std::exception&) {
        serial_port_.clear();
    }
    return i;
}

int CUart::broadcast(const char*, int)
{
    return 0;
}

} // namespace interfaces
} // namespace norvane
