/*
 * Handles objects that arrive new or changed, connects them with plugs, plan elements and models,
 * and passes the result on. processNew_ and processUpdates_ sort out containers, hold single
 * objects in unprocessedObjects_ until the catalogues are there, and then branch by type.
 * Requested values become current through acceptChange; undeployed ones are sent and then settled
 * by deployChange. Steps that ask what was requested must therefore run before the accept. Plugs
 * take a path of their own, as the base manager reports them too. Events of observed trains and
 * plugs come back through processUpdate.
 */
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "comm/MasterData.h"
#include "railroad/manager/plan/TrackplanManager.h"
#include "railroad/railroadobjects/catalogues/TrackElementCatalogue.h"
#include "railroad/railroadobjects/views/AccessoryView.h"
#include "railroad/railroadobjects/views/ElementView.h"
#include "railroad/railroadobjects/views/MicroElementView.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "railroad/railroadobjects/views/PowerSupplyView.h"
#include "railroad/railroadobjects/views/SensorSwitchView.h"
#include "railroad/railroadobjects/views/SignalView.h"
#include "railroad/railroadobjects/views/TrainView.h"
#include "railroad/railroadobjects/views/TurnoutView.h"

namespace norvane {
namespace railroadcontrol {

using tools::LOG_LEVEL_BASIC;
using trackplan::PlugView;

namespace {

// Plugs of these two item types are not connected to an item by the plug handlers below.
const int PLUG_ITEM_TYPE_BOX = 4;
const int PLUG_ITEM_TYPE_MUX = 5;
// Settings subtypes whose change makes processObjectNotifications__ run processTrackplan_ again.
const int SETTING_PURE_DIGITAL = 41;
const int SETTING_MIDDLE_RAIL = 44;
const int SETTING_SIGNAL_SYSTEM = 13;

// The decimal number a text begins with; `fallback` for any other text.
long numberIn(const char* text, long fallback)
{
    if (text == nullptr || *text == '\0') {
        return fallback;
    }
    char* end = nullptr;
    // "12a" gives 12 and "0" gives 0, while "a12" leaves `end` at the start and gives the
    // fallback. A number too large for a long is clamped by strtol and does not give the fallback.
    const long value = std::strtol(text, &end, 10);
    return end == text ? fallback : value;
}

// Null stands for a missing parameter or property, which numberIn accepts as "no number".
const char* textOf(ITrackplanObject* obj, const char* name)
{
    parameter::IPar* par = obj->getPar(name);
    parameter::IProp* value = par != nullptr ? par->getP("value") : nullptr;
    return value != nullptr ? value->asChar() : nullptr;
}

bool isBoxOrMux(long itemType)
{
    return itemType == PLUG_ITEM_TYPE_BOX || itemType == PLUG_ITEM_TYPE_MUX;
}

// The requested values of the object's parameters, as text by name.
std::map<std::string, std::string> requestedValues(ITrackplanObject* obj)
{
    // Copied as strings because the requests are gone once the object accepts them, and
    // sendPlugChanges__ compares against them after that. A requested value without text is kept
    // as an empty string, so it still counts as reported.
    std::map<std::string, std::string> values;
    for (size_t i = 0; i < obj->countPar(); ++i) {
        parameter::IPar* par = obj->getPar(i);
        parameter::IProp* value = par != nullptr ? par->getP("value") : nullptr;
        if (value != nullptr && value->requested() && par->name() != nullptr) {
            const char* text = value->ReqAsChar();
            values[par->name()] = text != nullptr ? text : "";
        }
    }
    return values;
}

} // namespace

void TrackplanManager::acceptAndSend__(ITrackplanObject* obj)
{
    // Accepting can leave values undeployed, so it comes before that test. Deploying follows the
    // send because it clears the mark. An object without any open change causes no message.
    if (obj->requested()) {
        obj->acceptChange();
    }
    if (obj->undeployed()) {
        sendUpdate__(obj, RUVOIZE_UPDATE);
        obj->deployChange();
    }
}

// Containers that are not single objects carry nothing for the plan but the
// track element catalogue, which the trackplan takes.
bool TrackplanManager::takeContainer__(ITrackplanObject* obj, int type)
{
    // True tells the caller that the object is dealt with and must not go on as a single one. This
    // also holds for other catalogues and for one that fails the cast.
    if (obj->containerType() == parameter::CONTAINER_TYPE_SINGLE) {
        return false;
    }
    if (obj->containerType() == parameter::CONTAINER_TYPE_CATALOGUE && type == CATALOGUE_TYPE_TRACKPLANELEMENTTYPES) {
        if (TrackElementCatalogue* catalogue = dynamic_cast<TrackElementCatalogue*>(obj)) {
            trackplan_.setTrackplanElementCatalogue(catalogue);
        }
    }
    return true;
}

int TrackplanManager::processNew_(ITrackplanObject* obj)
{
    const int type = typeOf_(obj);
    // Containers go before the catalogue check, since a catalogue arrives this way itself and must
    // not be queued to wait for the catalogues.
    if (takeContainer__(obj, type)) {
        return 0;
    }
    if (!isCataloguesReceived__()) {
        unprocessedObjects_[UNPROCESSED_NEW].push_back(obj);
    } else {
        // Open changes a new object brings along are settled here, so that requested() and
        // undeployed() in the cases below tell what the steps after this point have changed.
        if (obj->requested()) {
            LOGGER("Requested Object hier angekommen, oh Wunder!", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            LOGGER(intOf__(obj, "id"), LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            obj->acceptChange();
        }
        if (obj->undeployed()) {
            LOGGER("Undeployed Object hier angekommen, oh Wunder!", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            obj->deployChange();
        }
        if (type != OBJECT_TYPE_TRACKPLANELEMENT && type != OBJECT_TYPE_TRACKPLANMICROELEMENT &&
            type != OBJECT_TYPE_SETTINGS) {
            addInternChangeable__(obj);
        }
        switch (type) {
        case OBJECT_TYPE_TURNOUT:
        case OBJECT_TYPE_SIGNAL:
            // A turnout gets its model before it is joined to its element and plug.
            if (type == OBJECT_TYPE_TURNOUT) {
                obj->createViewObjectModel();
            }
            processNewItemWithElementID__(obj);
            processNewItemWithPlugID__(obj);
            if (obj->requested()) {
                obj->acceptChange();
            }
            // Sent only if joining left something undeployed, unlike accessories and power
            // supplies, which are sent in full each time.
            if (obj->undeployed()) {
                sendUpdate__(obj, RUVOIZE_FULL);
                obj->deployChange();
            }
            break;
        case OBJECT_TYPE_ACCESSORY:
        case OBJECT_TYPE_POWERSUPPLY:
            processNewItemWithElementID__(obj);
            processNewItemWithPlugID__(obj);
            sendUpdate__(obj, RUVOIZE_FULL);
            break;
        case OBJECT_TYPE_TRACKPLANELEMENT:
        case OBJECT_TYPE_TRACKPLANMICROELEMENT:
            tempSaveCounter__ = 0;
            break;
        case OBJECT_TYPE_BLOCK:
            break;
        case OBJECT_TYPE_TRAIN:
            processNewTrain__(obj);
            break;
        case OBJECT_TYPE_MEASURE:
            processNewMeasure__(obj);
            break;
        case OBJECT_TYPE_SENSOR:
            LOGGER("new Sensor received", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            processNewItemWithElementID__(obj);
            processNewItemWithPlugID__(obj);
            if (SensorSwitchView* sensor = dynamic_cast<SensorSwitchView*>(obj)) {
                // Done before the send, so that whatever the connection changes in the sensor is
                // part of the message.
                connectSensorToMicroElement__(sensor);
                sendUpdate__(obj, RUVOIZE_FULL);
            }
            break;
        case OBJECT_TYPE_PLUG:
            processNewPlug__(obj);
            break;
        case OBJECT_TYPE_SETTINGS:
            // Interpreted before the send, so that anything this changes in the setting goes out
            // with it.
            obj->managerInterpreter();
            sendUpdate__(obj, RUVOIZE_FULL);
            break;
        case OBJECT_TYPE_CALIBRATION:
            LOGGER("calibration received", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            break;
        default:
            if (obj->requested()) {
                obj->createViewObjectModel();
                acceptAndSend__(obj);
            }
            break;
        }
    }
    // This is also reached by objects that were just put in the queue, so the GUI is given them
    // even while the catalogues are still awaited.
    if (type == OBJECT_TYPE_TURNOUT || type == OBJECT_TYPE_SIGNAL || type == OBJECT_TYPE_TRACKPLANELEMENT ||
        type == OBJECT_TYPE_TRACKPLANMICROELEMENT || type == OBJECT_TYPE_LAYER) {
        sendToGUI(obj, RUVOIZE_FULL);
    }
    return 0;
}

void TrackplanManager::processNewTrain__(ITrackplanObject* obj)
{
    // A train starts inactive, whatever it was stored with. This comes before the command is built
    // and before the undeployed test, so that receivers get the changed value and the database is
    // reached if it left something to store.
    set__(obj, "active", 0);
    TrainView* train = dynamic_cast<TrainView*>(obj);
    if (train != nullptr) {
        // The model has to be created before the tracker controller is given it.
        train->createViewObjectModel();
        trackerController_.addTrain(train->viewObjectModel());
    }
    std::unique_ptr<ICommand> cmd(CCommandFactory::getInstance(CMD_TYPE_SET, OBJECT_TYPE_TRAIN, obj->containerType(),
                                                               obj, RUVOIZE_FULL));
    sendTo_(MANAGER_TYPE_WEB, cmd.get());
    sendTo_(MANAGER_TYPE_BASE, cmd.get());
    if (obj->undeployed()) {
        sendTo_(MANAGER_TYPE_DATABASE, cmd.get());
    }
    // Deploying any earlier would clear the mark that decides whether the database gets the train.
    obj->deployChange();
    if (train != nullptr) {
        // Registered last, so that events raised during the set-up do not make processUpdate send
        // the train again.
        train->registerObserver(this);
    }
}

void TrackplanManager::processNewPlug__(ITrackplanObject* obj)
{
    PlugView* plug = dynamic_cast<PlugView*>(obj);
    if (plug == nullptr) {
        return;
    }
    // Boxes and muxes skip both the connecting and the message to the GUI; they are only observed.
    if (!isBoxOrMux(intOf__(plug, "itemType"))) {
        // Such a bridge hangs on another plug and is not connected to an item here. With
        // subSubtype "2" and connectedPlug 17 it is only logged and its flag stays as it is; with
        // connectedPlug 0 it goes through connectPlug__ like other plugs.
        const bool goxOnMux = plug->getItemSubtype() == trackplan::ITEM_SUBTYPE_BRIDGE_GOX &&
                              numberIn(textOf(plug, "subSubtype"), 0) == 2 && intOf__(plug, "connectedPlug") >= 1;
        if (goxOnMux) {
            LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "BRIDGE-GOX:%ld connected to MUX-AC:%ld",
                   intOf__(plug, "id"), intOf__(plug, "connectedPlug"));
        } else if (connectPlug__(plug) == -1) {
            // A plug that could not be connected must not go on naming an item, and the raised
            // flag calls for the dialog in the browser.
            set__(plug, "connectedItem", 0);
            plug->setNotification(true);
        } else {
            plug->setNotification(false);
        }
        sendToGUI(plug, RUVOIZE_FULL);
    }
    plug->registerObserver(this);
}

int TrackplanManager::processUpdates_(ITrackplanObject* obj)
{
    const int type = typeOf_(obj);
    if (takeContainer__(obj, type)) {
        return 0;
    }
    if (!isCataloguesReceived__()) {
        // Once in the queue is enough: the object holds every change.
        std::deque<ITrackplanObject*>& held = unprocessedObjects_[UNPROCESSED_UPDATE];
        if (std::find(held.begin(), held.end(), obj) == held.end()) {
            held.push_back(obj);
        }
        return 0;
    }
    switch (type) {
    case OBJECT_TYPE_TURNOUT: {
        TurnoutView* turnout = dynamic_cast<TurnoutView*>(obj);
        // The order matters. plugChange__ has to see the plugID while it is still requested, so
        // the accept waits until the end. The model is updated once plug and type have been dealt
        // with.
        plugChange__(obj, turnout != nullptr ? turnout->viewObjectModel() : nullptr);
        checkTypeChange__(obj);
        obj->updateViewObjectModel();
        forwardPlug__(obj);
        if (obj->requested()) {
            LOGGER("turnout requested", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            obj->acceptChange();
        }
        if (obj->undeployed()) {
            LOGGER("turnout undeployed", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            sendUpdate__(obj, RUVOIZE_UPDATE);
            obj->deployChange();
        }
        break;
    }
    case OBJECT_TYPE_SIGNAL:
    case OBJECT_TYPE_ACCESSORY:
    case OBJECT_TYPE_SENSOR: {
        LOGGER(type == OBJECT_TYPE_SIGNAL ? "signal" : type == OBJECT_TYPE_ACCESSORY ? "accessory" : "sensor",
               LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        // Each view class offers its model through its own method, so the class is found by
        // casting. If no cast fits, null is handed on to plugChange__.
        Observable* model = nullptr;
        if (SignalView* signal = dynamic_cast<SignalView*>(obj)) {
            model = signal->viewObjectModel();
        } else if (AccessoryView* accessory = dynamic_cast<AccessoryView*>(obj)) {
            model = accessory->viewObjectModel();
        } else if (SensorSwitchView* sensor = dynamic_cast<SensorSwitchView*>(obj)) {
            model = sensor->viewObjectModel();
        }
        plugChange__(obj, model);
        checkTypeChange__(obj);
        obj->updateViewObjectModel();
        if (type == OBJECT_TYPE_SIGNAL) {
            forwardPlug__(obj);
        }
        acceptAndSend__(obj);
        break;
    }
    case OBJECT_TYPE_TRACKPLANELEMENT: {
        // Has to run while the coordinates are still requested; once they are accepted, the move
        // can no longer be noticed.
        positionChange__(obj, {"x1", "y1"});
        ElementView* element = dynamic_cast<ElementView*>(obj);
        // The turnout is looked up by the requested id, as the accept comes only afterwards. An id
        // without a turnout makes no connection here but is accepted all the same.
        if (element != nullptr && requested__(obj, "itemID")) {
            TurnoutView* turnout =
                findView__<TurnoutView>(obj->getPar("itemID")->getP("value")->ReqAsLong(), OBJECT_TYPE_TURNOUT);
            if (turnout != nullptr) {
                connectTurnoutToElement__(turnout, element);
            }
        }
        acceptAndSend__(obj);
        break;
    }
    case OBJECT_TYPE_TRACKPLANMICROELEMENT:
        positionChange__(obj, {"x1", "y1", "x2", "y2"});
        if (requested__(obj, "itemID")) {
            // Here the id is accepted first, so that connectToItem__ finds it as the current
            // value. acceptAndSend__ then takes the remaining requests.
            obj->getPar("itemID")->acceptChange();
            if (MicroElementView* micro = dynamic_cast<MicroElementView*>(obj)) {
                connectToItem__(micro);
            }
        }
        acceptAndSend__(obj);
        break;
    case OBJECT_TYPE_POWERSUPPLY: {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "board time stamp %d", getBoardTimestamp());
        PowerSupplyView* supply = dynamic_cast<PowerSupplyView*>(obj);
        // A power supply is reconnected on every update, not just when its plugID is requested.
        // After a negative result the plugID is cleared, so that it names no plug it is not joined
        // to.
        if (reconnectItem__(obj, supply != nullptr ? supply->viewObjectModel() : nullptr) < 0) {
            LOGGER("error connecting", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            set__(obj, "plugID", 0);
        }
        if (obj->hasViewObjectModel()) {
            obj->updateViewObjectModel();
        }
        obj->acceptChange();
        sendUpdate__(obj, RUVOIZE_UPDATE);
        obj->deployChange();
        break;
    }
    case OBJECT_TYPE_TRAIN:
        obj->updateViewObjectModel();
        if (obj->requested()) {
            obj->acceptChange();
        }
        if (obj->undeployed()) {
            sendUpdate__(obj, RUVOIZE_UPDATE);
            obj->deployChange();
        }
        break;
    case OBJECT_TYPE_MEASURE:
        processUpdatedMeasure__(obj);
        break;
    case OBJECT_TYPE_PLUG:
        processUpdatedPlug__(obj);
        break;
    case OBJECT_TYPE_SETTINGS:
        // Accepted first so that managerInterpreter works with the new values. Then the
        // notifications waiting in the object are worked off, and acceptAndSend__ picks up
        // whatever these steps have changed.
        obj->acceptChange();
        obj->managerInterpreter();
        processObjectNotifications__(obj);
        acceptAndSend__(obj);
        break;
    case OBJECT_TYPE_CALIBRATION:
        LOGGER("calibration received", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        break;
    default:
        obj->updateViewObjectModel();
        acceptAndSend__(obj);
        break;
    }
    return 0;
}

// The dialog flag is decided here and in the browsers; the base manager only
// carries it. One set here that has not reached it yet is newer than the
// value its report brings back, and stays.
bool TrackplanManager::keepOwnFlag__(ITrackplanObject* plug)
{
    parameter::IPar* par = plug->getPar("notification");
    parameter::IProp* flag = par != nullptr ? par->getP("value") : nullptr;
    // The own flag is kept only if it is both unsent and contradicted. An unsent true stays
    // against a reported false, while a reported true agrees with it and is accepted like any
    // other value.
    if (flag == nullptr || !flag->undeployed() || !flag->requested() || flag->ReqAsBool() == flag->asBool()) {
        return false;
    }
    // Dropping the request keeps a later acceptChange of the whole plug from bringing the reported
    // value in.
    par->refuseChange();
    return true;
}

void TrackplanManager::processUpdatedPlug__(ITrackplanObject* obj)
{
    // Without a received message the change counts as not coming from the base manager.
    const bool fromOwner = rxMsg_ != nullptr && rxMsg_->sender().type() == MANAGER_TYPE_BASE;
    // This must precede requestedValues, so that a refused flag is not listed as reported. Both
    // must precede the steps below, which accept requests and would leave nothing to record.
    const bool flagKept = fromOwner && keepOwnFlag__(obj);
    const std::map<std::string, std::string> reported =
        fromOwner ? requestedValues(obj) : std::map<std::string, std::string>();
    PlugView* plug = dynamic_cast<PlugView*>(obj);
    if (plug == nullptr) {
        LOGGER("Object is not a Plug!", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    } else if (!plug->hasViewObjectModel()) {
        LOGGER("has no viewObjectModel, let's find one", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        // The tests below read the current subtype, so the requested one has to be accepted first.
        if (parameter::IPar* subtype = plug->getPar("subtype")) {
            subtype->acceptChange();
        }
        if (!isBoxOrMux(intOf__(plug, "itemType"))) {
            // With subtype 0 no connection is tried; the flag is requested and the item cleared
            // straight away.
            if (intOf__(plug, "subtype") == 0) {
                if (parameter::IProp* flag = plug->notification()) {
                    flag->request(true);
                }
                set__(plug, "connectedItem", 0);
            } else if (!PlugView::isMultiComponent(plug) || PlugView::isObjPureDigitalPowerSupplyPV(plug)) {
                // Plugs with several components do not get here, except those that
                // isObjPureDigitalPowerSupplyPV picks out.
                if (connectPlug__(plug) == -1) {
                    // The subtype was not 0 above, so it can be 0 here only if it was reset during
                    // connectPlug__. A failure that leaves the subtype standing has no further
                    // effect at this point.
                    if (intOf__(plug, "subtype") == 0) {
                        set__(plug, "connectedItem", 0);
                        // Switched off first, so that switching it on is a change even for a flag
                        // that was already set.
                        plug->setNotification(false);
                        plug->setNotification(true);
                    }
                } else {
                    LOGGER("maybe a viewObjectModel is present now", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
                }
            } else if (plug->isBridgePEV() && requested__(plug, "timeStamp")) {
                // Settled on the spot, so that a new time stamp alone does not cause a message in
                // sendPlugChanges__.
                acceptAndDeploy__(plug, "timeStamp");
            }
        }
    }
    obj->updateViewObjectModel();
    sendPlugChanges__(obj, reported, flagKept);
}

// The base manager owns the plugs and reported `reported`: those values are
// kept here, and only what this manager changed goes on, to the browsers and
// back to the base manager. Its report reached the web manager by itself; shown
// again from here, it could arrive after a newer one and undo a change the
// browser made meanwhile. Sent back, a change of ours that crossed the report
// in flight would be passed to and fro between the two without end. A flag
// kept over the report goes to the base manager alone, which shows it to the
// browsers when it takes it: shown in full from here, the plug's other values,
// older than the report, could undo newer ones there.
void TrackplanManager::sendPlugChanges__(ITrackplanObject* plug, const std::map<std::string, std::string>& reported,
                                         bool flagKept)
{
    // Either the change did not come from the base manager or its report requested nothing, so
    // there is nothing to hold back.
    if (reported.empty() && !flagKept) {
        acceptAndSend__(plug);
        return;
    }
    if (plug->requested()) {
        plug->acceptChange();
    }
    for (const std::pair<const std::string, std::string>& entry : reported) {
        parameter::IPar* par = plug->getPar(entry.first.c_str());
        parameter::IProp* value = par != nullptr ? par->getP("value") : nullptr;
        const char* now = value != nullptr ? value->asChar() : nullptr;
        // Settles a value that still equals the report, so that it is not sent. Suppose subtype
        // "3" and connectedItem "8" were reported and connectedItem now stands at "0": subtype is
        // deployed here, while connectedItem differs, stays undeployed and goes out below.
        if (now != nullptr && value->undeployed() && entry.second == now) {
            par->deployChange();
        }
    }
    // Nothing of this manager's own is left. Staying silent here is what ends the exchange with
    // the base manager.
    if (!plug->undeployed()) {
        return;
    }
    if (!flagKept) {
        sendUpdate__(plug, RUVOIZE_UPDATE, false);
    }
    if (plug->undeployed()) {
        std::unique_ptr<ICommand> cmd(CCommandFactory::getInstance(
            CMD_TYPE_SET, static_cast<command_subject_t>(OBJECT_TYPE_PLUG), plug->containerType(), plug, RUVOIZE_UPDATE));
        sendTo_(MANAGER_TYPE_BASE, cmd.get());
    }
    // Comes after both sends, since each of them needs the values still marked as undeployed.
    plug->deployChange();
}

void TrackplanManager::plugChange__(ITrackplanObject* item, Observable* model)
{
    // reconnectItem__ runs only if a new plugID is requested, so callers must not accept the
    // item's changes beforehand. If it fails, the item is left with plugID 0.
    if (requested__(item, "plugID") && reconnectItem__(item, model) < 0) {
        LOGGER("error connecting", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        set__(item, "plugID", 0);
    }
}

// A plug whose configuration followed its item goes to the base manager at once.
void TrackplanManager::forwardPlug__(ITrackplanObject* item)
{
    ITrackplanObject* plug = find__(intOf__(item, "plugID"), OBJECT_TYPE_PLUG);
    // An item without a known plug, or with one that has no open change, causes no message.
    if (plug != nullptr && (plug->requested() || plug->undeployed())) {
        plug->acceptChange();
        sendUpdate__(plug, RUVOIZE_UPDATE);
        plug->deployChange();
    }
}

void TrackplanManager::positionChange__(ITrackplanObject* obj, const std::vector<const char*>& names)
{
    // Without stored line distances a move invalidates nothing, so the coordinates need no look.
    if (!trackplan_.hasAnyBlockLineDistPropsStored()) {
        return;
    }
    for (const char* name : names) {
        if (requested__(obj, name)) {
            // One changed coordinate is enough, because the call drops everything stored for the
            // object at once. If x1 is requested, y1 is not tested any more.
            trackplan_.removeAllLDPsForObject(obj, this);
            return;
        }
    }
}

int TrackplanManager::processObjectNotifications__(ITrackplanObject* obj)
{
    // Works the waiting notifications off in turn. Each is read first and marked as processed only
    // after it has been handled.
    while (obj->hasNotifications()) {
        const InternalNotification notification = obj->getNextAction();
        switch (notification.getInId()) {
        case INTERNAL_NOTIFICATION_ACTION_SETTING_CHANGED: {
            const long subtype = intOf__(obj, "settingSubtype");
            // Only these subtypes affect how the plan is processed here; a change of another
            // setting is passed over.
            if (subtype == SETTING_PURE_DIGITAL || subtype == SETTING_MIDDLE_RAIL || subtype == SETTING_SIGNAL_SYSTEM) {
                processTrackplan_();
            }
            break;
        }
        case INTERNAL_NOTIFICATION_ACTION_TRAIN_PWM_V1KMH_VMAX_SET:
            sendAction_(MANAGER_TYPE_WEB, notification.getInId(), notification.getIds());
            break;
        case INTERNAL_NOTIFICATION_ACTION_ASK_DIGITAL_ADDRESS:
            sendAction_(MANAGER_TYPE_BASE, notification.getInId(), notification.getIds());
            break;
        default:
            break;
        }
        // Also reached for ids that are not handled above, as the breaks leave just the switch.
        // Without this step the loop would meet the same notification again.
        obj->setNextActionProcessed();
    }
    return 0;
}

// Called for the trains and plugs registered in processNewTrain__ and processNewPlug__. Only the
// last event is looked at, and only the request to send the change on is acted upon; a missing
// event, another event or another kind of observable has no effect.
void TrackplanManager::processUpdate(Observable* observable)
{
    if (TrainView* train = dynamic_cast<TrainView*>(observable)) {
        TrainViewEvent* event = train->getLastEvent(0);
        if (event != nullptr && event->get() == TRAIN_VIEW_EVENT_SEND_CHANGE_TO_BASEMANAGER) {
            // Sent before it is deployed, as in acceptAndSend__, but without an accept: requested
            // values stay open.
            sendUpdate__(train, RUVOIZE_UPDATE);
            train->deployChange();
        }
    } else if (PlugView* plug = dynamic_cast<PlugView*>(observable)) {
        PlugViewEvent* event = plug->getLastEvent(0);
        if (event != nullptr && event->get() == PLUG_VIEW_EVENT_SEND_CHANGE_TO_BASEMANAGER) {
            sendUpdate__(plug, RUVOIZE_UPDATE);
            plug->deployChange();
        }
    }
}

} // namespace railroadcontrol
} // namespace norvane
