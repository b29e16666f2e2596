/*
 * Holds calibration values in an array that starts out as zeros. Both setters go through
 * setValue(), which does the range check and the notification.
 */
#include "hardware/common/ACCalibration.h"

namespace norvane {
namespace hardware {

ACCalibration::ACCalibration() : values__() {}

ACCalibration::ACCalibration(const ACCalibration* other) : values__()
{
    if (other != nullptr && other != this) {
        for (unsigned int i = 0; i < NUM_CALIBRATION_VALUES; ++i) {
            values__[i] = other->values__[i];
        }
    }
}

ACCalibration::~ACCalibration() {}

int ACCalibration::setValue(unsigned int index, unsigned int value)
{
    if (index >= NUM_CALIBRATION_VALUES) {
        return -1;
    }
    // Compared before the overwrite, and announced after it, so an observer that reads back gets
    // the new value.
    bool changed = values__[index] != value;
    values__[index] = value;
    if (changed) {
        notify();
    }
    return 0;
}

int ACCalibration::setValueFromTwoBytes(unsigned int index, uint8_t msB, uint8_t lsB)
{
    // Bytes 0x12 and 0x34 give 0x12 * 256 + 0x34 = 0x1234; the result never exceeds 65535.
    return setValue(index, static_cast<unsigned int>(msB) * 256U + lsB);
}

unsigned int ACCalibration::getValue(unsigned int index) const
{
    return index < NUM_CALIBRATION_VALUES ? values__[index] : 0U;
}

} // namespace hardware
} // namespace norvane
