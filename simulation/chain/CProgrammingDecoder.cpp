/*
 * Answers the lines that read or program a decoder on the programming track, from a protocol, a
 * Motorola address and a table of CV values. answer() tells its caller whether the line was one of
 * its own and puts any reply into the vector. The two fault switches can suppress the reply or
 * turn it into an error.
 */
#include "simulation/chain/CProgrammingDecoder.h"

#include <sstream>

namespace norvane {
namespace simulation {

using protocols::RuvoAppMsg;

namespace {

const int HIGHEST_VALUE = 255;

// The whole numbers after `prefix`; false when the line is not exactly the
// prefix followed by `count` of them.
bool numbersAfter(const std::string& line, const std::string& prefix, size_t count, std::vector<long>& numbers)
{
    if (line.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    std::istringstream rest(line.substr(prefix.size()));
    long number = 0;
    while (rest >> number) {
        numbers.push_back(number);
    }
    return rest.eof() && numbers.size() == count;
}

CProgrammingDecoder::reply_t failure()
{
    return CProgrammingDecoder::reply_t{RuvoAppMsg::IT_ERROR, {0}};
}

} // namespace

CProgrammingDecoder::CProgrammingDecoder() : protocol__(PROTOCOL_NONE), mmAddress__(0), cvs__(CVS, 0) {}

void CProgrammingDecoder::setProtocol(protocol_t protocol)
{
    protocol__ = protocol;
}

void CProgrammingDecoder::setMmAddress(int address)
{
    mmAddress__ = address;
}

void CProgrammingDecoder::setCv(int cv, int value)
{
    if (cv >= 1 && cv <= CVS) {
        // CVs count from 1 here and in cv(), but from 0 in the lines: "digi wrByte 28 3" sets what
        // cv(29) returns.
        cvs__[static_cast<size_t>(cv - 1)] = static_cast<uint8_t>(value);
    }
}

int CProgrammingDecoder::cv(int cv) const
{
    return cv >= 1 && cv <= CVS ? cvs__[static_cast<size_t>(cv - 1)] : 0;
}

FaultSwitch& CProgrammingDecoder::errors()
{
    return errors__;
}

FaultSwitch& CProgrammingDecoder::silence()
{
    return silence__;
}

bool CProgrammingDecoder::answer(const std::string& line, std::vector<reply_t>& replies)
{
    std::vector<long> n;
    const bool readCv = numbersAfter(line, "digi get cv ", 1, n);
    const bool writeCv = !readCv && numbersAfter(line, "digi wrByte ", 2, n);
    const bool readDcc = line == "digi get addr";
    const bool readMm = line == "digi get addr mm";
    if (!readCv && !writeCv && !readDcc && !readMm) {
        return false;
    }
    // Asked before errors__, so a silenced line does not reach that switch. The line counts as
    // taken, with no reply and nothing written.
    if (silence__.fire()) {
        return true;
    }
    const bool dcc = protocol__ == PROTOCOL_DCC;
    // n is indexed only behind readCv or writeCv, since the address lines leave it empty. A failed
    // write changes no CV.
    if (errors__.fire() || (readMm && protocol__ != PROTOCOL_MM) || (!readMm && !dcc) ||
        ((readCv || writeCv) && (n[0] < 0 || n[0] >= CVS)) || (writeCv && (n[1] < 0 || n[1] > HIGHEST_VALUE))) {
        replies.push_back(failure());
    } else if (readMm) {
        replies.push_back(reply_t{RuvoAppMsg::IT_DECODER_ADDRESS, {static_cast<uint8_t>(mmAddress__), PROTOCOL_MM}});
    } else if (readDcc) {
        replies.push_back(reply_t{RuvoAppMsg::IT_DECODER_ADDRESS, {cvs__[0], PROTOCOL_DCC}});
    } else if (readCv) {
        replies.push_back(read__(n[0]));
    } else {
        cvs__[static_cast<size_t>(n[0])] = static_cast<uint8_t>(n[1]);
        // The number goes out low byte first, whereas read__ sends the high byte first: 300 would
        // be 44, 1 here and 1, 44 there.
        replies.push_back(reply_t{RuvoAppMsg::IT_CV_WRITTEN,
                                  {static_cast<uint8_t>(n[0] & 0xFF), static_cast<uint8_t>(n[0] >> 8)}});
    }
    return true;
}

CProgrammingDecoder::reply_t CProgrammingDecoder::read__(long number) const
{
    // Indexes without a check of its own; answer() has already refused numbers outside 0 to CVS -
    // 1.
    return reply_t{RuvoAppMsg::IT_ACQUIRED_CV,
                   {static_cast<uint8_t>(number >> 8), static_cast<uint8_t>(number & 0xFF),
                    cvs__[static_cast<size_t>(number)]}};
}

} // namespace simulation
} // namespace norvane
