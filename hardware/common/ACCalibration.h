#ifndef NORVANE_HARDWARE_COMMON_ACCALIBRATION_H
#define NORVANE_HARDWARE_COMMON_ACCALIBRATION_H

#include <cstdint>

#include "template/observer/Observable.h"

#define NUM_CALIBRATION_VALUES 11

namespace norvane {
namespace hardware {

// The 11 values of a brick's AC look-up table; observers hear of every
// value that really changes.
class ACCalibration : public Observable {
public:
    ACCalibration();
    // Copies the values of `other` without telling anyone.
    explicit ACCalibration(const ACCalibration* other);
    virtual ~ACCalibration();

    // 0, or -1 for an index above 10 (nothing changes then).
    int setValue(unsigned int index, unsigned int value);
    // The brick sends its values most significant byte first.
    int setValueFromTwoBytes(unsigned int index, uint8_t msB, uint8_t lsB);
    // 0 for an index above 10.
    unsigned int getValue(unsigned int index) const;

private:
    uint32_t values__[NUM_CALIBRATION_VALUES];
};

} // namespace hardware
} // namespace norvane

#endif
