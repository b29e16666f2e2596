#ifndef NORVANE_COMM_ADDRESS_ADDRESS_H
#define NORVANE_COMM_ADDRESS_ADDRESS_H

#include <cstdint>
#include <string>

#include "comm/Serial.h"
#include "comm/address/IAddress.h"

namespace norvane {
namespace railroadcontrol {

// A manager process: which manager (its manager type) on which controller
// board (the board's serial). Text form {"responsible":n,"serial":"..."}.
class Address : public IAddress {
public:
    // The manager type of no known manager; nothing routes to it.
    static constexpr uint8_t RESPONSIBLE_UNKNOWN = 9;

    // Manager 0 on the zero serial.
    Address();
    Address(hardware::Serial serial, uint8_t responsible);
    Address(const Address& other);
    virtual ~Address();
    Address& operator=(const Address& other);

    uint8_t type() const;
    uint8_t getResponsible() const;
    hardware::Serial serial() const;

    // Equal ids and equal serial texts.
    bool operator==(const Address& other) const;

    std::string serialize() const override;
    // Text that is no address object leaves the address as it was, after a log
    // line. The manager id is kept in 8 bits.
    void deserialize(const char* text) override;
    // As deserialize, but a manager id outside 0..255, which would wrap into
    // another manager's, refuses the text: false then, after a log line, and
    // the address stays as it was.
    bool deserializeInRange(const char* text);
    int serializedLength() const override;

protected:
    uint8_t responsible_;
    hardware::Serial serial_;

private:
    // False only when `refuseOutOfRange` refuses the manager id.
    bool read__(const char* text, bool refuseOutOfRange);
    // Reads the members of text in the form serialize writes; false for any other text.
    static bool readFast__(const char* text, long long& responsible, std::string& serial);
};

} // namespace railroadcontrol
} // namespace norvane

#endif
