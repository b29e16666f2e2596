/*
 * Joins the views of a track plan to the models they show, and passes those models on to plugs. A
 * micro element carries the model: connectToItem__ gives it to the item named by the view's
 * "itemID", and connectItemPlug__ then gives it to the plug named by that item's "plugID", so the
 * item must have its model first. Every connection to a plug made here goes through
 * connectPlugToObject__, which checks the plug's subtype against the item's type. disconnect__
 * takes the links apart again, plugs first. Turnouts go another way, as the item model of a track
 * element's model. Links are stored as ids, and 0 means no link.
 */
#include <string>
#include <vector>

#include "railroad/manager/plan/TrackplanManager.h"
#include "railroad/railroadobjects/views/AccessoryView.h"
#include "railroad/railroadobjects/views/ElementView.h"
#include "railroad/railroadobjects/views/MicroElementView.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "railroad/railroadobjects/views/PowerSupplyView.h"
#include "railroad/railroadobjects/views/SensorSwitchView.h"
#include "railroad/railroadobjects/views/SignalView.h"
#include "railroad/railroadobjects/views/TurnoutView.h"
#include "trackplan/actions/Accessory.h"
#include "trackplan/actions/Signal.h"
#include "trackplan/actions/Turnout.h"
#include "trackplan/elements/ElementGroup.h"
#include "trackplan/microelements/specifications/PowerSupply.h"
#include "trackplan/microelements/specifications/SensorSwitch.h"

namespace norvane {
namespace railroadcontrol {

using tools::LOG_LEVEL_BASIC;
using trackplan::PlugView;

namespace {

// Values of a micro element's "subtype" for which connectToItem__ and disconnect__ know an item
// type. They are compared with the stored number, so changing one here would make existing micro
// elements miss their items.
enum micro_subtype_t {
    MICRO_SIGNAL = 2,
    MICRO_POWER_SUPPLY = 3,
    MICRO_ACCESSORY = 4,
    MICRO_PRE_SIGN = 5,
    MICRO_SIGN_2 = 6,
    MICRO_SIGN_3 = 7,
    MICRO_SENSOR = 15
};

// Plug subtypes are numbered apart from the micro element subtypes above: an accessory is 4 there
// and 7 here, a sensor 15 there and 6 here. A value of one kind must not be tested against the
// other.
const int PLUG_SUBTYPE_POWER_SUPPLY = 5;
const int PLUG_SUBTYPE_SENSOR = 6;
const int PLUG_SUBTYPE_ACCESSORY = 7;
const int PLUG_SUBTYPE_TURNOUT = 9;
const int PLUG_SUBTYPE_SIGNAL = 10;
const int PLUG_SUBTYPE_DIGITAL_BUS = 14;
// The subtype of a track element, unrelated to the plug subtype that is also 10.
const int ELEMENT_SUBTYPE_LEVEL_TRANSITION = 10;

// Four micro subtypes share the one item type OBJECT_TYPE_SIGNAL: 2, 5, 6 and 7. connectToItem__
// and disconnect__ both ask here, so a new signal subtype added here is connected and released
// alike.
bool isSignalKind(long subtype)
{
    return subtype == MICRO_SIGNAL || subtype == MICRO_PRE_SIGN || subtype == MICRO_SIGN_2 || subtype == MICRO_SIGN_3;
}

} // namespace

// The model an item view holds, as its plug sees it; null for anything else.
Observable* TrackplanManager::itemModelOf__(ITrackplanObject* item)
{
    // The view classes are tried one after the other and the first match decides, so a matching
    // view without a model also gives null. A caller that must tell the two cases apart has to
    // check the class itself, as connectPlugToObject__ does.
    if (TurnoutView* turnout = dynamic_cast<TurnoutView*>(item)) {
        return turnout->viewObjectModel();
    }
    if (SignalView* signal = dynamic_cast<SignalView*>(item)) {
        return signal->viewObjectModel();
    }
    if (AccessoryView* accessory = dynamic_cast<AccessoryView*>(item)) {
        return accessory->viewObjectModel();
    }
    if (PowerSupplyView* supply = dynamic_cast<PowerSupplyView*>(item)) {
        return supply->viewObjectModel();
    }
    if (SensorSwitchView* sensor = dynamic_cast<SensorSwitchView*>(item)) {
        return sensor->viewObjectModel();
    }
    return nullptr;
}

namespace {

// Wraps the cast in a plain function, so that ItemViewKind can keep the test for one view class as
// a function pointer.
template <typename V>
bool isA(ITrackplanObject* item)
{
    return dynamic_cast<V*>(item) != nullptr;
}

// The view class a plug's item of one object type must be, and what is
// logged when that view has no model.
struct ItemViewKind {
    const char* view;
    bool (*isView)(ITrackplanObject*);
    // Null means that a view without a model is passed over without a log entry.
    const char* withoutModel;
};

// Maps an object type to its view class. The default stands for the sensor, which holds because
// connectPlugToObject__ has already returned for every type but the five handled here; a sixth
// item type needs its own case, or it would be tested as a SensorSwitchView. The entries are
// static because a reference to them is returned.
const ItemViewKind& itemViewKindOf(int type)
{
    static const ItemViewKind turnout = {"TurnoutView", &isA<TurnoutView>, nullptr};
    static const ItemViewKind signal = {"SignalView", &isA<SignalView>, "signalview has no viewObjectModel"};
    static const ItemViewKind accessory = {"AccessoryView", &isA<AccessoryView>, "AccessoryView has no viewObjectModel"};
    static const ItemViewKind supply = {"PowerSupplyView", &isA<PowerSupplyView>,
                                        "PowerSupplyView has no viewObjectModel"};
    static const ItemViewKind sensor = {"SensorSwitchView", &isA<SensorSwitchView>, nullptr};
    switch (type) {
    case OBJECT_TYPE_TURNOUT:
        return turnout;
    case OBJECT_TYPE_SIGNAL:
        return signal;
    case OBJECT_TYPE_ACCESSORY:
        return accessory;
    case OBJECT_TYPE_POWERSUPPLY:
        return supply;
    default:
        return sensor;
    }
}

} // namespace

// Gives the micro element's model to the item its "itemID" names, then connects that item's plug.
// The subtype selects both the object type to search for and the class the model must have.
// Returns -1 when nothing was connected, which includes an "itemID" of 0 and a subtype without an
// item type. Otherwise it returns 0, or for a power supply the result of its setViewObjectModel.
int TrackplanManager::connectToItem__(MicroElementView* view)
{
    const long itemId = intOf__(view, "itemID");
    if (itemId == 0) {
        return -1;
    }
    const long subtype = intOf__(view, "subtype");
    trackplan::MicroElement* model = view->viewObjectModel();
    if (model == nullptr) {
        // Drawn in the editor since the last build: the next build gives it
        // its model and connects its item then.
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
               "micro element %ld not in the built trackplan yet: item %ld connected with the next build",
               intOf__(view, "id"), itemId);
        return -1;
    }
    // Signals are handled before the switch because four subtypes lead to the same steps.
    if (isSignalKind(subtype)) {
        ITrackplanObject* item = find__(itemId, OBJECT_TYPE_SIGNAL);
        if (item == nullptr) {
            LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "no item with id %ld found as itemid for %ld",
                   itemId, intOf__(view, "id"));
            return -1;
        }
        trackplan::Signal* signal = dynamic_cast<trackplan::Signal*>(model);
        SignalView* signalView = dynamic_cast<SignalView*>(item);
        if (signal == nullptr || signalView == nullptr) {
            LOGGER(signal == nullptr ? "error in dynamic cast Signal" : "no signal view", LOG_LEVEL_BASIC, __FILE__,
                   __LINE__, __func__);
            return -1;
        }
        // The order matters: connectPlugToObject__ answers -3 for an item without a model, and
        // connectItemPlug__ then sets the item's "plugID" to 0. Connecting the plug before the
        // model is set would therefore lose the stored link. The other item kinds below follow the
        // same order.
        signalView->setViewObjectModel(signal);
        signalView->initViewObjectModel();
        connectItemPlug__(signalView);
        // The state held in the view is put into the model last, once the item and its plug have
        // been connected to it. A view without a "state" value leaves the model's state as it is.
        parameter::IPar* state = signalView->getPar("state");
        if (state != nullptr && state->getP("value") != nullptr) {
            signal->setState(static_cast<trackplan::signal_state_t>(state->getP("value")->ReqAsInt()));
        }
        return 0;
    }
    switch (subtype) {
    case MICRO_POWER_SUPPLY: {
        ITrackplanObject* item = find__(itemId, OBJECT_TYPE_POWERSUPPLY);
        trackplan::PowerSupply* supply = dynamic_cast<trackplan::PowerSupply*>(model);
        PowerSupplyView* supplyView = dynamic_cast<PowerSupplyView*>(item);
        // The three failures are tested together but logged apart: a missing item, a model of the
        // wrong class, and an item that is not a PowerSupplyView.
        if (item == nullptr || supply == nullptr || supplyView == nullptr) {
            if (item != nullptr && supply == nullptr) {
                tools::CLogger::getInstance()->error("Error in dynamic Cast PowerSupply", LOG_LEVEL_BASIC, __FILE__,
                                                     __LINE__, __func__);
            } else {
                tools::CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                                     item == nullptr ? "no item with id %ld found"
                                                                     : "no power supply view with id %ld",
                                                     itemId);
            }
            return -1;
        }
        // Only the power supply hands this result to the caller; the other kinds return 0 once
        // they get this far. The plug is connected whatever the result is.
        const int result = supplyView->setViewObjectModel(supply);
        supplyView->initViewObjectModel();
        connectItemPlug__(supplyView);
        return result;
    }
    case MICRO_ACCESSORY: {
        ITrackplanObject* item = find__(itemId, OBJECT_TYPE_ACCESSORY);
        trackplan::Accessory* accessory = dynamic_cast<trackplan::Accessory*>(model);
        AccessoryView* accessoryView = dynamic_cast<AccessoryView*>(item);
        if (item == nullptr || accessory == nullptr || accessoryView == nullptr) {
            if (item == nullptr) {
                LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "no item with id %ld found", itemId);
            } else {
                LOGGER(accessory == nullptr ? "error in dynamic cast accessory" : "no accessory view", LOG_LEVEL_BASIC,
                       __FILE__, __LINE__, __func__);
            }
            return -1;
        }
        accessoryView->setViewObjectModel(accessory);
        accessoryView->initViewObjectModel();
        connectItemPlug__(accessoryView);
        // As with the signal, the stored state follows after the plug is connected.
        parameter::IPar* state = accessoryView->getPar("state");
        if (state != nullptr && state->getP("value") != nullptr) {
            accessory->setState(state->getP("value")->ReqAsInt());
        }
        return 0;
    }
    case MICRO_SENSOR: {
        trackplan::SensorSwitch* sensor = dynamic_cast<trackplan::SensorSwitch*>(model);
        if (sensor == nullptr) {
            LOGGER("Error in dynamic Cast SensorSwitch", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            return -1;
        }
        // The micro element's own view observes the sensor too, and is registered before the item
        // is looked up, so it observes the model even when no sensor item is found.
        sensor->registerObserver(view);
        ITrackplanObject* item = find__(itemId, OBJECT_TYPE_SENSOR);
        SensorSwitchView* sensorView = dynamic_cast<SensorSwitchView*>(item);
        if (sensorView == nullptr) {
            LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                   item == nullptr ? "no item with id %ld found" : "no SensorSwitchView for itemId %ld found", itemId);
            return -1;
        }
        sensorView->setViewObjectModel(sensor);
        sensorView->initViewObjectModel();
        sensor->registerObserver(sensorView);
        connectItemPlug__(sensorView);
        return 0;
    }
    default:
        return -1;
    }
}

// Connects the plug named by the item's "plugID". The item must already have its model. Any
// negative result, not only a refused subtype, sets "plugID" to 0, while an id for which no plug
// is found is logged and kept.
void TrackplanManager::connectItemPlug__(ITrackplanObject* item)
{
    const long plugId = intOf__(item, "plugID");
    if (plugId == 0) {
        return;
    }
    PlugView* plug = findView__<PlugView>(plugId, OBJECT_TYPE_PLUG);
    if (plug == nullptr) {
        if (typeOf_(item) == OBJECT_TYPE_POWERSUPPLY) {
            LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "no plugview with id %ld", plugId);
        } else {
            LOGGER("no plugview", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        }
        return;
    }
    if (connectPlugToObject__(plug, item) < 0) {
        set__(item, "plugID", 0);
    }
}

// Collects the plugs anew on each call. A caller that disconnects many micro elements can collect
// them once with plugViews__ and use the other overload, which saves a walk through all objects
// per micro element.
int TrackplanManager::disconnect__(MicroElementView* view)
{
    return disconnect__(view, plugViews__());
}

// Undoes connectToItem__ for one micro element: the plugs release the model, then the item view
// gives it up and stops observing it. It returns 0 on every path, so problems show up only in the
// log. The "itemID" and "plugID" values stay as they are, so that a later connectToItem__ can find
// the same item and plug again.
int TrackplanManager::disconnect__(MicroElementView* view, const std::vector<PlugView*>& plugs)
{
    const long itemId = intOf__(view, "itemID");
    const long subtype = intOf__(view, "subtype");
    trackplan::MicroElement* model = view->viewObjectModel();
    // The same assignment of subtype to item type as in connectToItem__. For any other subtype it
    // is 0, no item is searched for, and the method ends after the plugs have released the model.
    const int itemType = isSignalKind(subtype)              ? OBJECT_TYPE_SIGNAL
                         : subtype == MICRO_POWER_SUPPLY ? OBJECT_TYPE_POWERSUPPLY
                         : subtype == MICRO_ACCESSORY    ? OBJECT_TYPE_ACCESSORY
                         : subtype == MICRO_SENSOR       ? OBJECT_TYPE_SENSOR
                                                         : 0;
    // Every plug lets go of the model before the trackplan frees it, also
    // one that the item's "plugID" no longer names.
    releaseFromPlugs__(model, plugs);
    ITrackplanObject* item = itemType != 0 ? find__(itemId, itemType) : nullptr;
    if (item == nullptr) {
        return 0;
    }
    // A plug id of no plug is reported.
    const auto reportMissingPlug = [&]() {
        if (intOf__(item, "plugID") != 0 && findView__<PlugView>(intOf__(item, "plugID"), OBJECT_TYPE_PLUG) == nullptr) {
            LOGGER("Error in dynamic Cast PlugView", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        }
    };
    if (isSignalKind(subtype)) {
        trackplan::Signal* signal = dynamic_cast<trackplan::Signal*>(model);
        SignalView* signalView = dynamic_cast<SignalView*>(item);
        if (signal != nullptr && signalView != nullptr) {
            // The view drops its pointer and the model drops the view as observer; both halves are
            // needed, or one side would keep a pointer to the other. The signal's block links are
            // reset as well, so that it does not go on pointing to blocks.
            signalView->clearViewObjectModel();
            signal->unregisterObserver(signalView);
            signal->resetNextBlock();
            signal->setMyBlock(nullptr);
        }
    } else if (subtype == MICRO_POWER_SUPPLY) {
        trackplan::PowerSupply* supply = dynamic_cast<trackplan::PowerSupply*>(model);
        PowerSupplyView* supplyView = dynamic_cast<PowerSupplyView*>(item);
        if (supply != nullptr) {
            // The train is taken off the power supply even when the item turns out not to be a
            // PowerSupplyView; only the steps that need the view depend on that cast.
            supply->removeTrain();
            if (supplyView != nullptr) {
                supplyView->clearViewObjectModel();
                supply->unregisterObserver(supplyView);
                reportMissingPlug();
            }
        }
    } else if (subtype == MICRO_ACCESSORY) {
        // Tested apart from the cast below, so that a missing model is logged and a model of
        // another class is not mistaken for one.
        if (model == nullptr) {
            tools::CLogger::getInstance()->error("MicroElement AccessoryView has no viewobjectmodel", LOG_LEVEL_BASIC,
                                                 __FILE__, __LINE__, __func__);
            return 0;
        }
        trackplan::Accessory* accessory = dynamic_cast<trackplan::Accessory*>(model);
        AccessoryView* accessoryView = dynamic_cast<AccessoryView*>(item);
        if (accessory != nullptr) {
            if (accessoryView != nullptr) {
                accessoryView->clearViewObjectModel();
                accessory->unregisterObserver(accessoryView);
                reportMissingPlug();
            } else {
                tools::CLogger::getInstance()->error("Error in dynamic Cast AccessoryView", LOG_LEVEL_BASIC,
                                                     __FILE__, __LINE__, __func__);
            }
            // Outside the inner test on purpose: the micro element's view must stop observing the
            // accessory whether or not the item had the right view class.
            accessory->unregisterObserver(view);
        }
    } else {
        if (model == nullptr) {
            LOGGER("MicroElement SensorSwitchView has no viewobjectmodel", LOG_LEVEL_BASIC, __FILE__, __LINE__,
                   __func__);
            return 0;
        }
        trackplan::SensorSwitch* sensor = dynamic_cast<trackplan::SensorSwitch*>(model);
        SensorSwitchView* sensorView = dynamic_cast<SensorSwitchView*>(item);
        if (sensor == nullptr) {
            LOGGER("Error in dynamic Cast SensorSwitch", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        } else if (sensorView != nullptr) {
            sensorView->clearViewObjectModel();
            sensor->unregisterObserver(sensorView);
            reportMissingPlug();
        } else {
            LOGGER("Error in dynamic Cast SensorSwitchView", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        }
        // Matches the registration of the micro element's view in connectToItem__. It goes through
        // the base class pointer, so it also runs when the cast to SensorSwitch failed.
        model->unregisterObserver(view);
    }
    return 0;
}

// The result is a snapshot holding the stored objects' own pointers, not copies. It must be
// collected again after plugs were added or removed.
std::vector<PlugView*> TrackplanManager::plugViews__()
{
    std::vector<PlugView*> plugs;
    for (ITrackplanObject* object : objectstorage.objects->elements) {
        if (PlugView* plug = dynamic_cast<PlugView*>(object)) {
            plugs.push_back(plug);
        }
    }
    return plugs;
}

// Asks every plug in the list instead of following one "plugID", because more than one plug may
// hold the model. A null model is accepted, so disconnect__ can call this before it checks its
// model.
void TrackplanManager::releaseFromPlugs__(Observable* model, const std::vector<PlugView*>& plugs)
{
    if (model == nullptr) {
        return;
    }
    for (PlugView* plug : plugs) {
        if (plug->holdsModel(model)) {
            plug->clearViewObjectModel(model);
        }
    }
}

// Links the two models, not the views, so both must exist; if one is missing, this is logged and
// nothing changes. The turnout's model also takes over the id of its view, so it carries the id
// under which the turnout is stored.
void TrackplanManager::connectTurnoutToElement__(TurnoutView* turnout, ElementView* element)
{
    if (turnout == nullptr || element == nullptr) {
        return;
    }
    if (turnout->viewObjectModel() == nullptr) {
        LOGGER("toV has no ViewObjectModel", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        return;
    }
    if (element->viewObjectModel() == nullptr) {
        LOGGER("elV has no ViewObjectModel", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        return;
    }
    element->viewObjectModel()->setItemModel(turnout->viewObjectModel());
    turnout->viewObjectModel()->setID(static_cast<int>(intOf__(turnout, "id")));
}

void TrackplanManager::connectTurnoutsToElements__()
{
    for (ITrackplanObject* object : objectstorage.objects->elements) {
        ElementView* element = dynamic_cast<ElementView*>(object);
        // Objects that are no track element get 0 as well, so the one test below skips them
        // together with elements that have no item.
        const long itemId = element != nullptr ? intOf__(element, "itemID") : 0;
        if (itemId == 0) {
            continue;
        }
        if (TurnoutView* turnout = findView__<TurnoutView>(itemId, OBJECT_TYPE_TURNOUT)) {
            connectTurnoutToElement__(turnout, element);
        } else if (intOf__(element, "subtype") != ELEMENT_SUBTYPE_LEVEL_TRANSITION) {
            LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "Error: TurnoutView not found; id: %ld ; itemId: %ld",
                   intOf__(element, "id"), itemId);
        }
    }
}

// Checks whether the plug fits the target and gives it the target's model. The plug must not be
// null. Returns -2 for no target, -3 for a target without a model, -1 for an unsuitable plug
// subtype, 0 where there is nothing to set, and otherwise the result of the plug's
// setViewObjectModel. Callers act on these values: connectPlug__ and processNewItemWithPlugID__
// clear the stored "plugID" on -1 only, so a target still waiting for its model (-3) keeps its
// link.
int TrackplanManager::connectPlugToObject__(PlugView* plug, ITrackplanObject* target)
{
    if (target == nullptr) {
        return -2;
    }
    if (!target->hasViewObjectModel()) {
        return -3;
    }
    const int subtype = static_cast<int>(plug->getSubtype());
    // A purely digital power supply plug may also serve turnouts, signals and accessories. A
    // signal, for example, accepts plug subtype 10 or 14, and subtype 5 only if this is true.
    // Power supplies and sensors make no such exception.
    const bool digitalSupply = PlugView::isObjPureDigitalPowerSupplyPV(plug);
    bool accepted = true;
    const char* refusal = nullptr;
    switch (typeOf_(target)) {
    case OBJECT_TYPE_TURNOUT:
        accepted = subtype == PLUG_SUBTYPE_TURNOUT || subtype == PLUG_SUBTYPE_DIGITAL_BUS || digitalSupply;
        refusal = "plug is not turnout, not digitalbus and pureDigital and not powerSupply... %d";
        break;
    case OBJECT_TYPE_SIGNAL:
        accepted = subtype == PLUG_SUBTYPE_SIGNAL || subtype == PLUG_SUBTYPE_DIGITAL_BUS || digitalSupply;
        refusal = "plug is not signal, not digitalbus and pureDigital and not powerSupply... %d";
        break;
    case OBJECT_TYPE_ACCESSORY:
        accepted = subtype == PLUG_SUBTYPE_ACCESSORY || subtype == PLUG_SUBTYPE_DIGITAL_BUS || digitalSupply;
        refusal = "plug is not accessory, not digitalbus and pureDigital and not powerSupply... %d";
        break;
    case OBJECT_TYPE_POWERSUPPLY:
        accepted = subtype == PLUG_SUBTYPE_POWER_SUPPLY;
        refusal = "plug is not a powersupply..";
        break;
    case OBJECT_TYPE_SENSOR:
        accepted = subtype == PLUG_SUBTYPE_SENSOR;
        refusal = "plug is not a sensor...";
        break;
    // A micro element is no plug partner itself, so the plug passed in is not used.
    // connectToItem__ connects the item and then the plug named by the item, which calls this
    // method again with the item as target; that second call does not come back to this case.
    case OBJECT_TYPE_TRACKPLANMICROELEMENT:
        if (MicroElementView* micro = dynamic_cast<MicroElementView*>(target)) {
            connectToItem__(micro);
        }
        return 0;
    default:
        return 0;
    }
    if (!accepted) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, refusal, subtype);
        return -1;
    }
    const ItemViewKind& kind = itemViewKindOf(typeOf_(target));
    if (typeOf_(target) == OBJECT_TYPE_ACCESSORY) {
        LOGGER("connecting AccessoryView to plug", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    }
    // The object type alone does not prove the class, so it is checked before the model is
    // fetched. A mismatch gives 0, not -1, and thus does not make the callers clear "plugID".
    if (!kind.isView(target)) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "can not connect to something else than %s now",
               kind.view);
        return 0;
    }
    Observable* model = itemModelOf__(target);
    if (model == nullptr) {
        if (kind.withoutModel != nullptr) {
            LOGGER(kind.withoutModel, LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        }
        return 0;
    }
    return plug->setViewObjectModel(model);
}

// The reverse of connectItemPlug__: starts from the plug and connects every object whose "plugID"
// names it, since several items may share one plug. The result is that of the last matching
// object, or -1 if none matches, so an earlier refusal shows only in the log and in the cleared
// "plugID".
int TrackplanManager::connectPlug__(PlugView* plug)
{
    const long plugId = intOf__(plug, "id");
    if (plugId == 0) {
        return -1;
    }
    int result = -1;
    for (ITrackplanObject* object : objectstorage.objects->elements) {
        // Not every stored object has a "plugID", so its presence is tested first.
        if (object->getPar("plugID") == nullptr || intOf__(object, "plugID") != plugId) {
            continue;
        }
        result = connectPlugToObject__(plug, object);
        if (result == -1) {
            set__(object, "plugID", 0);
        }
    }
    return result;
}

// Looks for the micro elements that name this sensor, because the link is stored on their side.
// The connecting is left to connectToItem__, which also handles the observers and the plug. The
// search goes on after a match, so each micro element naming the sensor is handled.
void TrackplanManager::connectSensorToMicroElement__(SensorSwitchView* sensor)
{
    LOGGER("connecting sensor pnp to sensor-microelement", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    const long sensorId = intOf__(sensor, "id");
    for (ITrackplanObject* object : objectstorage.objects->elements) {
        MicroElementView* micro = dynamic_cast<MicroElementView*>(object);
        if (micro == nullptr || intOf__(micro, "subtype") != MICRO_SENSOR || intOf__(micro, "itemID") != sensorId) {
            continue;
        }
        LOGGER("ItemId is from this pnp", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        if (micro->hasViewObjectModel()) {
            LOGGER("connecting Sensor to MicroElement...", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            connectToItem__(micro);
        } else {
            LOGGER("MicroElement has no ViewObjectModel", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        }
    }
}

// Carries out a requested change of an item's "plugID": the old plug releases the model, then the
// new one is connected. Returns -1 if the item has no "plugID" and 0 if no change is requested.
// Otherwise the result of the new connection replaces that of the release.
int TrackplanManager::reconnectItem__(ITrackplanObject* item, Observable* model)
{
    parameter::IPar* plugPar = item->getPar("plugID");
    if (plugPar == nullptr) {
        return -1;
    }
    if (!plugPar->requested()) {
        LOGGER("not requested", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        return 0;
    }
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "obj->id(): %ld", intOf__(item, "id"));
    // Both ids must be read before acceptChange, while the parameter still holds the current and
    // the requested value side by side.
    const long oldPlugId = plugPar->getP("value")->asLong();
    const long newPlugId = plugPar->getP("value")->ReqAsLong();
    plugPar->acceptChange();
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "old: %ld", oldPlugId);
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "new: %ld", newPlugId);
    int result = 0;
    std::vector<int> digitalItems;
    bool digitalSupply = false;
    if (oldPlugId != 0) {
        PlugView* oldPlug = findView__<PlugView>(oldPlugId, OBJECT_TYPE_PLUG);
        if (oldPlug == nullptr) {
            LOGGER("no plugview", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        } else {
            LOGGER("disconnecting plug", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            result = oldPlug->clearViewObjectModel(model);
            digitalSupply = PlugView::isObsPureDigitalPowerSupply(model);
            // Asked after the model was cleared. A plug that still counts as multi-item keeps its
            // subtype, since a reset would affect its other items; a purely digital supply is
            // reset in any case.
            if (oldPlug->multiItem() && !digitalSupply) {
                LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "MultiItem, Plug subtype: %d",
                       static_cast<int>(oldPlug->getSubtype()));
            } else {
                if (digitalSupply) {
                    // The ids are copied before clearAllDigitalItems, because the notification at
                    // the end still needs them.
                    for (const PlugView::digital_items_t::value_type& digital : *oldPlug->getDigitalItemList()) {
                        digitalItems.push_back(digital.first);
                    }
                    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                           "<-- Start clearAllDigitalItems bei PlugView %ld", oldPlugId);
                    oldPlug->clearAllDigitalItems();
                    LOGGER("--> End clearAllDigitalItems", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
                }
                LOGGER("plug reset", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
                set__(oldPlug, "subtype", 0);
                parameter::IPar* subSubtype = oldPlug->getPar("subSubtype");
                if (subSubtype != nullptr && subSubtype->getP("value") != nullptr) {
                    subSubtype->getP("value")->set("");
                }
            }
            const hardware::Serial serial = oldPlug->serialNumber();
            if (serial.isValidVirtual() && intOf__(oldPlug, "channel") != 0) {
                LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                       "PlugView für CON-Klemmenblock %s mit ID: %ld entfernen.", serial.getAsStr().c_str(),
                       intOf__(oldPlug, "channel"));
                sendAction_(MANAGER_TYPE_WEB, INTERNAL_NOTIFICATION_ACTION_ASK_DELETE_BRICK_E_F_CON_PV,
                            static_cast<int>(oldPlugId));
            }
        }
    }
    if (newPlugId != 0) {
        PlugView* newPlug = findView__<PlugView>(newPlugId, OBJECT_TYPE_PLUG);
        if (newPlug == nullptr) {
            LOGGER("no plugview", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        } else {
            LOGGER("connecting plug", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            result = connectPlugToObject__(newPlug, item);
        }
    }
    // Example: the old plug had digital items 4 and 5. Moving to plug 30 sends the list 4, 5, 30
    // with the question to reconnect, so the new plug is always the last entry. With a new id of 0
    // the list 4, 5 goes out with the question to delete. Without an old plug the flag stays false
    // and nothing is sent.
    if (digitalSupply) {
        if (newPlugId != 0) {
            digitalItems.push_back(static_cast<int>(newPlugId));
            sendAction_(MANAGER_TYPE_WEB, INTERNAL_NOTIFICATION_ACTION_ASK_RECONNECT_OBJECTS, digitalItems);
        } else {
            sendAction_(MANAGER_TYPE_WEB, INTERNAL_NOTIFICATION_ACTION_ASK_DELETE_OBJECTS, digitalItems);
        }
    }
    return result;
}

// Copies a requested subtype of the item into "subSubtype" of its plug. That field holds text, so
// a requested 14 is stored as "14". Without a pending request or a plug nothing happens.
int TrackplanManager::checkTypeChange__(ITrackplanObject* item)
{
    parameter::IPar* subtype = item->getPar("subtype");
    PlugView* plug = findView__<PlugView>(intOf__(item, "plugID"), OBJECT_TYPE_PLUG);
    if (subtype == nullptr || !subtype->requested() || plug == nullptr) {
        return 0;
    }
    LOGGER("plug subSubtype changed", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    parameter::IPar* subSubtype = plug->getPar("subSubtype");
    if (subSubtype != nullptr && subSubtype->getP("value") != nullptr) {
        subSubtype->getP("value")->set(std::to_string(subtype->getP("value")->ReqAsInt()).c_str());
    }
    return 0;
}

int TrackplanManager::processNewItemWithElementID__(ITrackplanObject* item)
{
    const long elementId = intOf__(item, "elementID");
    if (elementId == 0) {
        return 0;
    }
    // The id may belong to a track element or a micro element; the track element is tried first
    // and wins if both types use the same id.
    ITrackplanObject* carrier = find__(elementId, OBJECT_TYPE_TRACKPLANELEMENT);
    if (carrier == nullptr) {
        carrier = find__(elementId, OBJECT_TYPE_TRACKPLANMICROELEMENT);
    }
    if (carrier == nullptr) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "no element or micro element with id %ld", elementId);
        return 0;
    }
    // The link moves to the carrier, which receives the item's id, while the item's "elementID" is
    // requested back to 0. The carrier's change must be accepted before the connecting below,
    // because connectToItem__ finds the item through the carrier's "itemID".
    carrier->getPar("itemID")->getP("value")->request(intOf__(item, "id"));
    item->getPar("elementID")->getP("value")->request(0L);
    if (carrier->requested()) {
        acceptAndSend__(carrier);
    }
    ElementView* element = dynamic_cast<ElementView*>(carrier);
    TurnoutView* turnout = dynamic_cast<TurnoutView*>(item);
    // A turnout on a track element is linked only if it already has its model. On a micro element
    // it is the reverse: the item receives its model from there, so one that already has a model
    // is left alone.
    if (element != nullptr && turnout != nullptr && turnout->hasViewObjectModel()) {
        connectTurnoutToElement__(turnout, element);
    } else if (MicroElementView* micro = dynamic_cast<MicroElementView*>(carrier)) {
        if (!item->hasViewObjectModel()) {
            connectToItem__(micro);
        }
    }
    return 0;
}

int TrackplanManager::processNewItemWithPlugID__(ITrackplanObject* item)
{
    const long plugId = intOf__(item, "plugID");
    PlugView* plug = findView__<PlugView>(plugId, OBJECT_TYPE_PLUG);
    // Only a refusal clears the link. A new item often has no model yet, and the -3 for that keeps
    // "plugID", so connectItemPlug__ can still use it when the model arrives.
    if (plug != nullptr && connectPlugToObject__(plug, item) == -1) {
        set__(item, "plugID", 0);
    }
    return 0;
}

} // namespace railroadcontrol
} // namespace norvane
