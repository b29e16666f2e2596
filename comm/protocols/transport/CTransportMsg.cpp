/*
 * Holds an application message and an address as plain pointers and converts the message to and
 * from bytes. The two directions differ: serialize() writes the protocol byte taken from the
 * message, while deserialize() expects it already removed and picks the message class from
 * applicationProtocol_. That field starts as APP_PROT_TYPE_UNKNOWN, so it has to be set before
 * deserialize() can be told which class to make.
 */
#include "comm/protocols/transport/CTransportMsg.h"

#include "comm/protocols/application/CApplicationMsgFactory.h"
#include "tools/CLogger.h"

namespace norvane {
namespace protocols {

using tools::LOG_LEVEL_BASIC;
using tools::LOG_LEVEL_DEBUG;

CTransportMsg::CTransportMsg() : data_(nullptr), address_(nullptr), applicationProtocol_(APP_PROT_TYPE_UNKNOWN) {}

CTransportMsg::~CTransportMsg() {}

int CTransportMsg::address(interfaces::IHardwareAddr* addr)
{
    // Setting the same address again must not delete it. Any other value, null included, deletes
    // the old one, so an address that was not made with new must not be replaced.
    if (addr != address_) {
        delete address_;
    }
    address_ = addr;
    return 0;
}

interfaces::IHardwareAddr* CTransportMsg::address()
{
    return address_;
}

IApplicationMsg* CTransportMsg::getData()
{
    return data_;
}

int CTransportMsg::setData(IApplicationMsg* msg)
{
    // Checked before the delete, so the held message survives the exception.
    if (msg == nullptr) {
        throw "set Data not successful: Nullpointer received";
    }
    if (msg != data_) {
        delete data_;
    }
    data_ = msg;
    return 0;
}

IApplicationMsg* CTransportMsg::releaseData()
{
    IApplicationMsg* msg = data_;
    // Forgotten here so that a later setData() or deserialize() cannot delete what the caller now
    // owns.
    data_ = nullptr;
    return msg;
}

int CTransportMsg::serialize(char* buf, int len)
{
    LOGGER("serialize", LOG_LEVEL_DEBUG, __FILE__, __LINE__, __FUNCTION__);
    if (data_ == nullptr || buf == nullptr || len < 1) {
        return 0;
    }
    buf[0] = static_cast<char>(data_->getAppProtType());
    LOGGER(static_cast<int>(data_->getAppProtType()), LOG_LEVEL_DEBUG, __FILE__, __LINE__, __FUNCTION__);
    data_->serialize(buf + 1, len - 1);
    return 0;
}

int CTransportMsg::deserialize(char* buf, int len)
{
    LOGGER("deserialize", LOG_LEVEL_DEBUG, __FILE__, __LINE__, __FUNCTION__);
    // The old message goes first, so it is lost even when reading the new one fails.
    delete data_;
    data_ = CApplicationMsgFactory::getInstance(applicationProtocol_);
    if (data_ == nullptr) {
        return -1;
    }
    if (data_->deserialize(buf, len) < 0) {
        delete data_;
        data_ = nullptr;
        return -1;
    }
    return 0;
}

int CTransportMsg::size()
{
    if (data_ == nullptr) {
        LOGGER("_data not defined!", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return -1;
    }
    // Adds the protocol byte: a message of 299 bytes needs a buffer of 300.
    return static_cast<int>(data_->size()) + 1;
}

const char* CTransportMsg::c_str()
{
    return data_ != nullptr ? data_->c_str() : "";
}

bool CTransportMsg::isValid()
{
    return false;
}

} // namespace protocols
} // namespace norvane
