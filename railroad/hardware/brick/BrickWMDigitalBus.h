#ifndef NORVANE_RAILROAD_HARDWARE_BRICK_BRICKWMDIGITALBUS_H
#define NORVANE_RAILROAD_HARDWARE_BRICK_BRICKWMDIGITALBUS_H

#include <deque>
#include <string>

#include "railroad/hardware/brick/BrickWM.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {
class PlugView;
} // namespace trackplan
} // namespace railroadcontrol

namespace hardware {

// Why a brick reports on its decoder slots.
enum brick_return_decoder_reason_t {
    BRICK_RET_DEC_REASON_UNKNOWN = 0,
    BRICK_RET_DEC_REASON_ACC_ARRAY_NO_SPACE_DCC = 1,
    BRICK_RET_DEC_REASON_ACC_ARRAY_EMPTY_DCC = 2,
    BRICK_RET_DEC_REASON_ACC_ARRAY_NO_SPACE_MM = 3,
    BRICK_RET_DEC_REASON_ACC_ARRAY_EMPTY_MM = 4,
    BRICK_RET_DEC_REASON_LOC_ADD_SLOT_DONE = 5,
    BRICK_RET_DEC_REASON_LOC_REM_SLOT_DONE = 6,
    BRICK_RET_DEC_REASON_LOC_ADD_ERR_SLOT_OUT_OF_RANGE = 7,
    BRICK_RET_DEC_REASON_LOC_ADD_ERR_PROTO_TYPE_UNKNOWN = 8,
    BRICK_RET_DEC_REASON_LOC_ADD_ERR_NO_SPEED_STEPS = 9,
    BRICK_RET_DEC_REASON_LOC_ADD_ERR_ADDR_OUT_OF_RANGE = 10,
    BRICK_RET_DEC_REASON_LOC_NO_SPACE_ACCEL_TBL = 11
};

// A brick whose track output carries the digital bus for accessory
// decoders. The brick keeps small arrays of accessory commands; a command
// it has no room for comes back and is sent again once it reports the
// array empty.
class BrickWMDigitalBus : public BrickWM {
public:
    // Returned commands kept per array: a brick that keeps returning them
    // costs bounded memory.
    static constexpr size_t MAX_RETURNED_COMMANDS = 256;

    // Queued commands sent on one array-empty report at most.
    static const size_t COMMANDS_PER_EMPTY_REPORT = 8;

    BrickWMDigitalBus(Brick* brick, int channels);
    ~BrickWMDigitalBus() override;

    std::list<railroadcontrol::IBaseObject*> getObjects() const override;
    // A plug view becomes the plug whose items are sent; 0.
    int addObject(railroadcontrol::IBaseObject* object, int channel) override;
    void updateWorker() override;
    // 0 for a device status message, -1 for any other.
    int processMessageFromBrick(protocols::IApplicationMsg* msg) override;

    // Sends the accessory commands of every addressed digital item of the
    // plug; with `always`, those of their current states. 0.
    int updatePlug(bool always);

protected:
    // The decoder-slot report; shared with the modes built on this one.
    void processDecoderSlotReport_(protocols::RuvoAppMsg* msg);

private:
    // Sends queued commands of one array and, once none is left, the
    // line that tells the brick so.
    void sendQueued__(std::deque<std::string>& queue, const char* emptyLine, const char* noneLeftLog);
    // Keeps a command the brick returned; past the bound the oldest goes,
    // with one log line until the queues drain.
    void keepReturned__(std::deque<std::string>& queue, const char* line);

    railroadcontrol::trackplan::PlugView* plug__;
    std::deque<std::string> commandsSendToBrickDCC__;
    std::deque<std::string> commandsSendToBrickMM__;
    bool returnedDropLogged__ = false;
};

} // namespace hardware
} // namespace norvane

#endif
