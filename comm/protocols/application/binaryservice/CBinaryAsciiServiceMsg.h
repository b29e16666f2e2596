#ifndef NORVANE_COMM_PROTOCOLS_APPLICATION_BINARYSERVICE_CBINARYASCIISERVICEMSG_H
#define NORVANE_COMM_PROTOCOLS_APPLICATION_BINARYSERVICE_CBINARYASCIISERVICEMSG_H

#include "comm/protocols/application/binaryservice/CBinaryServiceMsg.h"

namespace norvane {
namespace protocols {

// A binary block written as hexadecimal text, two capital digits per byte.
class CBinaryAsciiServiceMsg : public CBinaryServiceMsg {
public:
    CBinaryAsciiServiceMsg();
    virtual ~CBinaryAsciiServiceMsg();

    // The bytes themselves, not their hexadecimal text.
    int setData(char* buf, int len);

    int serialize(char* buf, int len) override;
    int deserialize(char* buf, int len) override;
    long size() override;
    std::string print() override;

    // Hands the bytes to `msg` as a binary block, with this message's address.
    int fillIn(CBinaryServiceMsg* msg);
};

} // namespace protocols
} // namespace norvane

#endif
