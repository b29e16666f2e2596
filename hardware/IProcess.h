#ifndef NORVANE_HARDWARE_IPROCESS_H
#define NORVANE_HARDWARE_IPROCESS_H

namespace norvane {
namespace hardware {

// What a forked process runs.
class IProcess {
public:
    virtual ~IProcess() {}
    virtual int run() = 0;

protected:
    IProcess() {}
};

} // namespace hardware
} // namespace norvane

#endif
