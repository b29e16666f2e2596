// Feeds device status messages, as two bricks would send them, to the base
// manager's dispatch: plug reports, occupancy states held back or passed on,
// sync requests, decoder slots, restarts, overcurrents, AC calibrations and
// anything else for the bricks' controllers, and the binary EEPROM messages
// of plugs being read. The input is a list of messages, each one byte
// choosing the brick (its high bit: an EEPROM message), one byte of length
// and the message's bytes as they come off the bus. The manager has neither
// queues nor a board: it works on what it is handed and sends nowhere.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "comm/protocols/application/binaryservice/CBinaryEepromMsg.h"
#include "comm/protocols/application/ruvo/RuvoAppMsg.h"
#include "hardware/brick/Brick.h"
#include "railroad/manager/base/BaseManager.h"
#include "railroad/manager/base/tests/BaseManagerAccess.h"
#include "railroad/railroadobjects/CCommonObject.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "testsupport/FuzzInput.h"
#include "testsupport/InstantDelay.h"

using namespace norvane::railroadcontrol;
using norvane::hardware::Brick;
using norvane::protocols::RuvoAppMsg;

namespace {

// More messages than this in one input only slow the run down.
constexpr int MOST_MESSAGES = 32;

// A brick off the bus: its serial is known, it is never asked.
class KnownBrick : public Brick {
public:
    explicit KnownBrick(const char* serial) : Brick(nullptr), text__(serial) {}
    int readSerial() override
    {
        serial_ = norvane::hardware::Serial(text__);
        return 0;
    }

private:
    const char* text__;
};

// A plug the store knows, so that reports of it set up a working mode.
void addKnownPlug(BaseManagerAccess& access, int id, const char* serial, int subtype, int itemType)
{
    trackplan::PlugView* plug = new trackplan::PlugView();
    plug->setParValue("id", id);
    plug->setParValue("subtype", subtype);
    plug->setParValue("itemType", itemType);
    plug->setParValue("serialNumber", serial);
    plug->setParValue("itemShortDescription", "plug");
    plug->acceptChange();
    plug->deployChange();
    access.objects().add(plug);
}

// A plug in a slot of the brick whose master data is being read.
void addPlugBeingRead(BaseManagerAccess& access, Brick* brick, int id, const char* serial, int channel)
{
    trackplan::PlugView* plug = new trackplan::PlugView();
    plug->setParValue("id", id);
    plug->setParValue("serialNumber", serial);
    plug->setParValue("channel", channel);
    plug->acceptChange();
    plug->deployChange();
    access.objects().add(plug);
    access.pnps()[norvane::hardware::Serial(serial)] = brick;
    access.initHardware(plug);
}

// The high bit of the byte that chooses the brick.
constexpr uint8_t EEPROM_MESSAGE = 0x80;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    norvane::testsupport::quietLogger();
    // The train mode's set-up waits for its bricks: here it costs no time.
    norvane::testsupport::InstantDelay instant;
    // The bricks outlive the manager, as the board's do.
    std::vector<std::unique_ptr<Brick>> bricks;
    bricks.emplace_back(new KnownBrick("RB01000000000001"));
    bricks.emplace_back(new KnownBrick("RB01000000000002"));
    BaseManager manager(nullptr, true);
    BaseManagerAccess access(manager);
    addKnownPlug(access, 1, "PL01000000000001", trackplan::PLUG_TYPE_POWERSUPPLY, 0);
    addKnownPlug(access, 2, "BX01000000000001", trackplan::PLUG_TYPE_MUX, trackplan::ITEM_TYPE_MUX);
    addKnownPlug(access, 3, "PL01000000000003", trackplan::PLUG_TYPE_TURNOUT, 0);
    addPlugBeingRead(access, bricks[0].get(), 4, "PL01000000000011", 1);
    addPlugBeingRead(access, bricks[0].get(), 5, "PL01000000000012", 2);

    size_t at = 0;
    for (int taken = 0; taken < MOST_MESSAGES && at + 2 <= size; ++taken) {
        Brick* brick = bricks[data[at] % bricks.size()].get();
        const bool eeprom = (data[at] & EEPROM_MESSAGE) != 0;
        size_t length = data[at + 1];
        at += 2;
        if (length > size - at) {
            length = size - at;
        }
        std::vector<char> bytes(data + at, data + at + length);
        at += length;
        if (eeprom) {
            norvane::protocols::CBinaryEepromMsg msg;
            if (msg.deserialize(bytes.data(), static_cast<int>(bytes.size())) == 0) {
                access.processBinary(brick, &msg);
            }
            continue;
        }
        RuvoAppMsg msg;
        if (msg.deserialize(bytes.data(), static_cast<int>(bytes.size())) == 0) {
            access.dispatch(brick, &msg);
        }
    }

    std::deque<IBaseObject*> stored(access.objects().elements.begin(), access.objects().elements.end());
    for (IBaseObject* object : stored) {
        access.objects().remove(object);
        delete dynamic_cast<CCommonObject*>(object);
    }
    return 0;
}
