/*
 * Parses received bytes into a new ASCII service message and stores it as data; the parse result
 * is not passed on.
 */
#include "comm/protocols/tunnel/CDummyMsg.h"

#include "comm/protocols/application/asciiservice/CAsciiServiceMsg.h"

namespace norvane {
namespace protocols {

CDummyMsg::CDummyMsg() {}

CDummyMsg::~CDummyMsg() {}

int CDummyMsg::deserialize(char* buf, int len)
{
    CAsciiServiceMsg* msg = new CAsciiServiceMsg();
    msg->deserialize(buf, len);
    setData(msg);
    return 0;
}

} // namespace protocols
} // namespace norvane
