#include <memory>
#include <vector>

#include "parameter/JsonConverter.h"
#include "railroad/manager/plan/TrackplanManager.h"
#include "railroad/railroadobjects/views/AccessoryView.h"
#include "railroad/railroadobjects/views/ElementView.h"
#include "railroad/railroadobjects/views/MeasureView.h"
#include "railroad/railroadobjects/views/MicroElementView.h"
#include "railroad/railroadobjects/views/PowerSupplyView.h"
#include "railroad/railroadobjects/views/SensorSwitchView.h"
#include "railroad/railroadobjects/views/SignalView.h"
#include "railroad/railroadobjects/views/TrainView.h"
#include "railroad/railroadobjects/views/TurnoutView.h"
#include "trackplan/actions/Turnout.h"
#include "trackplan/elements/ElementGroup.h"

namespace norvane {
namespace railroadcontrol {

using tools::LOG_LEVEL_BASIC;

namespace {

// The view lets go of its model; the model no longer calls it back.
template <typename V>
Observable* released(V* view)
{
    auto* model = view != nullptr ? view->viewObjectModel() : nullptr;
    if (model == nullptr) {
        return nullptr;
    }
    model->unregisterObserver(view);
    view->clearViewObjectModel();
    return model;
}

long idIn(ICommand* cmd)
{
    const Json::Value* id =
        cmd->content() != nullptr ? parameter::JsonConverter::member(*cmd->content(), "id") : nullptr;
    return id != nullptr && id->isInt() ? id->asInt() : 0;
}

} // namespace

int TrackplanManager::processRemoveRequest_(IMessage* msg)
{
    std::unique_ptr<ICommand> cmd(msg->cmd());
    const long id = idIn(cmd.get());
    ITrackplanObject* obj = find__(id, cmd->subject());
    if (obj == nullptr) {
        LOGGER("object is not in the storage anymore", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        LOGGER("end", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        return 0;
    }
    LOGGER(id, LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    const int type = typeOf_(obj);
    Observable* model = releaseItemModel__(obj);
    if (type == OBJECT_TYPE_PLUG) {
        releaseItemsOfPlug__(id);
    }
    if (obj->getPar("plugID") != nullptr) {
        obj->getPar("plugID")->getP("value")->request(0L);
        LOGGER("<---", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        reconnectItem__(obj, model);
        LOGGER("--->", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    }
    if (type == OBJECT_TYPE_TURNOUT) {
        deleteTurnoutModel__(dynamic_cast<trackplan::Turnout*>(model));
    }
    passRemoveOn_(cmd.get(), msg->sender());
    if (trackplan_.hasAnyBlockLineDistPropsStored() &&
        (type == OBJECT_TYPE_TRACKPLANELEMENT || type == OBJECT_TYPE_TRACKPLANMICROELEMENT)) {
        trackplan_.removeAllLDPsForObject(obj, this);
    }
    if (MicroElementView* micro = dynamic_cast<MicroElementView*>(obj)) {
        // The plan keeps the micro element until the next analysis; its
        // item and the observers it was given must not reach the view.
        disconnect__(micro);
        micro->clearViewObjectModel();
    }
    if (MeasureView* measure = dynamic_cast<MeasureView*>(obj)) {
        trackplan_.dropLDPsOfMeasure(measure);
        tempMeasureStorage__.erase(obj);
        mergedMeasures__.erase(id);
    }
    eraseInternChangeable__(obj);
    removeObject_(cmd.get());
    LOGGER("end", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    return 0;
}

// Every item that still names the removed plug lets go of it while the
// plug is here to drop its model, and its "plugID" 0 is stored and shown.
void TrackplanManager::releaseItemsOfPlug__(long plugId)
{
    const std::vector<ITrackplanObject*> objects(objectstorage.objects->elements.begin(),
                                                 objectstorage.objects->elements.end());
    for (ITrackplanObject* item : objects) {
        parameter::IPar* plugPar = typeOf_(item) != OBJECT_TYPE_PLUG ? item->getPar("plugID") : nullptr;
        if (plugPar == nullptr || plugPar->getP("value")->asLong() != plugId) {
            continue;
        }
        plugPar->getP("value")->request(0L);
        plugChange__(item, itemModelOf__(item));
        acceptAndSend__(item);
    }
}

// The model the removed item drove, for its plug to drop; a train leaves
// the tracking first.
Observable* TrackplanManager::releaseItemModel__(ITrackplanObject* obj)
{
    switch (typeOf_(obj)) {
    case OBJECT_TYPE_TURNOUT:
        return released(dynamic_cast<TurnoutView*>(obj));
    case OBJECT_TYPE_SIGNAL:
        return released(dynamic_cast<SignalView*>(obj));
    case OBJECT_TYPE_ACCESSORY:
        return released(dynamic_cast<AccessoryView*>(obj));
    case OBJECT_TYPE_POWERSUPPLY:
        return released(dynamic_cast<PowerSupplyView*>(obj));
    case OBJECT_TYPE_SENSOR:
        return released(dynamic_cast<SensorSwitchView*>(obj));
    case OBJECT_TYPE_TRAIN:
        if (TrainView* train = dynamic_cast<TrainView*>(obj)) {
            LOGGER("removing train", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            trackerController_.removeTrain(train->viewObjectModel());
            LOGGER("removing train finished", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        } else {
            LOGGER("object is not a trainview", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        }
        return nullptr;
    default:
        return nullptr;
    }
}

// The turnout view made its model; with the view gone nobody else would
// free it, and the elements it was placed on must not keep it. Trackers,
// their trains and signals may still hold it: it is freed once the next
// analysis has made them let go.
void TrackplanManager::deleteTurnoutModel__(trackplan::Turnout* model)
{
    if (model == nullptr) {
        return;
    }
    for (ITrackplanObject* object : objectstorage.objects->elements) {
        ElementView* element = dynamic_cast<ElementView*>(object);
        trackplan::ElementGroup* group = element != nullptr ? element->viewObjectModel() : nullptr;
        if (group == nullptr) {
            continue;
        }
        for (trackplan::Element* member : group->getElementList()) {
            if (member->itemModel() == model) {
                member->setItemModel(nullptr);
            }
        }
    }
    removedTurnoutModels__.emplace_back(model);
}

void TrackplanManager::freeRemovedTurnoutModels__()
{
    removedTurnoutModels__.clear();
}

} // namespace railroadcontrol
} // namespace norvane
