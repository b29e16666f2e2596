/*
 * Writes railroad objects as JSON for the browsers, both as one large initial state and as single
 * views when something changes. handleInitRequest__ has sendInitMsg__ assemble the initial state
 * as text, reusing views kept in viewTexts__ where the object and its catalogue allow it. Changes
 * arrive through processUpdates_ or updateAndDeployIWebObject__ and go by updateView__ and
 * generateWebOutput__ to the websocket. In these paths deployChange comes after the view is made,
 * since views and checks depend on what is still undeployed.
 */
#include <string>
#include <utility>
#include <vector>

#include "parameter/Parameterisable.h"
#include "railroad/manager/web/CompactJson.h"
#include "railroad/manager/web/WebManager.h"
#include "railroad/manager/web/WebObjectValues.h"
#include "railroad/railroadobjects/CatalogueTypes.h"
#include "railroad/railroadobjects/SettingsTables.h"
#include "railroad/railroadobjects/views/MicroElementView.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "railroad/viewer/CVEditorViewer.h"
#include "system/interfaces/websocket/CWebsocket.h"
#include "template/Settings.h"
#include "tools/CLogger.h"
#include "tools/Delay.h"
#include "tools/Utf8Tools.h"

namespace norvane {
namespace railroadcontrol {

using parameter::Parameterisable;
using parameter::VIEW_TYPE_FULL;
using parameter::VIEW_TYPE_REPLY;
using parameter::view_type_t;
using parameter::VIEW_TYPE_UPDATE;
using tools::CLogger;
using tools::LOG_LEVEL_BASIC;

namespace {

const auto valueOf = WebObjectValues::valueOf;
const auto intOf = WebObjectValues::intOf;
const auto typeOf = WebObjectValues::typeOf;
const auto idOf = WebObjectValues::idOf;

// A view result: the power supply wrote its occupancy.
const int VIEW_RESULT_OCCUPANCY = 12;
// The "occupied" value of a power supply in short circuit.
const int OCCUPIED_SHORT_CIRCUIT = 5;

Json::Value removal(const char* target, const char* type)
{
    // Without a type the key is left out altogether, so removal("items", nullptr) names just the
    // target and the action.
    Json::Value element;
    element["target"] = target;
    if (type != nullptr) {
        element["type"] = type;
    }
    element["action"] = "remove";
    return element;
}

// A settings page with one yes/no select at "0".
Json::Value yesNoPage(setting_types_t page, const char* field, int group, int live, int index)
{
    Json::Value element;
    element["target"] = "system";
    // at() throws for a page that is missing from either map, so a new settings page needs an
    // entry in both.
    element["id"] = settingTypeRootIdMap.at(page);
    element["type"] = settingTypeRootTypeMap.at(page);
    element["parameter"][field]["value"] = "0";
    element["parameter"][field]["values"]["0"] = "Nein";
    element["parameter"][field]["values"]["1"] = "Ja";
    Parameterisable::viewSetupType(element, field, "select", group, live, index, -1);
    return element;
}

Json::Value infoPage()
{
    Json::Value element;
    element["target"] = "system";
    element["id"] = settingTypeRootIdMap.at(SETTING_TYPE_INFO);
    element["type"] = settingTypeRootTypeMap.at(SETTING_TYPE_INFO);
    element["parameter"]["version"]["value"] = 1;
    Parameterisable::viewSetupType(element, "version", "select", 1, -1, 0, -1);
    return element;
}

// The parts of the initial state that no object gives, before and after
// the objects' views.
const std::vector<Json::Value>& leadingElements()
{
    // The removals stand ahead of the views in the array; placed after them they would ask the
    // browser to remove what it has just been given.
    static const std::vector<Json::Value> elements = {
        removal("items", "signal"), removal("items", "turnout"), removal("items", "accessory"),
        removal("items", nullptr),  removal("system", nullptr),  removal("notifications", nullptr),
        removal("plans", nullptr),
    };
    return elements;
}

const std::vector<Json::Value>& settingsElements()
{
    // The lambda runs on the first call and its list serves all later ones, so nothing that
    // changes while the program runs may go in here.
    static const std::vector<Json::Value> elements = [] {
        Json::Value plan;
        plan["id"] = 65;
        plan["target"] = "plans";
        plan["parameter"]["editMode"] = false;
        return std::vector<Json::Value>{plan,
                                        yesNoPage(SETTING_TYPE_BASIC, "Restart", 1, 0, 0),
                                        infoPage(),
                                        yesNoPage(SETTING_TYPE_NETWORK, "showWifiPassword", 0, 1, 56),
                                        yesNoPage(SETTING_TYPE_SECURITY, "showPin", 0, 1, 11),
                                        yesNoPage(SETTING_TYPE_SHUTDOWN, "shutdown", 1, 0, 1)};
    }();
    return elements;
}

// Elements written once, each after a ','.
std::string written(const std::vector<Json::Value>& elements)
{
    // The comma comes first so that the result can be appended to text that already holds an
    // element. sendInitMsg__ cuts it off with substr(1) where the array begins.
    std::string text;
    for (const Json::Value& element : elements) {
        text += ',';
        text += CompactJson::write(element);
    }
    return text;
}

// The objects whose full view reads nothing but the object, its catalogue
// and the settings of settingsRead(): their written views are kept. They
// make up the bulk of a layout.
bool viewKeptAsText(int type)
{
    return type == OBJECT_TYPE_LAYER || type == OBJECT_TYPE_TRACKPLANELEMENT ||
           type == OBJECT_TYPE_TRACKPLANMICROELEMENT || type == OBJECT_TYPE_TURNOUT || type == OBJECT_TYPE_SIGNAL;
}

long settingsRead()
{
    const Settings* settings = Settings::getInstance();
    // Doubling the track type leaves the lowest bit for the digital flag, so no two combinations
    // share a number: track type 3 gives 6, or 7 in pure digital operation.
    return static_cast<long>(settings->getTrackType()) * 2 + (settings->isPureDigital() ? 1 : 0);
}

} // namespace

void WebManager::sendToWebsocket__(const Json::Value& root)
{
    std::string text = CompactJson::write(root);
    sendToWebsocketFromCharPtr__(text.c_str());
}

void WebManager::sendToWebsocketFromCharPtr__(const char* textChar)
{
    // The length counts bytes up to the terminating zero, not characters: an "ü" in UTF-8 counts
    // as two.
    websocket__->send(textChar, static_cast<int>(std::char_traits<char>::length(textChar)));
}

bool WebManager::objectsShown__() const
{
    // Both states let objects into the initial state and let processUpdates_ deploy changes, but
    // updateView__ still sends no single view in the first of them.
    return state__ == WEB_MANAGER_STATE_PROCESS_UNPROCESSED || state__ == WEB_MANAGER_STATE_RUN;
}

// The array holds, in this order, the removals, the layers, the other objects, the settings pages,
// the CV editor and the open notifications. With viewAllObjects false, or in a state where objects
// are not shown, the two object parts are missing and the rest stays valid.
std::string WebManager::sendInitMsg__(bool viewAllObjects)
{
    LOGGER("<--", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    // These two texts are the same for every call, so they are written once and then copied.
    static const std::string leading = written(leadingElements());
    static const std::string settings = written(settingsElements());
    // The array written element by element: the same text as the compact
    // writer gives for the whole array.
    std::string text = "[" + leading.substr(1);
    if (objectsShown__() && viewAllObjects) {
        // startRound and endRound enclose the find and keep calls of this pass. The settings
        // number goes in because the kept views were written under particular settings.
        viewTexts__.startRound(settingsRead());
        // One extra byte per object covers its comma, and 4096 leaves room for the other parts: a
        // length of 200000 with 500 objects reserves 204596 bytes. A low estimate costs a
        // reallocation, not correctness.
        text.reserve(viewTexts__.length() + objectstorage.objects->elements.size() + 4096);
        // A few catalogues serve every object: each is looked up once.
        std::unordered_map<int, IWebObject*> catalogues;
        // A null catalogue is stored too, so a type without one is not looked up again. Layers get
        // null without a search, which matches the null that appendFullView__ passes to their
        // view.
        auto catalogueOf = [this, &catalogues](int type) {
            auto found = catalogues.find(type);
            if (found == catalogues.end()) {
                found = catalogues.emplace(type, type == OBJECT_TYPE_LAYER ? nullptr : catalogueOfType__(type)).first;
            }
            return found->second;
        };
        std::vector<IWebObject*> others;
        for (IWebObject* obj : objectstorage.objects->elements) {
            // The type as kept saves reading it from the object.
            const ViewTextCache::kept_view_t* kept = obj->undeployed() ? nullptr : viewTexts__.find(obj);
            int type = kept != nullptr ? kept->type : typeOf(obj);
            if (type != OBJECT_TYPE_LAYER) {
                // The other objects wait, in their original order, until all layers are written,
                // so an element that names a "layer" comes after that layer in the text.
                others.push_back(obj);
                continue;
            }
            appendFullView__(text, obj, type, catalogueOf(type), kept);
        }
        for (IWebObject* obj : others) {
            // An undeployed object has changes its kept text may lack, so it counts as not kept
            // and its view is made anew.
            const ViewTextCache::kept_view_t* kept = obj->undeployed() ? nullptr : viewTexts__.find(obj);
            int type = kept != nullptr ? kept->type : typeOf(obj);
            appendFullView__(text, obj, type, catalogueOf(type), kept);
            // These notifications go straight to the websocket and do not become part of the text
            // being built.
            processObjectNotifications__(obj);
        }
        viewTexts__.endRound();
    }
    text += settings;
    Json::Value cvEditor;
    // The CV editor is asked on each call, unlike the settings pages above, so its part follows
    // its present content.
    cvEditor__->sendInitMsg(cvEditor);
    text += ',';
    text += CompactJson::write(cvEditor);
    for (const std::pair<const std::string, Json::Value>& notification : openNotifications__) {
        text += ',';
        text += CompactJson::write(notification.second);
    }
    text += ']';
    LOGGER("-->", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    return text;
}

void WebManager::appendFullView__(std::string& text, IWebObject* obj, int type, IWebObject* catalogue,
                                  const ViewTextCache::kept_view_t* kept)
{
    // Kept text counts only for the same catalogue object it was written with. A change inside
    // that catalogue does not show here; processUpdates_ clears all kept views for that case.
    if (kept != nullptr && kept->catalogue == catalogue) {
        // An empty kept text records that the object's view gave nothing, which saves asking it
        // again.
        if (!kept->text.empty()) {
            text += ',';
            text += kept->text;
        }
        return;
    }
    Json::Value view;
    // A layer's view is called directly because it needs none of the catalogue, plug viewer or
    // block handling in generateWebOutput__.
    const int result = type == OBJECT_TYPE_LAYER ? obj->view(view, VIEW_TYPE_FULL, nullptr)
                                                 : generateWebOutput__(obj, view, VIEW_TYPE_FULL);
    // A null view becomes empty text and is skipped, as it would otherwise put a null element into
    // the array.
    std::string written = view.isNull() ? std::string() : CompactJson::write(view);
    if (!written.empty()) {
        text += ',';
        text += written;
    }
    // A view that reported more than its form, or an object with changes
    // not yet passed on, is written anew next time.
    if (viewKeptAsText(type) && result == 0 && !obj->undeployed()) {
        // The text may be moved away here because it has already been appended above.
        viewTexts__.keep(obj, type, catalogue, std::move(written));
    }
}

std::string WebManager::checkedInitialState__()
{
    std::string text = sendInitMsg__(true);
    if (tools::Utf8Tools::is_utf8(text.c_str())) {
        LOGGER("is valid utf8", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        return text;
    }
    CLogger::getInstance()->error("is not valid utf8", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    // The error is sent with true and before the second sendInitMsg__ call, so it sits in
    // openNotifications__ when that state is built. The browsers then get a state without objects
    // that carries the reason.
    sendNotification__(WEB_ERROR_CODE_NOT_UTF8_ENCODED_CHAR_IN_INIT_MSG,
                       NOTIFICATION_ID_ERROR_NOT_UTF8_ENCODED_CHAR_IN_INIT_MSG, WEB_NOTIFICATION_TYPE_ERROR, true);
    return sendInitMsg__(false);
}

void WebManager::handleInitRequest__()
{
    if (!websocket__->initRequest()) {
        return;
    }
    std::string text = checkedInitialState__();
    websocket__->updateInitMsg(text.c_str(), static_cast<int>(text.size()));
    // The wait of 100 ms follows the first initial state alone; initSent__ spares later requests
    // from it.
    if (!initSent__) {
        tools::Delay::getInstance()->ms(100);
        initSent__ = true;
    }
}

IWebObject* WebManager::catalogueOf__(IWebObject* obj)
{
    return catalogueOfType__(typeOf(obj));
}

IWebObject* WebManager::catalogueOfType__(int type)
{
    std::map<object_types_t, catalogue_types_t>::const_iterator catalogue =
        object_catalogue_map.find(static_cast<object_types_t>(type));
    // A type without an entry has no catalogue, and callers pass the resulting null on to the
    // view.
    if (catalogue == object_catalogue_map.end()) {
        return nullptr;
    }
    // The mapped value is a catalogue type and not an id, hence the search criterion.
    return objectstorage.catalogues->find(static_cast<long>(catalogue->second), parameter::FIND_CRITERIA_TYPE);
}

// Fills root with the view of one object and then acts on what the view reports: an occupancy may
// lead to a separate message for a track element, and the two block results may change root or put
// a train on the block. The result is returned so that appendFullView__ can tell a plain view, 0,
// from one that must not be kept.
int WebManager::generateWebOutput__(IWebObject* obj, Json::Value& root, view_type_t t)
{
    root = Json::Value();
    IWebObject* catalogue = catalogueOf__(obj);
    int result = 0;
    // The plug viewers are searched by id for plugs alone; for other types the end iterator stands
    // for "no viewer".
    std::unordered_map<int, trackplan::PlugViewer>::iterator plugViewer =
        typeOf(obj) == OBJECT_TYPE_PLUG ? plugViewer__.find(idOf(obj)) : plugViewer__.end();
    // A viewer that holds no plug is passed over and the object gives its own view. When the
    // viewer writes the view, result stays 0 and no follow-up below runs.
    if (plugViewer != plugViewer__.end() && plugViewer->second.hasPlug()) {
        plugViewer->second.viewToJson(root, t, catalogue);
    } else {
        result = obj->view(root, t, catalogue);
    }
    if (result == VIEW_RESULT_OCCUPANCY) {
        parameter::IPar* occupied = obj->getPar("occupied");
        // The check for undeployed limits the extra message to a fresh change of "occupied", so
        // repeated views of an unchanged supply do not send it again.
        if (objectsShown__() && occupied != nullptr && occupied->undeployed()) {
            showShortCircuit__(obj, t);
        }
    } else if (result == VIEW_RESULT_BLOCK_NOTIFICATION || result == VIEW_RESULT_BLOCK_DIGITAL_ADDRESS) {
        placeTrainOnBlock__(obj, root, result);
    }
    return result;
}

// The browsers mark the track element under a power supply's micro element
// while the supply is in short circuit.
void WebManager::showShortCircuit__(IWebObject* powerSupply, view_type_t t)
{
    int supplyId = idOf(powerSupply);
    MicroElementView* micro = nullptr;
    // The first object whose "itemID" is the supply's id decides. If it is not a MicroElementView
    // the cast gives null and nothing is sent.
    for (IWebObject* obj : objectstorage.objects->elements) {
        parameter::IProp* item = valueOf(obj, "itemID");
        if (item != nullptr && item->asInt() == supplyId) {
            micro = dynamic_cast<MicroElementView*>(obj);
            break;
        }
    }
    if (micro == nullptr) {
        return;
    }
    int x1 = intOf(micro, "x1");
    int y1 = intOf(micro, "y1");
    int layer = intOf(micro, "layer");
    // The track element is found by position: for a micro element at x1 4 and y1 7 on layer 2 it
    // is the first track element with the same three values.
    for (IWebObject* obj : objectstorage.objects->elements) {
        if (typeOf(obj) != OBJECT_TYPE_TRACKPLANELEMENT || intOf(obj, "x1") != x1 || intOf(obj, "y1") != y1 ||
            intOf(obj, "layer") != layer) {
            continue;
        }
        Json::Value element;
        obj->view(element, t, nullptr);
        // Outside a short circuit the value false is sent too, so the browsers can take an earlier
        // mark away.
        if (intOf(powerSupply, "occupied") == OCCUPIED_SHORT_CIRCUIT) {
            element["notification"] = "KURZSCHLUSS!";
        } else {
            element["notification"] = false;
        }
        sendToWebsocket__(element);
        return;
    }
}

// Decides whether the browsers still have to ask which train stands on a block. Setting
// "notification" to false in root withdraws the question, either because there is no train to
// offer or because the train is already settled.
void WebManager::placeTrainOnBlock__(IWebObject* block, Json::Value& root, int result)
{
    std::pair<int, int> candidates;
    if (result == VIEW_RESULT_BLOCK_NOTIFICATION) {
        parameter::IProp* notification = valueOf(block, "notification");
        if (notification == nullptr || !notification->asBool()) {
            return;
        }
        // A train already found on the block settles the question, so no candidates are gathered.
        int trainId = checkTrainSetOnBlock_(block);
        if (trainId != 0) {
            LOGGER(trainId, LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            root["notification"] = false;
            sendBlockWithTrain__(block, trainId);
            return;
        }
        // This case passes -1 and 0 where the other one passes the digital address and protocol
        // the block has acquired.
        candidates = appendTrainsToBlock__(block, root, result, -1, 0);
    } else {
        candidates = appendTrainsToBlock__(block, root, result, intOf(block, "acquiredDigitalAddress"),
                                           intOf(block, "acquiredDigitalProtocol"));
    }
    // The pair holds the number of candidates and a train id. With 1 and 23 and automatic setting
    // on, train 23 is put on the block; with 2 candidates, or automatic setting off, root is left
    // as it is and the choice stays with the user.
    if (candidates.first == 0) {
        root["notification"] = false;
    } else if (candidates.first == 1 && candidates.second != 0 && Settings::getInstance()->isAutoSetTrain()) {
        root["notification"] = false;
        sendBlockWithTrain__(block, candidates.second);
    }
}

void WebManager::sendBlockWithTrain__(IWebObject* block, int trainId)
{
    parameter::IProp* item = valueOf(block, "itemID");
    if (item != nullptr) {
        item->set(trainId);
    }
    // The train is set before this call so that the manager responsible for blocks receives the
    // block with it.
    sendUpdate(addresstable_.get(responsibles.at(OBJECT_TYPE_BLOCK)), block);
    LOGGER("sent block", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
}

// The browser that asked for a new track or micro element learns which
// element is the one it asked for.
void WebManager::addSession__(IWebObject* obj, Json::Value& root)
{
    int type = typeOf(obj);
    if (type != OBJECT_TYPE_TRACKPLANELEMENT && type != OBJECT_TYPE_TRACKPLANMICROELEMENT) {
        return;
    }
    // Expired sessions go first, so an old request cannot claim an element that was made much
    // later.
    dropExpiredSessions__();
    std::map<session_key_t, pending_session_t>::iterator session = sessions__.find(sessionKey__(obj));
    if (session == sessions__.end()) {
        return;
    }
    if (!session->second.session.empty()) {
        root["session"] = session->second.session;
    }
    // The entry is erased even when its session is empty, so one request is matched with one
    // element at most.
    sessions__.erase(session);
}

void WebManager::updateView__(IWebObject* obj, view_type_t t)
{
    if (state__ == WEB_MANAGER_STATE_PROCESS_UNPROCESSED) {
        return;
    }
    Json::Value root;
    generateWebOutput__(obj, root, t);
    // The session is added after generateWebOutput__, which starts by resetting root and would
    // wipe it.
    if (t == VIEW_TYPE_FULL) {
        addSession__(obj, root);
    }
    if (!root.isNull()) {
        sendToWebsocket__(root);
    }
}

// Returns 0 when the change was dealt with, and -1 for a catalogue or for an object put aside
// because the state does not show objects yet.
int WebManager::processUpdates_(IWebObject* obj)
{
    int result = 0;
    obj->acceptChange();
    if (typeOf(obj) == OBJECT_TYPE_SETTINGS) {
        obj->managerInterpreter();
    }
    if (obj->containerType() == parameter::CONTAINER_TYPE_CATALOGUE) {
        LOGGER("catalogue received by processUpdates", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "catalogue undeployed? %s; catalogue requested? %s",
               obj->undeployed() ? "yes" : "no", obj->requested() ? "yes" : "no");
        // The kept views were written with the catalogue as it was.
        viewTexts__.clear();
        result = -1;
    } else if (objectsShown__()) {
        // Both flags are read before deployChange, after which the changes no longer count as
        // undeployed. The lists of the blocks are renewed after it, when the train's new values
        // are in force.
        const bool trainListsChanged =
            typeOf(obj) == OBJECT_TYPE_TRAIN &&
            (WebObjectValues::undeployed(obj, "active") || WebObjectValues::undeployed(obj, "trainMembers"));
        if (obj->undeployed()) {
            updateView__(obj, VIEW_TYPE_UPDATE);
        }
        obj->deployChange();
        if (trainListsChanged) {
            renewTrainListsOfBlocks__();
        }
    } else {
        LOGGER("Webmanager not in runstate -> updateView kann nicht stattfinden", LOG_LEVEL_BASIC, __FILE__, __LINE__,
               __func__);
        unprocessedObjects_[UNPROCESSED_UPDATE].push_back(obj);
        result = -1;
    }
    // Whatever the branch, notifications still queued on the object are dropped here without a
    // message.
    while (obj->hasNotifications()) {
        obj->setNextActionProcessed();
    }
    return result;
}

void WebManager::updateAndDeployIWebObject__(IWebObject* wObj)
{
    responsible_map_t::const_iterator owner = responsibles.find(static_cast<uint8_t>(typeOf(wObj)));
    // An object whose type has no responsible manager is still shown in the browsers and deployed.
    if (owner != responsibles.end()) {
        sendUpdate(addresstable_.get(owner->second), wObj);
    }
    sendChangesToGuiAndDeploy__(wObj);
}

void WebManager::sendChangesToGuiAndDeploy__(IWebObject* wObj)
{
    // The reply is made before deployChange so that the view can still see which values changed.
    updateView__(wObj, VIEW_TYPE_REPLY);
    wObj->deployChange();
}

} // namespace railroadcontrol
} // namespace norvane
