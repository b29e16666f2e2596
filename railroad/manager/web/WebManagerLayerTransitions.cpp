/*
 * Keeps layer transitions in pairs while one of them is edited: two transitions on the same cell
 * of different layers, each holding the other's layer in itemID. A pending change either moves the
 * twin along or, with a new target, links a transition on that layer, creates one if there is
 * none, and releases former partners. Changes to existing twins are requested and their ids
 * collected in poll.requests; disconnectLayerTransition__ instead writes and deploys its change at
 * once.
 */
#include <memory>

#include "parameter/Parameterisable.h"
#include "railroad/manager/web/WebManager.h"
#include "railroad/manager/web/WebObjectValues.h"
#include "railroad/railroadobjects/views/ElementView.h"
#include "tools/CLogger.h"
#include "trackplan/elements/TrackplanElementType.h"

namespace norvane {
namespace railroadcontrol {

using tools::CLogger;
using tools::LOG_LEVEL_BASIC;

namespace {

const auto intOf = WebObjectValues::intOf;
const auto valueOf = WebObjectValues::valueOf;

const int FULL_TURN = 360;
const int HALF_TURN = 180;

bool isTransition(IWebObject* obj)
{
    // The cast comes first, so a null pointer or an object that is no ElementView gives false
    // without its subtype being read. disconnectLayerTransition__ relies on this for its
    // static_cast.
    return dynamic_cast<ElementView*>(obj) != nullptr &&
           intOf(obj, "subtype") == TRACKPLAN_ELEMENT_TYPE_LEVELTRANSITION;
}

bool liesAt(IWebObject* obj, int layer, int x, int y)
{
    return intOf(obj, "layer") == layer && intOf(obj, "x1") == x && intOf(obj, "y1") == y;
}

// A change request on a parameter the element may lack.
void requestInt(IWebObject* obj, const char* name, int value)
{
    parameter::IProp* prop = valueOf(obj, name);
    if (prop != nullptr) {
        prop->request(value);
    }
}

void logLine(const char* text)
{
    LOGGER(text, LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
}

} // namespace

// A layer transition and its twin on the target layer lie on the same cell
// and name each other's layer; a new target or a move keeps the pair so.
void WebManager::processWebRequestLayerTransitionChange__(IWebObject* obj, RequestPoll& poll)
{
    if (WebObjectValues::typeOf(obj) != OBJECT_TYPE_TRACKPLANELEMENT || valueOf(obj, "subtype") == nullptr ||
        intOf(obj, "subtype") != TRACKPLAN_ELEMENT_TYPE_LEVELTRANSITION) {
        return;
    }
    parameter::IProp* target = valueOf(obj, "itemID");
    parameter::IProp* x1 = valueOf(obj, "x1");
    parameter::IProp* y1 = valueOf(obj, "y1");
    if (target != nullptr && target->requested()) {
        changeLayerTransitionTarget__(obj, poll);
    } else if (target != nullptr && x1 != nullptr && y1 != nullptr && (x1->requested() || y1->requested())) {
        // The twin has not moved yet, so it is sought at the current coordinates and then given
        // the requested ones. For a move from x 5, y 7 to x 6, it is looked up at 5, 7 and asked
        // to go to x 6.
        int twinLayer = target->asInt();
        int x = x1->asInt();
        int y = y1->asInt();
        std::unique_ptr<TRuvoObjectContainer<IWebObject*>> elements(
            objectstorage.objects->get(OBJECT_TYPE_TRACKPLANELEMENT, parameter::CONTAINER_TYPE_ALL));
        for (IWebObject* twin : elements->elements) {
            if (twin == obj || !isTransition(twin) || intOf(twin, "layer") != twinLayer) {
                continue;
            }
            logLine("layer passt");
            if (intOf(twin, "x1") == x && intOf(twin, "y1") == y) {
                logLine("pos passt");
                requestInt(twin, "x1", x1->ReqAsInt());
                requestInt(twin, "y1", y1->ReqAsInt());
                poll.requests.insert(WebObjectValues::idOf(twin));
                break;
            }
        }
    }
    logLine("--->");
}

// A target of 0 or below unlinks the transition: only its old twin is
// released. A transition cannot lead to its own layer.
void WebManager::changeLayerTransitionTarget__(IWebObject* obj, RequestPoll& poll)
{
    parameter::IProp* target = valueOf(obj, "itemID");
    int layer = intOf(obj, "layer");
    int x = intOf(obj, "x1");
    int y = intOf(obj, "y1");
    int oldTarget = target->asInt();
    int newTarget = target->ReqAsInt();
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "targetlayer changed from %d to %d ; my layer is %d",
           oldTarget, newTarget, layer);
    // Requesting the old target again replaces the browser's value, and the return comes before
    // any twin is touched.
    if (newTarget == layer) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                        "Obj %d: Ziellayer %d ist der eigene Layer, abgelehnt",
                                        WebObjectValues::idOf(obj), newTarget);
        target->request(oldTarget);
        return;
    }
    bool twinFound = false;
    {
        std::unique_ptr<TRuvoObjectContainer<IWebObject*>> elements(
            objectstorage.objects->get(OBJECT_TYPE_TRACKPLANELEMENT, parameter::CONTAINER_TYPE_ALL));
        for (IWebObject* other : elements->elements) {
            if (other == obj || !isTransition(other)) {
                continue;
            }
            // A target of 0 or below cannot match here, which leaves just the release of the old
            // twin. If old and new target are the same layer, this branch takes the twin first, so
            // it is not released.
            if (newTarget > 0 && liesAt(other, newTarget, x, y)) {
                logLine("layer passt");
                logLine("pos passt");
                twinFound = true;
                int twinTarget = intOf(other, "itemID");
                // A twin that already names this layer needs no change. Otherwise its former
                // partner is released first: if this transition on layer 1 gets target 2 and the
                // one there names layer 3, the one on layer 3 gets itemID 0 and the one on layer 2
                // gets itemID 1.
                if (twinTarget != layer) {
                    if (twinTarget > 0) {
                        disconnectLayerTransition__(twinTarget, x, y);
                    }
                    requestInt(other, "itemID", layer);
                    poll.requests.insert(WebObjectValues::idOf(other));
                }
            } else if (oldTarget > 0 && liesAt(other, oldTarget, x, y)) {
                logLine("setting itemId of old element to zero");
                requestInt(other, "itemID", 0);
                poll.requests.insert(WebObjectValues::idOf(other));
            }
        }
    }
    // Creation waits until the whole container has been searched, since makeTwinLayerTransition__
    // removes the elements on the target cell and would take an existing twin with them.
    if (newTarget > 0 && !twinFound) {
        logLine("kein Zwilling gefunden");
        makeTwinLayerTransition__(obj, newTarget);
    }
}

// Whatever lies on the twin's cell gives way to it.
void WebManager::makeTwinLayerTransition__(IWebObject* obj, int twinLayer)
{
    std::unique_ptr<IWebObject> twin(objectstorage.objectFactory->getObject(OBJECT_TYPE_TRACKPLANELEMENT));
    parameter::Parameterisable* twinValues = dynamic_cast<parameter::Parameterisable*>(twin.get());
    // The cast also yields null when the factory returns nothing, so both cases end here, before
    // anything on the target cell is removed.
    if (twinValues == nullptr) {
        return;
    }
    int layer = intOf(obj, "layer");
    int x = intOf(obj, "x1");
    int y = intOf(obj, "y1");
    {
        std::unique_ptr<TRuvoObjectContainer<IWebObject*>> elements(
            objectstorage.objects->get(OBJECT_TYPE_TRACKPLANELEMENT, parameter::CONTAINER_TYPE_ALL));
        for (IWebObject* other : elements->elements) {
            // An ElementView of whatever subtype has to go, not just transitions; other kinds of
            // objects stay.
            if (dynamic_cast<ElementView*>(other) == nullptr || !liesAt(other, twinLayer, x, y)) {
                continue;
            }
            int otherId = WebObjectValues::idOf(other);
            LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "lösche elV %d, Pos x: %d, y: %d, layer: %d",
                   otherId, x, y, twinLayer);
            Json::Value removal;
            removal["action"] = "remove";
            removal["id"] = otherId;
            removal["target"] = "plan";
            sendToWebsocket__(removal);
            requestRemove(other);
        }
    }
    twinValues->setPar("subtype", static_cast<int>(TRACKPLAN_ELEMENT_TYPE_LEVELTRANSITION));
    twinValues->setPar("itemID", layer);
    twinValues->setPar("x1", x);
    twinValues->setPar("y1", y);
    twinValues->setPar("z1", twinLayer);
    twinValues->setPar("layer", twinLayer);
    int rotation = intOf(obj, "rotation");
    // A full turn or more is reduced on the original too, so that both sides match: 450 becomes 90
    // here, and the twin gets 270.
    if (rotation >= FULL_TURN) {
        int corrected = rotation % FULL_TURN;
        requestInt(obj, "rotation", corrected);
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "Obj %d korrigiert: Rotation alt: %d, neu: %d",
               WebObjectValues::idOf(obj), rotation, corrected);
        rotation = corrected;
    }
    // The twin faces the opposite way. Choosing between adding and subtracting keeps angles from 0
    // to 359 in that range: 90 gives 270, and 270 gives 90.
    twinValues->setPar("rotation", rotation < HALF_TURN ? rotation + HALF_TURN : rotation - HALF_TURN);
    logLine("request new");
    twin->acceptChange();
    requestNew(twin.get());
}

// Unpairs the transition on that layer and cell at once, towards the plan
// manager and the browsers.
void WebManager::disconnectLayerTransition__(int layer, int x, int y)
{
    // An itemID of 0 stands for no partner, so there would be nothing to find.
    if (layer < 1) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                        "TrackplanElement mit \"layer\" == 0 existiert nicht. Keine Suche!");
        return;
    }
    std::unique_ptr<TRuvoObjectContainer<IWebObject*>> elements(
        objectstorage.objects->get(OBJECT_TYPE_TRACKPLANELEMENT, parameter::CONTAINER_TYPE_ALL));
    for (IWebObject* other : elements->elements) {
        if (!isTransition(other) || !liesAt(other, layer, x, y)) {
            continue;
        }
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
               "EWS %d Verknüpfung aufheben, itemID = 0: Layer: %d, x: %d, y: %d",
               WebObjectValues::idOf(other), layer, x, y);
        // Set directly rather than requested, so the old partner is released before the caller
        // repoints the twin. The search ends at the first match.
        static_cast<ElementView*>(other)->setPar("itemID", 0);
        updateAndDeployIWebObject__(other);
        break;
    }
}

} // namespace railroadcontrol
} // namespace norvane
