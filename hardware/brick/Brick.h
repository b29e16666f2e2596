#ifndef NORVANE_HARDWARE_BRICK_BRICK_H
#define NORVANE_HARDWARE_BRICK_BRICK_H

#include <cstdint>
#include <deque>

#include "hardware/common/Hardware.h"
#include "hardware/common/I2cHost.h"
#include "template/observer/Observable.h"

// Where a brick (and any bootloader) answers before it has been addressed.
#define BRICK_I2CHOST_STD_ADDRESS 0x7f

namespace norvane {
namespace hardware {

enum brick_state_t {
    BRICK_SM_UNKNOWN = -1,
    BRICK_SM_STATIC = 0,
    BRICK_SM_CHARLIE = 1,
    BRICK_SM_CHARLIE_PULSE = 2,
    BRICK_SM_CHK_SW_RAIL = 3,
    BRICK_SM_DC_PWM_HL = 4,
    BRICK_SM_DC_PWM_HZ = 5,
    BRICK_SM_AC_PWM = 6,
    BRICK_SM_AC_PWM_SYNC = 7,
    BRICK_SM_DIGITAL = 8,
    BRICK_SM_CHANGING_MODE = 255
};

enum brick_subtype_t {
    BRICK_SUBTYPE_UNKNOWN = -1,
    BRICK_SUBTYPE_H = 0,
    BRICK_SUBTYPE_M = 1,
    BRICK_SUBTYPE_L = 2,
    BRICK_SUBTYPE_E = 3,
    BRICK_SUBTYPE_F = 4
};

// A brick on a port of a base: carries the plugs that drive the layout.
class Brick : public Hardware, public I2cHost, public Observable {
public:
    explicit Brick(protocols::CCom* communicator);
    // Frees the messages still kept for later use: whoever takes one out of
    // the list owns it from then on.
    virtual ~Brick();

    // Asks the brick for its serial; 0 also when none came (the serial stays).
    int readSerial() override;
    // Asks the brick for its hardware subtype; 0 also when none came.
    int readSubtype();
    brick_subtype_t getSubtype() const;

    // One message from this brick, owned by the caller, or null.
    protocols::IApplicationMsg* poll();
    // Packets waiting on the whole bus endpoint, -1 without a transporter.
    int queueLength();

    // (17 * base + port + 1) mod 256.
    static uint8_t calculateBrickAddress(uint8_t base, uint8_t port);

    // 0 when the message went out; the caller keeps `msg`.
    int sendMsgToBrick(protocols::IApplicationMsg* msg);

    void setState(brick_state_t state);
    brick_state_t getState() const;
    int getStateAsInt() const;

    Serial getPnpSerial() const;
    int setPnpSerial(const Serial& serial);
    bool hasPnpSerial() const;
    void removePnpSerial();

    bool operator!=(Brick& other);

    Brick(const Brick&) = delete;
    Brick& operator=(const Brick&) = delete;

    // Device messages that came while a particular reply was awaited,
    // oldest first, for the base manager.
    std::deque<protocols::IApplicationMsg*> receivedMsgsForLaterUse;

private:
    // The information types and log texts of one "blInfo" question.
    struct InfoRequest {
        const char* request;
        int awaitedType;
        const char* storedAppMsgText;
        const char* storedMsgText;
        const char* missingText;
    };
    // Sends the question and polls up to 10 times; the awaited reply is
    // handed to `take` and deleted, others are kept for later use.
    void askBrick__(const InfoRequest& info, void (Brick::*take)(protocols::IApplicationMsg*));
    void takeSerial__(protocols::IApplicationMsg* reply);
    void takeSubtype__(protocols::IApplicationMsg* reply);

    Serial pnpSerial__;
    brick_state_t state__;
    brick_subtype_t subtype__;
};

} // namespace hardware
} // namespace norvane

#endif
