#ifndef NORVANE_COMM_PROTOCOLS_APPLICATION_BINARYSERVICE_CBINARYSERVICEMSG_H
#define NORVANE_COMM_PROTOCOLS_APPLICATION_BINARYSERVICE_CBINARYSERVICEMSG_H

#include <string>

#include "comm/protocols/application/CApplicationMsg.h"
#include "system/interfaces/i2c/CI2cAddress.h"

namespace norvane {
namespace protocols {

// An opaque byte block for a device, in practice a bootloader message.
class CBinaryServiceMsg : public CApplicationMsg {
public:
    CBinaryServiceMsg();
    explicit CBinaryServiceMsg(application_protocol_type_t t);
    virtual ~CBinaryServiceMsg();

    // Replaces the block by a copy of `len` bytes; senders fill it this way.
    int deserialize(char* buf, int len) override;
    int serialize(char* buf, int len) override;
    long size() override;
    std::string print() override;
    const char* c_str() override;
    bool isValid() override;

    char* data();

    interfaces::CI2cAddress* getI2cAddress();
    int setI2cAddress(interfaces::CI2cAddress* addr);

    // The block is owned: a copy would free it a second time.
    CBinaryServiceMsg(const CBinaryServiceMsg&) = delete;
    CBinaryServiceMsg& operator=(const CBinaryServiceMsg&) = delete;

protected:
    char* data_;
    long lengthCharData_;
    interfaces::CI2cAddress i2cAddress_;

    void setBlock_(const char* buf, long len);

private:
    std::string printed__;
};

} // namespace protocols
} // namespace norvane

#endif
