/*
 * Holds one heap block of bytes: deserialize replaces it, serialize copies it out, and until the
 * first successful deserialize it is null with length 0.
 */
#include "comm/protocols/raw/CRawMessage.h"

#include <cstring>

namespace norvane {
namespace protocols {

CRawMessage::CRawMessage() : raw_(nullptr), len_(0), addr_(nullptr) {}

CRawMessage::~CRawMessage()
{
    delete[] raw_;
}

int CRawMessage::serialize(char* buf, int len)
{
    if (buf == nullptr || len < len_) {
        return -1;
    }
    if (len_ > 0) {
        memcpy(buf, raw_, static_cast<size_t>(len_));
    }
    return len_;
}

int CRawMessage::deserialize(char* buf, int len)
{
    if (buf == nullptr || len <= 0) {
        return -1;
    }
    // Copying before the delete lets `buf` point into the current block, and leaves that block
    // intact if new throws.
    char* copy = new char[len];
    memcpy(copy, buf, static_cast<size_t>(len));
    delete[] raw_;
    raw_ = copy;
    len_ = len;
    return 0;
}

int CRawMessage::size()
{
    return len_;
}

interfaces::IHardwareAddr* CRawMessage::address()
{
    return addr_;
}

int CRawMessage::address(interfaces::IHardwareAddr* addr)
{
    addr_ = addr;
    return 0;
}

const char* CRawMessage::raw() const
{
    return raw_;
}

} // namespace protocols
} // namespace norvane
