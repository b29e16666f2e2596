#ifndef NORVANE_COMM_PROTOCOLS_APPLICATION_ASCIISERVICE_CASCIISERVICEMSG_H
#define NORVANE_COMM_PROTOCOLS_APPLICATION_ASCIISERVICE_CASCIISERVICEMSG_H

#include <string>

#include "comm/protocols/application/CApplicationMsg.h"
#include "system/interfaces/i2c/CI2cAddress.h"

namespace norvane {
namespace protocols {

// One text command line for a device; on the wire the text and, when
// terminated, a line feed, without a terminating zero.
class CAsciiServiceMsg : public CApplicationMsg {
public:
    CAsciiServiceMsg();
    explicit CAsciiServiceMsg(const std::string& content);
    explicit CAsciiServiceMsg(const char* content);
    virtual ~CAsciiServiceMsg();

    int serialize(char* buf, int len) override;
    int deserialize(char* buf, int len) override;
    long size() override;
    const char* c_str() override;
    std::string print() override;
    bool isValid() override;

    int setString(const char* string);
    int setString(const std::string& string);
    void terminate();

    interfaces::CI2cAddress* getI2cAddress();
    int setI2cAddress(interfaces::CI2cAddress* addr);

protected:
    interfaces::CI2cAddress i2cAddress_;
    std::string string_;
    bool terminated_;
};

} // namespace protocols
} // namespace norvane

#endif
