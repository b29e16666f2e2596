#ifndef NORVANE_SIMULATION_CHAIN_CPROGRAMMINGDECODER_H
#define NORVANE_SIMULATION_CHAIN_CPROGRAMMINGDECODER_H

#include <cstdint>
#include <string>
#include <vector>

#include "comm/protocols/application/ruvo/RuvoAppMsg.h"
#include "simulation/DeviceFaults.h"

namespace norvane {
namespace simulation {

// The decoder of a locomotive standing on a train brick's track, as the
// brick reads and programs it: address reads, CV reads and CV writes, each
// answered with the report the brick sends for it. CV numbers on the lines
// count from 0 (CV1 is 0); this class's own accessors count from 1, as the
// decoder's documentation does.
class CProgrammingDecoder {
public:
    enum protocol_t { PROTOCOL_NONE = 0, PROTOCOL_DCC = 1, PROTOCOL_MM = 3 };

    static constexpr int CVS = 1024;

    struct reply_t {
        protocols::RuvoAppMsg::information_type_t type;
        std::vector<uint8_t> data;
    };

    CProgrammingDecoder();

    // Without a decoder (the default) every read and write fails.
    void setProtocol(protocol_t protocol);
    void setMmAddress(int address);
    // CV 1 to 1024; others are ignored, and read as 0.
    void setCv(int cv, int value);
    int cv(int cv) const;

    // The next reads or writes fail with an error report.
    FaultSwitch& errors();
    // The next reads or writes get no answer at all.
    FaultSwitch& silence();

    // The reports for one command line; false when the line is no decoder line.
    bool answer(const std::string& line, std::vector<reply_t>& replies);

private:
    reply_t read__(long number) const;

    protocol_t protocol__;
    int mmAddress__;
    std::vector<uint8_t> cvs__;
    FaultSwitch errors__;
    FaultSwitch silence__;
};

} // namespace simulation
} // namespace norvane

#endif
