#ifndef NORVANE_COMM_PROTOCOLS_TRANSPORT_CTRANSPORTERFACTORY_H
#define NORVANE_COMM_PROTOCOLS_TRANSPORT_CTRANSPORTERFACTORY_H

#include "comm/protocols/transport/ITransporter.h"

namespace norvane {
namespace protocols {

enum transport_protocol_t : int { TRANS_RS232_TUNNEL = 0, TRANS_PROT_RUVO = 1, TRANS_PROT_DUMMY = 2 };

// Makes a transporter by number.
class CTransporterFactory {
public:
    // A new transporter owned by the caller; null for a number without one.
    static ITransporter* getInstance(transport_protocol_t prot);
};

} // namespace protocols
} // namespace norvane

#endif
