#ifndef NORVANE_COMM_PROTOCOLS_TRANSPORT_CTRANSPORTER_H
#define NORVANE_COMM_PROTOCOLS_TRANSPORT_CTRANSPORTER_H

#include <deque>

#include "comm/protocols/raw/IRawMsg.h"
#include "comm/protocols/transport/ITransporter.h"

namespace norvane {
namespace protocols {

// Base of every transporter: the queues. It owns the packets in packed_ and
// received_ and the messages in unpacked_.
class CTransporter : public ITransporter {
public:
    virtual ~CTransporter();

    int buffersize() override;
    // Calling these on the base is a programming error: they end the process.
    int deliver(IApplicationMsg* msg, interfaces::IInterface* interface, interfaces::IHardwareAddr* addr) override;
    IApplicationMsg* collect(interfaces::IInterface* interface, interfaces::IHardwareAddr* addr) override;
    int pack(ITransportMsg* msg, int prio) override;

    int sendNext(interfaces::IInterface* interface) override;
    int dropNext() override;
    // The base knows no messages: it drops the head packet.
    int dropNextMessage() override;

protected:
    CTransporter();

    std::deque<ITransportMsg*> delivered_;
    std::deque<IRawMsg*> packed_;
    std::deque<IRawMsg*> received_;
    std::deque<ITransportMsg*> unpacked_;

    void clearReceived_();

private:
    CTransporter(const CTransporter&);
    CTransporter& operator=(const CTransporter&);
};

} // namespace protocols
} // namespace norvane

#endif
