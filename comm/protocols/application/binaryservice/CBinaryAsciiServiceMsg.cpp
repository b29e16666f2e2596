/*
 * Carries a block of raw bytes whose transmitted form is hexadecimal text. The block is kept in
 * binary in the base class: deserialize() turns digit pairs into bytes before setBlock_() stores
 * them, and serialize() turns them back. setData() takes bytes without decoding, and fillIn()
 * passes the stored bytes on to another message.
 */
#include "comm/protocols/application/binaryservice/CBinaryAsciiServiceMsg.h"

#include <vector>

#include "tools/CAsciiHandler.h"
#include "tools/CLogger.h"

namespace norvane {
namespace protocols {

using tools::CAsciiHandler;
using tools::LOG_LEVEL_BASIC;

CBinaryAsciiServiceMsg::CBinaryAsciiServiceMsg() : CBinaryServiceMsg(APP_PROT_TYPE_BINARY_ASCII_SERVICE) {}

CBinaryAsciiServiceMsg::~CBinaryAsciiServiceMsg() {}

int CBinaryAsciiServiceMsg::setData(char* buf, int len)
{
    setBlock_(buf, len);
    return 0;
}

int CBinaryAsciiServiceMsg::serialize(char* buf, int len)
{
    if (buf == nullptr || len != size()) {
        LOGGER("CBinaryAsciiServiceMsg::serialize(): wrong buffer size", LOG_LEVEL_BASIC, __FILE__, __LINE__,
               __FUNCTION__);
        return -1;
    }
    for (long i = 0; i < lengthCharData_; ++i) {
        // The cast keeps a byte such as 0xFF at 255; where char is signed it would otherwise be
        // passed as -1.
        CAsciiHandler::getAsciiHexOfValue(static_cast<unsigned char>(data_[i]), buf + 2 * i, 2);
    }
    return 0;
}

int CBinaryAsciiServiceMsg::deserialize(char* buf, int len)
{
    if (len % 2 != 0) {
        return -1;
    }
    // An odd length has already returned with the old block intact; from here on, a failure leaves
    // the message empty.
    setBlock_(nullptr, 0);
    if (buf == nullptr || len <= 0) {
        return -1;
    }
    // Decoding goes into a temporary, so a bad pair halfway through stores nothing. The text 1AFF
    // gives len 4 and the two bytes 0x1A and 0xFF.
    std::vector<char> bytes(static_cast<size_t>(len / 2), 0);
    for (int i = 0; i < len / 2; ++i) {
        long value = CAsciiHandler::getValueOfAsciiHex(buf + 2 * i, 2);
        if (value < 0) {
            return -1;
        }
        bytes[static_cast<size_t>(i)] = static_cast<char>(value);
    }
    setBlock_(bytes.data(), static_cast<long>(bytes.size()));
    return 0;
}

long CBinaryAsciiServiceMsg::size()
{
    return 2 * lengthCharData_;
}

std::string CBinaryAsciiServiceMsg::print()
{
    return std::string();
}

int CBinaryAsciiServiceMsg::fillIn(CBinaryServiceMsg* msg)
{
    if (msg == nullptr) {
        return -1;
    }
    // This call is virtual: a plain CBinaryServiceMsg copies the bytes as they are, while a
    // hexadecimal one would read them as digits.
    msg->deserialize(data_, static_cast<int>(lengthCharData_));
    msg->setI2cAddress(&i2cAddress_);
    return 0;
}

} // namespace protocols
} // namespace norvane
