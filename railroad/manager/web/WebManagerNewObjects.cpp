#include "railroad/manager/web/WebManager.h"
#include "railroad/railroadobjects/views/PlugView.h"

namespace norvane {
namespace railroadcontrol {

// Objects that other managers send on their own arrive here the first time.
// During start-up they wait for the initial state; after it every browser
// gets their full view.
int WebManager::processNew_(IWebObject* obj)
{
    int result = 0;
    obj->acceptChange();
    parameter::IProp* typeValue = obj->type() != nullptr ? obj->type()->getP("value") : nullptr;
    int type = typeValue != nullptr ? typeValue->asInt() : 0;
    if (obj->containerType() == parameter::CONTAINER_TYPE_CATALOGUE) {
        result = 0;
    } else if (type == OBJECT_TYPE_TRACKPLAN) {
        result = -1;
    } else if (state__ != WEB_MANAGER_STATE_PROCESS_UNPROCESSED && state__ != WEB_MANAGER_STATE_RUN) {
        unprocessedObjects_[UNPROCESSED_NEW].push_back(obj);
    } else {
        if (type == OBJECT_TYPE_TRACKPLANELEMENT || type == OBJECT_TYPE_TRACKPLANMICROELEMENT) {
            somethingChangedOnTrackplan__ = true;
        } else if (type == OBJECT_TYPE_PLUG) {
            trackplan::PlugView* plug = dynamic_cast<trackplan::PlugView*>(obj);
            parameter::IProp* id = obj->id() != nullptr ? obj->id()->getP("value") : nullptr;
            if (plug != nullptr && id != nullptr) {
                plugViewer__[id->asInt()] = trackplan::PlugViewer(plug, websocket__, &objectstorage);
            }
        } else if (type == OBJECT_TYPE_SETTINGS) {
            obj->managerInterpreter();
        }
        updateView__(obj, parameter::VIEW_TYPE_FULL);
    }
    while (obj->hasNotifications()) {
        obj->setNextActionProcessed();
    }
    return result;
}

// New objects from the browser are not created yet.
void WebManager::askResponsibleForNewObject__(Json::Value& request)
{
    (void)request;
}

IWebObject* WebManager::generateNewItem__(IWebObject* element)
{
    (void)element;
    return nullptr;
}

} // namespace railroadcontrol
} // namespace norvane
