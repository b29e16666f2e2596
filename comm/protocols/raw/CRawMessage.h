#ifndef NORVANE_COMM_PROTOCOLS_RAW_CRAWMESSAGE_H
#define NORVANE_COMM_PROTOCOLS_RAW_CRAWMESSAGE_H

#include "comm/protocols/raw/IRawMsg.h"

namespace norvane {
namespace protocols {

// A plain byte block as read from or written to a device.
class CRawMessage : public IRawMsg {
public:
    CRawMessage();
    virtual ~CRawMessage();

    // Copies the block into `buf`; -1 when `buf` is shorter than the block.
    int serialize(char* buf, int len) override;
    // Replaces the block by a copy of `len` bytes; -1 for null or `len` <= 0.
    int deserialize(char* buf, int len) override;
    int size() override;
    // The device address is borrowed, not owned.
    interfaces::IHardwareAddr* address() override;
    int address(interfaces::IHardwareAddr* addr) override;

    const char* raw() const;

protected:
    char* raw_;
    int len_;
    interfaces::IHardwareAddr* addr_;

private:
    CRawMessage(const CRawMessage&);
    CRawMessage& operator=(const CRawMessage&);
};

} // namespace protocols
} // namespace norvane

#endif
