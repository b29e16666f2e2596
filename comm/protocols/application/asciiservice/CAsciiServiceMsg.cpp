/*
 * Holds one command text and converts it to and from its wire form. The text is stored without its
 * line feed; a separate flag records whether one belongs to it, and size() and serialize() both
 * follow that flag. Derived commands set their text and then call terminate(), because the default
 * constructor leaves the flag off.
 */
#include "comm/protocols/application/asciiservice/CAsciiServiceMsg.h"

#include <cstring>

namespace norvane {
namespace protocols {

namespace {
const char LINE_END = 0x0A;
}

CAsciiServiceMsg::CAsciiServiceMsg() : CApplicationMsg(APP_PROT_TYPE_ASCII_SERVICE), terminated_(false) {}

CAsciiServiceMsg::CAsciiServiceMsg(const std::string& content)
    : CApplicationMsg(APP_PROT_TYPE_ASCII_SERVICE), string_(content), terminated_(true)
{
}

CAsciiServiceMsg::CAsciiServiceMsg(const char* content)
    : CApplicationMsg(APP_PROT_TYPE_ASCII_SERVICE), string_(content ? content : ""), terminated_(true)
{
}

CAsciiServiceMsg::~CAsciiServiceMsg() {}

int CAsciiServiceMsg::serialize(char* buf, int len)
{
    if (string_.empty()) {
        return 0;
    }
    // The length must match exactly, since the line feed goes to the last byte: "ping" needs 5,
    // with the text in bytes 0 to 3.
    if (buf == nullptr || len != size()) {
        return -1;
    }
    memcpy(buf, string_.data(), string_.size());
    if (terminated_) {
        buf[len - 1] = LINE_END;
    }
    return 0;
}

int CAsciiServiceMsg::deserialize(char* buf, int len)
{
    if (buf == nullptr || len <= 0) {
        string_.clear();
        return 0;
    }
    if (buf[len - 1] == LINE_END) {
        terminated_ = true;
        // This changes the caller's buffer: the zero replaces the line feed so that the search
        // below stops there. "ok" plus line feed, 3 bytes, becomes the text "ok", and size() is 3
        // again.
        buf[len - 1] = 0;
    }
    // The text ends at the first zero byte, never beyond what arrived.
    const void* zero = memchr(buf, 0, static_cast<size_t>(len));
    size_t textLen = zero ? static_cast<size_t>(static_cast<const char*>(zero) - buf) : static_cast<size_t>(len);
    string_.assign(buf, textLen);
    return 0;
}

long CAsciiServiceMsg::size()
{
    return static_cast<long>(string_.size()) + (terminated_ ? 1 : 0);
}

const char* CAsciiServiceMsg::c_str()
{
    // The pointer is valid only until the text is changed or the message is deleted.
    return string_.c_str();
}

std::string CAsciiServiceMsg::print()
{
    return string_;
}

bool CAsciiServiceMsg::isValid()
{
    return true;
}

int CAsciiServiceMsg::setString(const char* string)
{
    string_ = string ? string : "";
    return 0;
}

int CAsciiServiceMsg::setString(const std::string& string)
{
    string_ = string;
    return 0;
}

void CAsciiServiceMsg::terminate()
{
    terminated_ = true;
}

interfaces::CI2cAddress* CAsciiServiceMsg::getI2cAddress()
{
    // The address remains part of this message, so callers must not delete it.
    return &i2cAddress_;
}

int CAsciiServiceMsg::setI2cAddress(interfaces::CI2cAddress* addr)
{
    i2cAddress_.set(addr);
    return 0;
}

} // namespace protocols
} // namespace norvane
