#ifndef NORVANE_BOARD_PRU_PRU_H
#define NORVANE_BOARD_PRU_PRU_H

#include <cstdint>

namespace norvane {
namespace hardware {

// One PRU core: loads and starts a firmware image on it and maps its data
// memory. The destructor does not stop the core; `stop` does.
class Pru {
public:
    explicit Pru(uint8_t number);
    virtual ~Pru();

    // 0 when the firmware runs; -1 after a line on standard error.
    int start(const char* firmware);
    // 0, or -1 when the driver could not be closed. The data memory is gone afterwards.
    int stop();

    // The first word of the data memory as the firmware keeps it now; only
    // while `pruDataMem_int` is not null.
    unsigned int firstDataWord() const;

    // The core's data memory as 32-bit words while the core is started; null otherwise.
    unsigned int* pruDataMem_int;

private:
    uint8_t pru_num__;
    void* pruDataMem__;
    bool running__;
};

} // namespace hardware
} // namespace norvane

#endif
