/*
 * Routes transfers to attached devices by address, standing in for a hardware bus. The bus must be
 * opened and an address selected with connect() before send() or receive() can succeed; the
 * selection then holds for all later transfers. Both look the device up anew each time, so a
 * device that changes its address or presence is found, or missed, from the next transfer on.
 * Counters and the optional transfer record are updated along the way.
 */
#include "simulation/CSimulatedBus.h"

#include <algorithm>

#include "system/interfaces/i2c/CI2cAddress.h"

namespace norvane {
namespace simulation {

namespace {
const long GENERAL_CALL = 0;
const long NO_DEVICE = -1;
} // namespace

CSimulatedBus::CSimulatedBus()
    : interfaces::CInterface(interfaces::INTERFACE_TYPE_I2C), open__(false), selected__(NO_DEVICE), recording__(false)
{
}

CSimulatedBus::~CSimulatedBus() {}

void CSimulatedBus::attach(std::shared_ptr<CSimulatedDevice> device)
{
    if (device) {
        devices__.push_back(device);
    }
}

void CSimulatedBus::detach(const std::shared_ptr<CSimulatedDevice>& device)
{
    // remove() only moves the kept entries forward; erase() then drops the tail. A device attached
    // twice loses both entries, and an unknown one changes nothing.
    devices__.erase(std::remove(devices__.begin(), devices__.end(), device), devices__.end());
}

CSimulatedDevice* CSimulatedBus::find(int address) const
{
    for (const std::shared_ptr<CSimulatedDevice>& device : devices__) {
        // When two present devices share an address, the one attached first answers. An absent
        // device is passed over and does not hide a later one.
        if (device->isPresent() && device->address() == address) {
            return device.get();
        }
    }
    return nullptr;
}

int CSimulatedBus::open(interfaces::interface_connection_type_t)
{
    open__ = true;
    return 0;
}

int CSimulatedBus::close()
{
    open__ = false;
    return 0;
}

int CSimulatedBus::connect(interfaces::IHardwareAddr* address)
{
    interfaces::CI2cAddress* i2c = dynamic_cast<interfaces::CI2cAddress*>(address);
    // A null or non-I2C address fails here and leaves the earlier selection in force. Whether a
    // device answers on the address shows only at the transfer.
    if (i2c == nullptr || address->type() != interfaces::INTERFACE_TYPE_I2C) {
        return -1;
    }
    selected__ = i2c->i2c();
    return 0;
}

int CSimulatedBus::disconnect()
{
    // The selected address is kept, so transfers still work afterwards.
    return 0;
}

int CSimulatedBus::send(const char* data, int length)
{
    if (!open__ || data == nullptr || length <= 0) {
        return -1;
    }
    // Counted and recorded before the device is looked up, so a write that nobody answers appears
    // in both, but adds nothing to bytesWritten.
    ++statistics__.writes;
    record__(true, data, length);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(data);
    if (selected__ == GENERAL_CALL) {
        // Copies, as a device may change the list of devices in answer.
        std::vector<std::shared_ptr<CSimulatedDevice>> devices = devices__;
        for (const std::shared_ptr<CSimulatedDevice>& device : devices) {
            if (device->isPresent()) {
                device->busWrite(bytes, length, true);
            }
        }
        // A general call succeeds with the full length whatever the devices return, even with none
        // present. The bytes count once, not per device.
        statistics__.bytesWritten += length;
        return length;
    }
    CSimulatedDevice* device = find(static_cast<int>(selected__));
    if (device == nullptr) {
        return -1;
    }
    int written = device->busWrite(bytes, length, false);
    if (written > 0) {
        statistics__.bytesWritten += written;
    }
    return written;
}

int CSimulatedBus::receive(char* buffer, int size)
{
    if (!open__ || buffer == nullptr || size <= 0 || selected__ == GENERAL_CALL) {
        return -1;
    }
    // A read from an unanswered address still counts as a read. Unlike a write, it is recorded
    // only once a device has given bytes, and with just those bytes.
    ++statistics__.reads;
    CSimulatedDevice* device = find(static_cast<int>(selected__));
    if (device == nullptr) {
        return -1;
    }
    int read = device->busRead(reinterpret_cast<uint8_t*>(buffer), size);
    if (read > 0) {
        statistics__.bytesRead += read;
        record__(false, buffer, read);
    }
    return read;
}

int CSimulatedBus::broadcast(const char* data, int length)
{
    interfaces::CI2cAddress generalCall(GENERAL_CALL);
    // This replaces the selected address, and receive() refuses the general call, so a device must
    // be connected again before the next read.
    connect(&generalCall);
    return send(data, length);
}

const CSimulatedBus::statistics_t& CSimulatedBus::statistics() const
{
    return statistics__;
}

void CSimulatedBus::resetStatistics()
{
    statistics__ = statistics_t();
}

void CSimulatedBus::setRecording(bool on)
{
    recording__ = on;
}

const std::vector<CSimulatedBus::transfer_t>& CSimulatedBus::transfers() const
{
    return transfers__;
}

void CSimulatedBus::clearTransfers()
{
    transfers__.clear();
}

void CSimulatedBus::record__(bool write, const char* data, int length)
{
    if (recording__) {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(data);
        transfers__.push_back({write, selected__, std::vector<uint8_t>(bytes, bytes + length)});
    }
}

} // namespace simulation
} // namespace norvane
