/*
 * Turns plug reports from bricks into changes of the manager's plug records. registerPnp__ checks
 * a report and passes it to plugin__, or to unplug__ when it carries NO_SERIAL. Plugging in first
 * files the serial in pnps__ and boxes__, then connects a stored plug object or requests the
 * creation of a new one; the later steps look the brick and box up in those maps, so the filing
 * has to come first. A brick has at most one creation request open, and further new plugs wait in
 * waitingNewPlugsInBrick__. Unplugging the brick's own socket also clears the slots filed under
 * its serial, the open request and the waiting plugs.
 */
#include <algorithm>
#include <memory>
#include <string>

#include "comm/protocols/application/asciiservice/CAsciiServiceMsg.h"
#include "comm/protocols/application/ruvo/RuvoAppMsg.h"
#include "comm/protocols/application/ruvo/RuvoAppMsgPnpId.h"
#include "railroad/hardware/brick/BrickCommands.h"
#include "railroad/hardware/brick/BrickWMMux.h"
#include "railroad/manager/base/BaseManager.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "template/Settings.h"
#include "tools/CLogger.h"
#include "tools/TextTools.h"

namespace norvane {
namespace railroadcontrol {

using hardware::Brick;
using hardware::RailroadBrickController;
using hardware::Serial;
using protocols::RuvoAppMsg;
using tools::CLogger;
using tools::LOG_LEVEL_BASIC;
using trackplan::PlugView;

namespace {

const char* const NO_SERIAL = "0000000000000000";

} // namespace

// Filters a report before it touches the records: null arguments, two brick subtypes, too little
// data and unknown positions end here. The methods it calls use the brick without a further null
// check.
void BaseManager::registerPnp__(Brick* brick, RuvoAppMsg* msg)
{
    if (brick == nullptr || msg == nullptr) {
        CLogger::getInstance()->error("Nullpointer", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return;
    }
    if (brick->getSubtype() == hardware::BRICK_SUBTYPE_E || brick->getSubtype() == hardware::BRICK_SUBTYPE_F) {
        LOGGER("PNP Detect Message ignored!", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return;
    }
    // The size has to be checked before serialNumber reads the serial out of the message.
    if (!hasDataBytes__(brick, msg, protocols::RuvoAppMsgPnpId::SERIAL_SIZE)) {
        return;
    }
    const Serial serial = protocols::RuvoAppMsgPnpId::serialNumber(*msg);
    const int channel = static_cast<int>(msg->componentAssembly());
    // BRICK and CA12 are both valid positions; a number below the first or above the second is
    // logged and dropped, so it can't end up as a plug's channel.
    if (channel < RuvoAppMsg::BRICK || channel > RuvoAppMsg::CA12) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                        "plug report of brick %s for position %d dropped: no such position",
                                        tools::TextTools::escaped(brick->serial().getAsStr()).c_str(), channel);
        return;
    }
    if (serial.getAsStr() != NO_SERIAL) {
        plugin__(brick, channel, serial);
    } else {
        unplug__(brick, channel);
    }
}

// Handles a serial seen at a position. A repeat from the same brick refreshes the controller, a
// serial held by another brick raises a web notification, and in both cases the normal path below
// still runs, so the latest report decides where the plug is filed.
void BaseManager::plugin__(Brick* brick, int channel, const Serial& serial)
{
    const std::string text = tools::TextTools::escaped(serial.getAsStr());
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "plugin %s", text.c_str());
    // Looked up before recordPlugPosition__ runs, because that overwrites the entry and the
    // previous brick could no longer be told from the new one.
    hardware::PnpContainer::iterator seen = pnps__.find(serial);
    if (seen != pnps__.end() && seen->second == brick) {
        LOGGER("ok, eventuell Kontaktverlust", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        // Finds entries filed under channel 0. initHardware__ files a power supply plug outside a
        // box under its reported channel instead, so such a plug is found here if that channel is
        // 0.
        std::map<std::pair<Serial, int>, PlugView*>::iterator view = plugsMap__.find(std::make_pair(serial, 0));
        // A plug in a box works through the box's controller, so it gets none of its own here.
        if (view != plugsMap__.end() && !isInABox__(serial)) {
            initBrickController__(brick, view->second, serial);
        }
    } else if (seen != pnps__.end() && seen->second != nullptr) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Fehler, der Stecker %s war bereits eingesteckt",
               text.c_str());
        sendNotificationToWeb_("Fehler: Ein Stecker mit dieser Kennung ist bereits eingesteckt!",
                               NOTIFICATION_ID_INFO_BRIDGE_ALREADY_PLUGGED, WEB_NOTIFICATION_TYPE_INFO);
    }

    recordPlugPosition__(brick, channel, serial);

    PlugView* plug = dynamic_cast<PlugView*>(findBySerialNumber__(serial));
    if (plug == nullptr) {
        requestUnknownPlug__(brick, channel, serial);
    } else {
        connectKnownPlug__(plug, channel, serial);
    }
}

// Files where a serial sits. pnps__ maps it to the brick, and boxes__ maps a plug in a slot to the
// serial in the brick's own socket. For example, with X in the socket and P reported in a slot,
// boxes__[P] becomes X and pnps__[P] the brick.
void BaseManager::recordPlugPosition__(Brick* brick, int channel, const Serial& serial)
{
    const std::string text = tools::TextTools::escaped(serial.getAsStr());
    if (brick->hasPnpSerial() && channel != RuvoAppMsg::BRICK) {
        // insert_or_assign overwrites an older entry, so a plug moved from one box to another
        // isn't left filed under the first.
        boxes__.insert_or_assign(serial, brick->getPnpSerial());
    } else if (brick->hasPnpSerial()) {
        // When the socket changes from A to B without an unplug report, A's entry has to go or it
        // would still lead to this brick. With an unchanged serial there is nothing stale to
        // erase.
        if (brick->getPnpSerial() != serial) {
            pnps__.erase(brick->getPnpSerial());
        }
        brick->removePnpSerial();
        brick->setPnpSerial(serial);
    } else if (channel != RuvoAppMsg::BRICK) {
        LOGGER("Box-Stecker gemeldet an einer Box, obwohl sich keine Box gemeldet hat", LOG_LEVEL_BASIC, __FILE__,
               __LINE__, __FUNCTION__);
    } else {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Set PNP Serial %s", text.c_str());
        brick->setPnpSerial(serial);
    }
    pnps__[serial] = brick;
}

// Builds a provisional plug that carries the serial and channel. The serial must be set before
// requestPlugCreation__, which reads it back from the plug to detect repeats.
void BaseManager::requestUnknownPlug__(Brick* brick, int channel, const Serial& serial)
{
    LOGGER("unknown plug", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    std::unique_ptr<IBaseObject> object(TRailroadObjectFactory<IBaseObject*>::getInstance()->getObject(OBJECT_TYPE_PLUG));
    PlugView* plug = dynamic_cast<PlugView*>(object.get());
    if (plug == nullptr) {
        return;
    }
    plug->setSerialNumber(serial);
    plug->activate();
    plug->setParValue("channel", channel);
    plug->acceptChange();
    plug->deployChange();
    // Ownership moves from the IBaseObject pointer to a PlugView pointer. Without the release both
    // would delete the same object.
    object.release();
    requestPlugCreation__(brick, std::unique_ptr<PlugView>(plug));
}

// Opens a creation request or queues the plug. Suppose S1 is open: a first report of S2 is queued
// and a second one dropped. Once S1 is closed, another report of S2 deletes the queued copy and
// opens the request for S2. Plugs in the queue are owned by it; in the other cases the plug is
// deleted on return.
void BaseManager::requestPlugCreation__(Brick* brick, std::unique_ptr<PlugView> plug)
{
    // A reference into the map, so the assignment further down updates the brick's stored request.
    std::pair<bool, Serial>& request = newPlugRequest__(brick);
    // Copied, because the plug may be released or deleted while the serial is still needed.
    const Serial serial = plug->serialNumber();
    plug_set_t& waiting = waitingNewPlugsInBrick__[brick];
    // Compared by serial, since requestUnknownPlug__ builds a new PlugView for each report and the
    // pointers would differ.
    const plug_set_t::iterator waitingOne =
        std::find_if(waiting.begin(), waiting.end(), [&](PlugView* other) { return other->serialNumber() == serial; });
    // A plug that bounces in its place is reported again and again; it is
    // created once.
    if (request.first && (request.second == serial || waitingOne != waiting.end())) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "plug %s is already requested or waiting",
               tools::TextTools::escaped(serial.getAsStr()).c_str());
        return;
    }
    if (request.first) {
        LOGGER("brick has new plugs requested now, this one has to wait", LOG_LEVEL_BASIC, __FILE__, __LINE__,
               __FUNCTION__);
        waiting.insert(plug.release());
        return;
    }
    // With no request open, a waiting plug reported again is requested now
    // in place of its waiting copy, which nothing else would move along.
    if (waitingOne != waiting.end()) {
        delete *waitingOne;
        waiting.erase(waitingOne);
    }
    LOGGER("brick has no new plugs requested now", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    request = std::make_pair(true, serial);
    requestNew(plug.get());
}

// Brings a stored plug back into use at its reported channel. The channel is set before
// initHardware__, which reads it from the plug. After that a plug in a slot joins its box, while
// one in the brick's own socket is handled by the working mode its controller now has.
void BaseManager::connectKnownPlug__(PlugView* plug, int channel, const Serial& serial)
{
    plug->setParValue("channel", channel);
    initHardware__(plug);
    int itemType = 0;
    intValue__(plug, "itemType", itemType);
    plug->acceptChange();
    if (channel != RuvoAppMsg::BRICK && isInABox__(serial)) {
        if (!addToBox__(plug, channel, serial)) {
            LOGGER("no brickWM", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        }
    } else if (channel == RuvoAppMsg::BRICK && itemType != trackplan::ITEM_TYPE_BOX) {
        RailroadBrickController* controller = controllerOf__(serial);
        hardware::BrickWM* mode = controller == nullptr ? nullptr : controller->getWorkingMode();
        if (mode != nullptr && mode->getType() == hardware::BRICK_WORKING_MODE_CHARLIE) {
            setCharlieModus__(plug, serial);
        } else if (mode != nullptr && mode->getType() == hardware::BRICK_WORKING_MODE_SWITCH_RAIL) {
            mode->updateWorker();
        } else {
            LOGGER("brick wm is not BrickWMCharlie and not BrickWMSwitchRail", LOG_LEVEL_BASIC, __FILE__, __LINE__,
                   __FUNCTION__);
            // In AC power mode the plug keeps a raw pointer to the working mode of its
            // multiplexer; unplug__ resets it.
            if (mode != nullptr && mode->getType() == hardware::BRICK_WORKING_MODE_MUX &&
                itemType == trackplan::ITEM_TYPE_MUX && Settings::getInstance()->isAcPowerModeUsed()) {
                plug->setMuxAcBwmMux(static_cast<hardware::BrickWMMux*>(mode));
            }
        }
    }
    plug->activate();
}

// Clears a brick after its own socket was emptied. An empty slot report, or a brick without a
// socket serial, changes nothing. The slots go first, then the controller and the socket plug, and
// the brick forgets its serial last.
void BaseManager::unplug__(Brick* brick, int channel)
{
    if (channel != RuvoAppMsg::BRICK || !brick->hasPnpSerial()) {
        return;
    }
    // A copy, as the serial is still needed for the log after removePnpSerial.
    const Serial boxSerial = brick->getPnpSerial();
    for (auto slot = boxes__.begin(); slot != boxes__.end();) {
        if (slot->second != boxSerial) {
            ++slot;
            continue;
        }
        // Copied because both branches erase this entry, which would leave a reference to its key
        // dangling.
        const Serial plugSerial = slot->first;
        // A virtual plug isn't unplugged here: the web side is asked about deleting it, and its
        // link to the box is dropped.
        if (plugSerial.isValidVirtual()) {
            IBaseObject* plug = findBySerialNumber__(plugSerial);
            if (CCommonObject* common = dynamic_cast<CCommonObject*>(plug)) {
                sendAction_(MANAGER_TYPE_WEB, INTERNAL_NOTIFICATION_ACTION_ASK_DELETE_BRICK_E_F_CON_PV,
                            common->getID());
            }
            boxes__.erase(slot);
        } else {
            unplug__(plugSerial);
        }
        // The call to unplug__ erases from boxes__ itself, which invalidates slot, so the scan
        // restarts. With A and C in box X and B in box Y, it removes A, restarts, passes B,
        // removes C, restarts, passes B and ends. Both branches erase the entry, so the loop
        // terminates.
        slot = boxes__.begin();
    }
    RailroadBrickController* controller = controllerOf__(boxSerial);
    if (controller != nullptr) {
        controller->disconnect();
    }
    unplug__(boxSerial);
    // An open request would block creation of further plugs at this brick after it is plugged in
    // again.
    std::map<Brick*, std::pair<bool, Serial>>::iterator request = newPlugInBrick__.find(brick);
    if (request != newPlugInBrick__.end() && request->second.first) {
        request->second = std::make_pair(false, Serial(NO_SERIAL));
    }
    std::map<Brick*, plug_set_t>::iterator waiting = waitingNewPlugsInBrick__.find(brick);
    if (waiting != waitingNewPlugsInBrick__.end()) {
        // The queue owns these plugs through raw pointers, so they are deleted before the set is
        // cleared.
        for (PlugView* plug : waiting->second) {
            delete plug;
        }
        waiting->second.clear();
    }
    brick->setState(hardware::BRICK_SM_UNKNOWN);
    brick->removePnpSerial();
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "unplugged %s",
           tools::TextTools::escaped(boxSerial.getAsStr()).c_str());
}

// Takes one serial out of service. The map entries go even if no plug object is stored for it; the
// object is then inactivated and removed from the power and digital sets. The stored object itself
// is kept.
void BaseManager::unplug__(const Serial& serial)
{
    const std::string text = tools::TextTools::escaped(serial.getAsStr());
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "unplug %s", text.c_str());
    Brick* brick = nullptr;
    hardware::PnpContainer::iterator holder = pnps__.find(serial);
    if (holder == pnps__.end()) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                        "Zu entfernende Serial %s nicht in pnps__ enthalten", text.c_str());
    } else {
        // The brick is kept from the entry before it is erased, because the overcurrent commands
        // below need it. If the serial wasn't filed it stays null, which
        // deactivateOvercurrentDetection__ accepts.
        brick = holder->second;
        pnps__.erase(holder);
    }
    boxes__.erase(serial);
    // A report of the plug's fault must not reach whatever comes next.
    dropHeldShortCircuit__(serial);
    PlugView* plug = dynamic_cast<PlugView*>(findBySerialNumber__(serial));
    if (plug == nullptr) {
        CLogger::getInstance()->error("object not known", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return;
    }
    plug->inactivate();
    int subtype = 0;
    intValue__(plug, "subtype", subtype);
    int state = 0;
    // The state is reset for these three subtypes, and only if the plug has a state value.
    if ((subtype == trackplan::PLUG_TYPE_BOX || subtype == trackplan::PLUG_TYPE_MUX ||
         subtype == trackplan::PLUG_TYPE_CON) &&
        intValue__(plug, "state", state)) {
        plug->setParValue("state", 0);
    }
    if (subtype == trackplan::PLUG_TYPE_MUX) {
        deactivateOvercurrentDetection__(brick);
    }
    // Cleared whatever the plug type and power mode: the link must not
    // outlive the working mode it points to.
    plug->setMuxAcBwmMux(nullptr);
    // erase returns 0 if the plug wasn't in the set, so the command goes out for a plug that was
    // registered as powered.
    if (powerPlugs__.erase(plug) != 0) {
        deactivateOvercurrentDetection__(brick);
    }
    digiPlugs__.erase(plug);
    digiPlugsToAdd__.erase(plug);
    digiPlugsSentAdd__.erase(plug);
    digiPlugsAwaitingSlots__.erase(plug);
}

// Walks the whole object storage and returns the first plug with this serial, or null. The cost
// grows with the number of stored objects of whatever type.
IBaseObject* BaseManager::findBySerialNumber__(const Serial& serial)
{
    for (IBaseObject* obj : objectstorage.objects->elements) {
        PlugView* plug = dynamic_cast<PlugView*>(obj);
        if (plug != nullptr && plug->serialNumber() == serial) {
            return obj;
        }
    }
    return nullptr;
}

std::pair<bool, Serial>& BaseManager::newPlugRequest__(Brick* brick)
{
    // emplace leaves an existing request untouched and adds a closed one for a new brick.
    // References into a std::map stay valid when others are inserted, so callers may hold on to
    // the result.
    return newPlugInBrick__.emplace(brick, std::make_pair(false, Serial(NO_SERIAL))).first->second;
}

bool BaseManager::isInABox__(const Serial& serial) const
{
    std::map<Serial, Serial>::const_iterator box = boxes__.find(serial);
    return box != boxes__.end() && box->second.getAsStr() != NO_SERIAL;
}

// Uses find, as operator[] would add a null controller for an unknown serial. Callers have to
// handle null.
RailroadBrickController* BaseManager::controllerOf__(const Serial& serial) const
{
    std::map<Serial, RailroadBrickController*>::const_iterator found = brickControllers__.find(serial);
    return found != brickControllers__.end() ? found->second : nullptr;
}

// Goes from the plug to its box and on to the box's controller: if boxes__[P] is X, the result is
// the controller filed under X, or null if either step finds nothing.
RailroadBrickController* BaseManager::boxControllerOf__(const Serial& serial) const
{
    std::map<Serial, Serial>::const_iterator box = boxes__.find(serial);
    return box != boxes__.end() ? controllerOf__(box->second) : nullptr;
}

void BaseManager::deactivateOvercurrentDetection__(Brick* brick)
{
    if (brick == nullptr) {
        return;
    }
    protocols::CAsciiServiceMsg line(hardware::BrickCommands::REG_ACT_OCUR_OFF);
    line.terminate();
    sendMessageToBrick__(brick, &line);
}

} // namespace railroadcontrol
} // namespace norvane
