#ifndef NORVANE_RAILROAD_HARDWARE_BRICK_BRICKWM_H
#define NORVANE_RAILROAD_HARDWARE_BRICK_BRICKWM_H

#include <cstdint>
#include <list>
#include <string>

#include "hardware/base/IBaseObject.h"
#include "hardware/brick/Brick.h"

namespace norvane {
namespace protocols {
class IApplicationMsg;
class RuvoAppMsg;
} // namespace protocols

namespace hardware {

enum brick_working_mode_type_t {
    BRICK_WORKING_MODE_TRAIN = 0,
    BRICK_WORKING_MODE_SWITCH_RAIL = 1,
    BRICK_WORKING_MODE_BOX = 2,
    BRICK_WORKING_MODE_CHARLIE = 3,
    BRICK_WORKING_MODE_DIGITALBUS = 4,
    BRICK_WORKING_MODE_MUX = 5,
    BRICK_WORKING_MODE_DUMMY = 6
};

// What a brick is told and how its messages are read, for the plug it
// carries. This base sends command lines with retries and reads device
// messages, keeping all others for the base manager. On its own it is the
// dummy mode, which releases a brick found in its bootloader back into its
// application firmware.
class BrickWM {
public:
    enum brick_wm_bootloader_state_t {
        BOOTLOADER_STATE_INIT = 0,
        BOOTLOADER_STATE_CHECK_CRC = 1,
        BOOTLOADER_STATE_SEND_BL_MODE = 2,
        BOOTLOADER_STATE_WAIT_FOR_REPLY = 3,
        BOOTLOADER_STATE_SEND_APP_MODE = 4,
        BOOTLOADER_STATE_SEND_RESET = 5,
        BOOTLOADER_STATE_POLL_STATUS = 6
    };

    // The longest command line a brick takes.
    static const int MAX_LINE_LENGTH = 98;
    // Sends of one message after the first before it is given up.
    static const int SEND_RETRIES = 101;
    // Polls of one read before it ends without a device message.
    static const int MAX_POLLS_PER_READ = 16;
    // Turns between two status requests while the release waits.
    static const int STATUS_REQUEST_TURNS = 10;
    // How long the release waits for the bootloader's next idle reply.
    static const int RELEASE_PATIENCE_S = 30;

    // The brick is not owned.
    BrickWM(Brick* brick, brick_working_mode_type_t type);
    virtual ~BrickWM();

    // The objects this mode drives.
    virtual std::list<railroadcontrol::IBaseObject*> getObjects() const;
    virtual int addObject(railroadcontrol::IBaseObject* object, int channel);
    // Lets go of an object that is about to be deleted; a mode that holds
    // none does nothing.
    virtual void removeObject(railroadcontrol::IBaseObject* object);
    // Tells the brick what it must now know.
    virtual void updateWorker();
    // One device message of this brick; 0 when handled. The caller keeps it.
    virtual int processMessageFromBrick(protocols::IApplicationMsg* msg);

    brick_working_mode_type_t getType() const;

    // Formats one command line and sends it: the result of
    // processMessageToBrick_, or -1 without sending for a line longer than
    // MAX_LINE_LENGTH. A text from a view, the database or a browser is
    // handed over as the argument of "%s", never as the format.
    int processAsciiMessageToBrick(const char* format, ...) const __attribute__((format(printf, 2, 3)));

    // One bootloader reply: 1 once the release sequence has ended, else 0.
    int processBootloaderMessage(protocols::IApplicationMsg* msg);
    // One turn while the release waits: the periodic status request. 1
    // when the bootloader has not answered within RELEASE_PATIENCE_S and
    // the release is given up, else 0.
    int task();

    BrickWM(const BrickWM&) = delete;
    BrickWM& operator=(const BrickWM&) = delete;

protected:
    void setType_(brick_working_mode_type_t type);
    // Sends with up to SEND_RETRIES retries: 100 minus the failed tries, -1
    // when all failed. The caller keeps the message.
    int processMessageToBrick_(protocols::IApplicationMsg* msg) const;
    // The next device message of the brick, owned by the caller, or null;
    // messages of other protocols met on the way are kept for later.
    protocols::RuvoAppMsg* readRuvoMsgFromBrick_() const;
    // Logs how many lines a plug view produced, then logs and sends each
    // non-empty one unchanged.
    void sendLines_(const std::list<std::string>& lines) const;
    // Whether a device message carries at least `count` data bytes; a
    // shorter one is logged with the brick and its information type.
    bool hasDataBytes_(const protocols::RuvoAppMsg& msg, int count) const;
    // The low 12 bits of key or contact bits as "0"/"1", bit 11 first.
    static std::string keyBitsText_(int bits);

    Brick* brick_;

private:
    void setBootloaderState__(brick_wm_bootloader_state_t state);
    // Sends one bootloader command; `mode` is the parameter of a mode request.
    void sendBootloaderCommand__(int command, int mode = 0);
    // The step after an idle reply; 1 when the sequence has ended.
    int stepAfterIdle__();
    void restartPatience__();

    brick_wm_bootloader_state_t bootloaderState__;
    brick_wm_bootloader_state_t bootloaderLastState__;
    int taskCounter__;
    brick_working_mode_type_t type__;
    // When the release last made progress, on the process clock.
    uint64_t lastProgressUs__;
};

} // namespace hardware
} // namespace norvane

#endif
