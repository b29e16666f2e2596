#ifndef NORVANE_BOARD_GPIO_BEAGLE_GPIO_H
#define NORVANE_BOARD_GPIO_BEAGLE_GPIO_H

#include <linux/spi/spidev.h>

#include <cstdint>
#include <mutex>
#include <string>

// The header pins of the board, driven through the memory-mapped GPIO and
// pad-control registers, and SPI transfers. On the simulated board the
// registers live in a file of the simulation folder (SimulatedGpioFile).
// Pin writes read, change and rewrite a whole register that other pins share
// (the status LED's with base power): the threads of one process do so one
// at a time. Two processes that drive pins of one GPIO module at the same
// time can still lose a change.
class Beagle_GPIO {
public:
    enum Beagle_GPIO_Status {
        kFail = 0,
        kSuccess = 1
    };

    enum Beagle_GPIO_Direction {
        kINPUT = 0,
        kOUTPUT = 1
    };

    enum Beagle_GPIO_Registers {
        kREVISION = 0x000,
        kSYSCONFIG = 0x010,
        kIRQSTATUS_RAW_0 = 0x024,
        kIRQSTATUS_RAW_1 = 0x028,
        kIRQSTATUS_0 = 0x02C,
        kIRQSTATUS_1 = 0x030,
        kIRQSTATUS_SET_0 = 0x034,
        kIRQSTATUS_SET_1 = 0x038,
        kIRQSTATUS_CLR_0 = 0x03C,
        kIRQSTATUS_CLR_1 = 0x040,
        kIRQWAKEN_0 = 0x044,
        kIRQWAKEN_1 = 0x048,
        kSYSSTATUS = 0x114,
        kCTRL = 0x130,
        kOE = 0x134,
        kDATAIN = 0x138,
        kDATAOUT = 0x13C,
        kLEVELDETECT0 = 0x140,
        kLEVELDETECT1 = 0x144,
        kRISINGDETECT = 0x148,
        kFALLINGDETECT = 0x14C,
        kDEBOUNCEENABLE = 0x150,
        kDEBOUNCINGTIME = 0x154,
        kCLEARDATAOUT = 0x190,
        kSETDATAOUT = 0x194
    };

    enum GPIO_Pins {
        P8_1, P8_2, P8_3, P8_4, P8_5, P8_6, P8_7, P8_8, P8_9, P8_10,
        P8_11, P8_12, P8_13, P8_14, P8_15, P8_16, P8_17, P8_18, P8_19, P8_20,
        P8_21, P8_22, P8_23, P8_24, P8_25, P8_26, P8_27, P8_28, P8_29, P8_30,
        P8_31, P8_32, P8_33, P8_34, P8_35, P8_36, P8_37, P8_38, P8_39, P8_40,
        P8_41, P8_42, P8_43, P8_44, P8_45, P8_46,
        P9_1, P9_2, P9_3, P9_4, P9_5, P9_6, P9_7, P9_8, P9_9, P9_10,
        P9_11, P9_12, P9_13, P9_14, P9_15, P9_16, P9_17, P9_18, P9_19, P9_20,
        P9_21, P9_22, P9_23, P9_24, P9_25, P9_26, P9_27, P9_28, P9_29, P9_30,
        P9_31, P9_32, P9_33, P9_34, P9_35, P9_36, P9_37, P9_38, P9_39, P9_40,
        P9_41, P9_42, P9_43, P9_44, P9_45, P9_46
    };

    static constexpr int PIN_COUNT = 92;
    static constexpr int GPIO_MODULE_COUNT = 4;
    static constexpr int SPI_BUFFER_SIZE = 65536;

    // GPIO module of each pin, its bit there (-1 for pins without GPIO) and
    // the offset of its pad register in the control module (0 for none).
    static const int GPIO_Pin_Bank[PIN_COUNT];
    static const int GPIO_Pin_Id[PIN_COUNT];
    static const unsigned long GPIO_Pad_Control[PIN_COUNT];
    static const unsigned long GPIO_Control_Module_Registers;
    static const unsigned long GPIO_Base[GPIO_MODULE_COUNT];

    Beagle_GPIO();
    ~Beagle_GPIO();

    Beagle_GPIO_Status configurePin(GPIO_Pins pin, Beagle_GPIO_Direction direction);
    Beagle_GPIO_Status enablePinInterrupts(GPIO_Pins pin, bool enable);
    Beagle_GPIO_Status writePin(GPIO_Pins pin, unsigned char value);
    unsigned char readPin(GPIO_Pins pin);

    void openSPI(unsigned char mode, unsigned char bits, unsigned long speed, unsigned short delay);
    void closeSPI();
    // One full-duplex transfer of `size` bytes (at most SPI_BUFFER_SIZE) from
    // the address `buffer`; the received bytes land in the receive buffer.
    void sendSPIBuffer(unsigned long buffer, int size);

    bool isActive() const;

    Beagle_GPIO(const Beagle_GPIO&) = delete;
    Beagle_GPIO& operator=(const Beagle_GPIO&) = delete;

private:
    static void printError__(const std::string& message);
    bool usable__(GPIO_Pins pin) const;
    volatile uint32_t* gpioRegister__(GPIO_Pins pin, Beagle_GPIO_Registers reg) const;
    void setPadMode7__(GPIO_Pins pin);

    // Serialises the read-modify-write sequences on the registers.
    std::mutex m_registerLock;
    bool m_active;
    int m_gpio_fd;
    // The registers are 32 bits wide on the board's processor.
    volatile uint32_t* m_controlModule;
    volatile uint32_t* m_gpio[GPIO_MODULE_COUNT];
    int m_spi_fd;
    unsigned char* m_spi_buffer_rx;
    unsigned char m_spi_mode;
    unsigned char m_spi_bits;
    unsigned long m_spi_speed;
    unsigned short m_spi_delay;
    struct spi_ioc_transfer m_spi_ioc_tr;
};

#endif
