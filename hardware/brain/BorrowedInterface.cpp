/*
 * Passes each bus call straight through to one channel fixed at construction and returns that
 * channel's own result, keeping no state besides the pointer.
 */
#include "hardware/brain/BorrowedInterface.h"

namespace norvane {
namespace hardware {

// The channel must be non-null and outlive the last call made here, since each method dereferences
// it.
BorrowedInterface::BorrowedInterface(interfaces::IInterface* channel) : channel__(channel) {}

// Leaves channel__ alone; its owner deletes it.
BorrowedInterface::~BorrowedInterface() {}

int BorrowedInterface::open(interfaces::interface_connection_type_t role)
{
    return channel__->open(role);
}

int BorrowedInterface::close()
{
    return channel__->close();
}

int BorrowedInterface::connect(interfaces::IHardwareAddr* address)
{
    return channel__->connect(address);
}

int BorrowedInterface::disconnect()
{
    return channel__->disconnect();
}

int BorrowedInterface::send(const char* data, int length)
{
    return channel__->send(data, length);
}

int BorrowedInterface::receive(char* buffer, int size)
{
    return channel__->receive(buffer, size);
}

int BorrowedInterface::broadcast(const char* data, int length)
{
    return channel__->broadcast(data, length);
}

interfaces::interface_type_t BorrowedInterface::type()
{
    return channel__->type();
}

} // namespace hardware
} // namespace norvane
