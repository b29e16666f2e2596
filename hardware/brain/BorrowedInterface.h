#ifndef NORVANE_HARDWARE_BRAIN_BORROWEDINTERFACE_H
#define NORVANE_HARDWARE_BRAIN_BORROWEDINTERFACE_H

#include "system/interfaces/IInterface.h"

namespace norvane {
namespace hardware {

// Hands a channel that someone else owns to a bus endpoint, which deletes
// the channel it was given: deleting this one leaves the real channel alone.
class BorrowedInterface : public interfaces::IInterface {
public:
    explicit BorrowedInterface(interfaces::IInterface* channel);
    virtual ~BorrowedInterface();

    int open(interfaces::interface_connection_type_t role) override;
    int close() override;
    int connect(interfaces::IHardwareAddr* address) override;
    int disconnect() override;
    int send(const char* data, int length) override;
    int receive(char* buffer, int size) override;
    int broadcast(const char* data, int length) override;
    interfaces::interface_type_t type() override;

private:
    interfaces::IInterface* channel__;
};

} // namespace hardware
} // namespace norvane

#endif
