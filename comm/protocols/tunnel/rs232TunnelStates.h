#ifndef NORVANE_COMM_PROTOCOLS_TUNNEL_RS232TUNNELSTATES_H
#define NORVANE_COMM_PROTOCOLS_TUNNEL_RS232TUNNELSTATES_H

namespace norvane {
namespace protocols {

// Status of a tunnel frame, as the receiver reports it in its response frame.
enum rs232_tunnel_state : int {
    OK = 0,
    NACK = 1,
    BUS_ERROR = 2,
    BUFFER_OVERFLOW = 3,
    PARAM_ERROR = 4
};

} // namespace protocols
} // namespace norvane

#endif
