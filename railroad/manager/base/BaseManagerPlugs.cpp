/*
 * Sets up the hardware side of a plug and takes it down when its object is removed. initHardware__
 * finds the brick through pnps__ and, once the plug has master data, either gives the brick's
 * controller a working mode or joins the plug to the controller of its box. initBrickController__
 * chooses the mode by item type first and by subtype otherwise. newPlugReceived__ closes a brick's
 * creation request or starts the next waiting one. On removal the plug is unplugged while its
 * object still exists, and the object is dropped afterwards.
 */
#include <memory>

#include "comm/protocols/application/ruvo/RuvoAppMsg.h"
#include "parameter/JsonConverter.h"
#include "railroad/hardware/brick/BrickCommands.h"
#include "railroad/hardware/brick/BrickWMBox.h"
#include "railroad/hardware/brick/BrickWMCharlie.h"
#include "railroad/hardware/brick/BrickWMTrain.h"
#include "railroad/manager/base/BaseManager.h"
#include "railroad/railroadobjects/views/CalibrationView.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "template/Settings.h"
#include "tools/CLogger.h"
#include "tools/TextTools.h"

namespace norvane {
namespace railroadcontrol {

using hardware::Brick;
using hardware::RailroadBrickController;
using hardware::Serial;
using tools::LOG_LEVEL_BASIC;
using trackplan::PlugView;

namespace {

const char* const NO_SERIAL = "0000000000000000";

} // namespace

// Sets a plug up according to what is known of it. Without a brick it is made inactive, without
// master data the data is requested, and otherwise its controller or box is prepared. The serial
// must already be filed in pnps__ and boxes__ for a plugged-in plug to be recognised.
void BaseManager::initHardware__(PlugView* plug)
{
    const Serial serial = plug->serialNumber();
    int channel = 0;
    intValue__(plug, "channel", channel);
    // emplace keeps a brick already filed. An unknown serial gets a null entry, which records that
    // the object was set up without a brick; forgetPlug__ removes such entries.
    Brick* brick = pnps__.emplace(serial, nullptr).first->second;
    if (brick != nullptr) {
        if (!plug->hasMasterData()) {
            requestPlugData__(plug);
            // This leaves before the plug is entered in plugsMap__, so the setup has to run again
            // once the data is there.
            return;
        }
        newPlugReceived__(serial);
        // The default name is tried for virtual plugs other than CON, and the update is sent only
        // if the helper reports true.
        if (serial.isValidVirtual() && plug->getSubtype() != trackplan::PLUG_TYPE_CON &&
            setTerminalBlockPVDefaultName__(plug)) {
            plug->acceptChange();
            sendUpdate__(plug, RUVOIZE_UPDATE);
            plug->deployChange();
        }
        plug->initPlugType();
        if (!isInABox__(serial)) {
            initBrickController__(brick, plug, serial);
            // A plug that became known after its plug-in (created, or its
            // master data read) gets its kind here, or never.
            setCharlieModus__(plug, serial);
            if (plug->getSubtype() == trackplan::PLUG_TYPE_POWERSUPPLY && Settings::getInstance()->isPureDigital()) {
                addDigiPlug__(plug);
            }
        } else {
            addToBox__(plug, channel, serial);
        }
        plug->activate();
    } else {
        plug->initPlugType();
        // A plug without a brick can't supply power or wait for slots, so it leaves both sets.
        powerPlugs__.erase(plug);
        digiPlugsAwaitingSlots__.erase(plug);
        plug->inactivate();
    }
    // A power supply plug outside a box is filed under its own channel, others under 0. At channel
    // 3 a free supply S becomes (S, 3); in a box, or with a sensor plug, the key is (S, 0).
    const bool ownChannel = plug->getSubtype() == trackplan::PLUG_TYPE_POWERSUPPLY && !isInABox__(serial);
    plugsMap__[std::make_pair(serial, ownChannel ? channel : 0)] = plug;
    int partner = 0;
    // Zero or a negative number means there is no partner to connect.
    if (intValue__(plug, "connectedPlug", partner) && partner > 0) {
        findAndConnectPlug__(plug, partner);
    }
}

// Joins a plug to the controller of the box it sits in. False means that the box has no controller
// or working mode yet. True doesn't prove that the plug was added, because modes other than box
// and multiplexer are passed over.
bool BaseManager::addToBox__(PlugView* plug, int channel, const Serial& serial)
{
    RailroadBrickController* box = boxControllerOf__(serial);
    if (box == nullptr || box->getWorkingMode() == nullptr) {
        return false;
    }
    hardware::BrickWM* mode = box->getWorkingMode();
    if (mode->getType() == hardware::BRICK_WORKING_MODE_BOX) {
        box->addObject(plug, channel);
        logKindResult__(static_cast<hardware::BrickWMBox*>(mode)->setModus(plug->produceWMModus(), serial),
                        "box modus is undefined now", "could not set box modus");
        LOGGER("bWM-modus set", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    } else if (mode->getType() == hardware::BRICK_WORKING_MODE_MUX) {
        box->addObject(plug, channel);
        // A train set on the track before its multiplexer was set up would
        // never start it: the track joins the train's multiplexer plugs now.
        int trainId = 0;
        if (Settings::getInstance()->isPureDigital() && intValue__(plug, "trainID", trainId) && trainId != 0) {
            const auto carried = pureDigiTrainPlugInMuxMap__.find(trainId);
            // The end check comes first, since carried can't be dereferenced without an entry.
            // With trainID 7, the track is added if train 7 has no entry or its entry lacks the
            // pair of this plug and 0.
            if (carried == pureDigiTrainPlugInMuxMap__.end() || carried->second.count(std::make_pair(plug, 0)) == 0) {
                updatePureDigitalTrackPlug__(plug, 0, trainId);
            }
        }
    }
    return true;
}

// Passes the plug's kind to a Charlie working mode. With no controller, no mode or another mode it
// does nothing, so callers needn't check first.
void BaseManager::setCharlieModus__(PlugView* plug, const Serial& serial)
{
    RailroadBrickController* controller = controllerOf__(serial);
    hardware::BrickWM* mode = controller == nullptr ? nullptr : controller->getWorkingMode();
    if (mode != nullptr && mode->getType() == hardware::BRICK_WORKING_MODE_CHARLIE) {
        logKindResult__(static_cast<hardware::BrickWMCharlie*>(mode)->setModus(plug->produceWMModus(), serial),
                        "wm modus is undefined now", "could not set box modus");
    }
}

// Connects the brick and gives its controller the mode that suits the plug. The mode is set before
// the plug is added, and updateWorker comes after both.
void BaseManager::initBrickController__(Brick* brick, PlugView* plug, const Serial& pnpSerial)
{
    // A reference to the map's pointer, so a newly made controller is stored at once. Later calls
    // for the same serial reuse it.
    RailroadBrickController*& controller = brickControllers__[pnpSerial];
    if (controller == nullptr) {
        controller = new RailroadBrickController();
    }
    controller->connect(brick);
    int itemType = 0;
    intValue__(plug, "itemType", itemType);
    // The item type wins over the subtype: boxes and multiplexers are finished here and don't
    // reach the switch.
    if (itemType == trackplan::ITEM_TYPE_BOX || itemType == trackplan::ITEM_TYPE_MUX) {
        const bool mux = itemType == trackplan::ITEM_TYPE_MUX;
        controller->setWorkingMode(mux ? hardware::BRICK_WORKING_MODE_MUX : hardware::BRICK_WORKING_MODE_BOX, brick, 0);
        controller->addObject(plug, 0);
        controller->updateWorker();
        if (mux) {
            setUpDigiTrackConnection__(controller, plug);
        }
        return;
    }
    int subtype = 0;
    if (!intValue__(plug, "subtype", subtype)) {
        tools::CLogger::getInstance()->error("No subtype: Subtype expected", LOG_LEVEL_BASIC, __FILE__, __LINE__,
                                             __FUNCTION__);
        return;
    }
    hardware::brick_working_mode_type_t mode = hardware::BRICK_WORKING_MODE_DUMMY;
    int channels = 0;
    switch (subtype) {
    case trackplan::PLUG_TYPE_POWERSUPPLY:
        mode = hardware::BRICK_WORKING_MODE_TRAIN;
        channels = 1;
        break;
    case trackplan::PLUG_TYPE_SENSOR:
        mode = hardware::BRICK_WORKING_MODE_SWITCH_RAIL;
        channels = 1;
        break;
    // These three share one mode; the plug's own kind is passed on afterwards by
    // setCharlieModus__.
    case trackplan::PLUG_TYPE_ACCESSORY:
    case trackplan::PLUG_TYPE_TURNOUT:
    case trackplan::PLUG_TYPE_SIGNAL:
        mode = hardware::BRICK_WORKING_MODE_CHARLIE;
        break;
    case trackplan::PLUG_TYPE_BOX:
    case trackplan::PLUG_TYPE_CON:
        LOGGER("PLUG_TYPE_BOX oder PLUG_TYPE_CON", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        mode = hardware::BRICK_WORKING_MODE_BOX;
        break;
    case trackplan::PLUG_TYPE_DIGITALBUS:
        mode = hardware::BRICK_WORKING_MODE_DIGITALBUS;
        channels = 1;
        break;
    default:
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
               "No brick working mode is defined for this plug subtype %d", subtype);
        // A subtype without a mode leaves the controller disconnected. The brick is told to go
        // inactive if the serial is still filed in pnps__.
        controller->disconnect();
        if (pnps__.find(pnpSerial) != pnps__.end()) {
            sendAsciiMessageToId__(pnpSerial, "%s", hardware::BrickCommands::RUVO_MODE_INACTIVE);
            sendAsciiMessageToId__(pnpSerial, "%s", hardware::BrickCommands::sysmode(hardware::BRICK_SM_STATIC).c_str());
        }
        return;
    }
    controller->setWorkingMode(mode, brick, channels);
    controller->addObject(plug, 0);
    // The cast gives null for other modes, so calibration applies to train mode alone.
    hardware::BrickWMTrain* train = dynamic_cast<hardware::BrickWMTrain*>(controller->getWorkingMode());
    if (train != nullptr) {
        // The key joins plug, brick and voltage. Values stored for a plug on one brick aren't used
        // on another brick or under another voltage setting.
        auto stored = calibrations__.find(
            std::make_tuple(plug->getID(), brick->serial().getAsStr(), Settings::getInstance()->getVoltage()));
        if (stored != calibrations__.end() && stored->second->viewObjectModel() != nullptr) {
            train->setCalibration(stored->second->viewObjectModel());
        }
    }
    // Runs after the calibration is set, so the worker is updated with it in place.
    controller->updateWorker();
    if (mode == hardware::BRICK_WORKING_MODE_TRAIN) {
        setUpDigiTrackConnection__(controller, plug);
    }
}

// Moves a brick's creation requests along. With S1 requested and S2 waiting, a call for S1 closes
// the request and returns; a later call for a serial on this brick finds none open and requests
// S2. A call for a different serial leaves an open request as it is.
void BaseManager::newPlugReceived__(const Serial& serial)
{
    hardware::PnpContainer::iterator holder = pnps__.find(serial);
    if (holder == pnps__.end() || holder->second == nullptr) {
        return;
    }
    Brick* brick = holder->second;
    std::pair<bool, Serial>& request = newPlugRequest__(brick);
    if (request.first) {
        PlugView* plug = dynamic_cast<PlugView*>(findBySerialNumber__(serial));
        if (plug != nullptr && request.second == serial) {
            int itemType = 0;
            int notification = 0;
            intValue__(plug, "itemType", itemType);
            if ((itemType == trackplan::ITEM_TYPE_BOX || itemType == trackplan::ITEM_TYPE_MUX) &&
                intValue__(plug, "notification", notification)) {
                plug->setParValue("notification", 1);
            }
            request = std::make_pair(false, Serial(NO_SERIAL));
        }
        return;
    }
    std::map<Brick*, plug_set_t>::iterator waiting = waitingNewPlugsInBrick__.find(brick);
    if (waiting == waitingNewPlugsInBrick__.end() || waiting->second.empty()) {
        return;
    }
    // Takes ownership before the entry is erased. The provisional plug is deleted on return, after
    // requestNew has used it.
    std::unique_ptr<PlugView> next(*waiting->second.begin());
    waiting->second.erase(waiting->second.begin());
    request = std::make_pair(true, next->serialNumber());
    requestNew(next.get());
}

// Removes the object named by a command. The removal is passed on first, then a plug is unplugged,
// and the object goes last because unplugging still reads its serial and channel.
int BaseManager::processRemoveRequest_(IMessage* msg)
{
    LOGGER("start", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    std::unique_ptr<ICommand> cmd(msg->cmd());
    const Json::Value* id = parameter::JsonConverter::member(*cmd->content(), "id");
    // An absent or non-integer id becomes 0, and the lookup below decides whether such an object
    // exists.
    const int objectId = id != nullptr && id->isInt() ? id->asInt() : 0;
    IBaseObject* obj = objectstorage.objects->findObject(objectId, cmd->subject());
    if (obj == nullptr) {
        LOGGER("object is not in the storage anymore", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        LOGGER("end", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return 0;
    }
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "remove %d", objectId);
    const int type = static_cast<int>(cmd->subject());
    passRemoveOn_(cmd.get(), msg->sender());
    PlugView* plug = dynamic_cast<PlugView*>(obj);
    if (type == OBJECT_TYPE_PLUG && plug != nullptr) {
        unplugRemovedPlug__(plug);
    }
    removeObject_(cmd.get());
    LOGGER("end", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    return 0;
}

// Takes a plug that still has a brick out of service. One without a brick or without a channel
// value needs nothing here.
void BaseManager::unplugRemovedPlug__(PlugView* plug)
{
    const Serial serial = plug->serialNumber();
    hardware::PnpContainer::iterator holder = pnps__.find(serial);
    int channel = 0;
    if (holder == pnps__.end() || holder->second == nullptr || !intValue__(plug, "channel", channel)) {
        return;
    }
    LOGGER("plug uplugged", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    Brick* brick = holder->second;
    // Only the plug in the brick's own socket takes the brick's mode with it;
    // a plug in a slot of a box or a CON leaves its slot alone.
    if (!brick->hasPnpSerial() || brick->getPnpSerial() != serial) {
        unplug__(serial);
        return;
    }
    // These commands are addressed by serial, and unplug__ takes that serial out of pnps__, so
    // they go out first.
    sendAsciiMessageToId__(serial, "%s", hardware::BrickCommands::RUVO_MODE_INACTIVE);
    sendAsciiMessageToId__(serial, "%s", hardware::BrickCommands::sysmode(hardware::BRICK_SM_STATIC).c_str());
    // The brick overload also clears the slots, the open request and the waiting plugs.
    unplug__(brick, protocols::RuvoAppMsg::BRICK);
}

} // namespace railroadcontrol
} // namespace norvane
