#ifndef NORVANE_COMM_PROTOCOLS_CCOM_H
#define NORVANE_COMM_PROTOCOLS_CCOM_H

#include "comm/protocols/application/IApplicationMsg.h"
#include "comm/protocols/transport/CTransporterFactory.h"
#include "comm/protocols/transport/ITransporter.h"
#include "system/interfaces/IHardwareAddr.h"
#include "system/interfaces/IInterface.h"

namespace norvane {
namespace protocols {

enum com_state_t : int { COM_STATE_OK = 0, COM_STATE_COMMUNICATION_ERROR = 1, COM_STATE_APPLICATION_ERROR = 2 };

// The bus endpoint: binds one channel to one transporter and is the one
// entry point to the devices. It owns both.
//
// A request to a device: deliver(msg, addr); send(1) and require
// COM_STATE_OK; delete msg; then poll receive(addr) for the reply.
class CCom {
public:
    // Failed sends within one send() after which the message is given up.
    static constexpr int MAX_SEND_FAILURES = 3;
    // The wait between two tries of a failed packet (tools::Delay).
    static constexpr unsigned int RETRY_PAUSE_US = 20000;

    CCom(interfaces::IInterface* interface, ITransporter* transporter);
    CCom(interfaces::interface_type_t interface, const char* name, transport_protocol_t transporter);
    virtual ~CCom();

    int setMode(interfaces::interface_connection_type_t mode);
    // Queues `msg` for `addr`; the caller keeps both and may delete them on return.
    int deliver(IApplicationMsg* msg, interfaces::IHardwareAddr* addr);
    // Sends the queued packets; the result is the state, which is reset.
    com_state_t send(int cnt);
    // One complete message from the device, owned by the caller, or null.
    IApplicationMsg* receive(interfaces::IHardwareAddr* addr);
    int queueLength();
    int setState(com_state_t state);
    com_state_t getState();
    int changeInterface(interfaces::interface_type_t interface, const char* name);
    int changeTransporter(transport_protocol_t transporter);
    int task();
    int broadcast(IApplicationMsg* msg);

private:
    CCom(const CCom&);
    CCom& operator=(const CCom&);

    void logParts__();

    interfaces::IInterface* interface__;
    ITransporter* transporter__;
    com_state_t state__;
};

} // namespace protocols
} // namespace norvane

#endif
