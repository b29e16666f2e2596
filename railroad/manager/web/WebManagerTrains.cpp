/*
 * Keeps trains in step with the locomotives and waggons they consist of, and decides which trains
 * a block may be offered. A member list from a browser is checked and stored by
 * unviewTrainMembers__, then connectLocsAndTrains__ carries the members' data over; the same
 * method serves a single locomotive or waggon and finds the trains that contain it. Drive data and
 * length are written as requested values on the train, while functions are set directly and shown
 * to the browsers anew when they changed. For blocks, appendTrainsToBlock__ builds the list, and
 * checkTrainPlaceOnBlockByUser__ tests a train's decoder data.
 */
#include <list>
#include <set>
#include <string>
#include <vector>

#include "parameter/Parameterisable.h"
#include "parameter/TFinder.h"
#include "railroad/manager/web/WebManager.h"
#include "railroad/railroadobjects/ObjectTypes.h"
#include "railroad/railroadobjects/views/LocomotiveView.h"
#include "railroad/railroadobjects/views/TrainView.h"
#include "template/Settings.h"
#include "tools/CLogger.h"
#include "tools/TextTools.h"
#include "trackplan/rolling/DecoderType.h"

namespace norvane {
namespace railroadcontrol {

using tools::LOG_LEVEL_BASIC;

namespace {

// These numbers are compared with the `protocol` argument of appendTrainsToBlock__, so its callers
// have to use the same ones.
const int PROTOCOL_NONE = 0;
const int PROTOCOL_DCC = 1;
const int PROTOCOL_MM = 2;

// The digital protocol of a decoder type; -1 for a type no decoder has.
int protocolOf(int decoderType)
{
    switch (decoderType) {
    case DECODER_TYPE_UNKNOWN:
    case DECODER_TYPE_ANALOG_AC:
    case DECODER_TYPE_ANALOG_DC:
        return PROTOCOL_NONE;
    case DECODER_TYPE_DCC_TRAIN:
        return PROTOCOL_DCC;
    case DECODER_TYPE_MM1_TRAIN:
    case DECODER_TYPE_MM2_TRAIN:
        return PROTOCOL_MM;
    // These types are not expected on a train. They are logged but still mapped to their protocol,
    // so the caller gets a usable answer.
    case DECODER_TYPE_DCC_ACCESSORY:
    case DECODER_TYPE_MM_ACCESSORY:
    case DECODER_TYPE_MM_FUNCTION:
        tools::CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                               "Decoder-Typ %d sollte hier nicht vorkommen", decoderType);
        return decoderType == DECODER_TYPE_DCC_ACCESSORY ? PROTOCOL_DCC : PROTOCOL_MM;
    default:
        return -1;
    }
}

// A missing parameter reads as 0, the same as a stored 0. So a train without "active" counts as
// not active, and a locomotive without "subtype" counts as a drive vehicle. `object` must not be
// null.
long valueOf(IWebObject* object, const char* name)
{
    parameter::IPar* par = object->getPar(name);
    return par != nullptr && par->getP("value") != nullptr ? par->getP("value")->asLong() : 0;
}

// DCC: a short address 1 to 127, or a long one stored as 0xC000 plus the
// address up to 0xE7FF; MM: 1 to 80.
bool isValidAddress(int decoderType, long address)
{
    // The long address 1000 is 0x3E8 and is stored as 0xC3E8, which passes. A plain 1000 lies
    // between the two ranges and is refused.
    if (decoderType == DECODER_TYPE_DCC_TRAIN) {
        return (address >= 1 && address <= 127) || (address >= 0xC000 && address <= 0xE7FF);
    }
    // Every type but DCC is measured by the MM range, so a caller must first make sure that the
    // decoder is a digital one.
    return address >= 1 && address <= 80;
}

// Locomotives of these subtypes are cars: they give the train their length only.
const int SUBTYPE_PASSENGER_CAR = 4;
const int SUBTYPE_FREIGHT_CAR = 5;

// A member that gives its train drive data, decoder and functions.
bool isDriveVehicle(IWebObject* member)
{
    long subtype = valueOf(member, "subtype");
    return valueOf(member, "type") == OBJECT_TYPE_LOCOMOTIVE && subtype != SUBTYPE_PASSENGER_CAR &&
           subtype != SUBTYPE_FREIGHT_CAR;
}

// Tells what a train may contain. Passenger and freight cars pass too, being locomotives by type;
// isDriveVehicle is what sets them apart.
bool isMember(IWebObject* object)
{
    long type = valueOf(object, "type");
    return type == OBJECT_TYPE_LOCOMOTIVE || type == OBJECT_TYPE_WAGGON;
}

// The value the parameter will have: the requested one while a change is
// pending.
parameter::IProp* valueProp(IWebObject* object, const char* name)
{
    // Returns the property itself so that callers can write to it. It is null when the object has
    // no such parameter, and the callers test for that.
    parameter::IPar* par = object->getPar(name);
    return par != nullptr ? par->getP("value") : nullptr;
}

} // namespace

// Fills the block's "itemID" choice with the ids of trains that may stand there. Returns how many
// were listed and the id of the last one: (0, 0) for none, and with a count of 1 the second number
// is the one candidate.
std::pair<int, int> WebManager::appendTrainsToBlock__(IWebObject* block, Json::Value& root, int viewResult, int address,
                                                      int protocol)
{
    // Set to an empty array first, so that a block without a fitting train gets an empty list, and
    // ids left from before are dropped.
    root["parameter"]["itemID"]["values"] = Json::Value(Json::arrayValue);
    parameter::Parameterisable::viewSetupType(root, "itemID", "select", 1, 1, 0, -1);
    Settings* settings = Settings::getInstance();
    // Only when all three conditions hold do `address` and `protocol` count. Otherwise both are
    // ignored, and each train that has members and is not active is listed.
    const bool byAddress = viewResult == VIEW_RESULT_BLOCK_DIGITAL_ADDRESS && settings->isPureDigital() &&
                           settings->isAutoAcquireDigitalAddress();
    std::pair<int, int> listed(0, 0);
    // A train found by the block's decoder address: what the browsers offer
    // for the block so far is stale.
    bool matched = false;
    for (IWebObject* object : objectstorage.objects->elements) {
        TrainView* train = dynamic_cast<TrainView*>(object);
        if (train == nullptr || train->getTrainMembers().empty() || valueOf(object, "active") != 0) {
            continue;
        }
        if (byAddress) {
            // Both must agree, since the same number can belong to two decoders: DCC address 3 and
            // MM address 3 are different trains.
            if (protocolOf(static_cast<int>(valueOf(object, "decoderType"))) != protocol ||
                valueOf(object, "address") != address) {
                continue;
            }
            matched = true;
        }
        int id = static_cast<int>(valueOf(object, "id"));
        root["parameter"]["itemID"]["values"].append(id);
        ++listed.first;
        listed.second = id;
    }
    // The notification is asked to drop its trains only after a match by address; the && skips the
    // call in the other cases.
    if (matched && !askToRemoveTrainsFromNotification__(block)) {
        LOGGER("Zugliste in notification nicht geleert, da obj ungültig", LOG_LEVEL_BASIC, __FILE__, __LINE__,
               __func__);
    }
    return listed;
}

void WebManager::renewTrainListsOfBlocks__()
{
    // Before the manager is in its run state, no view is renewed.
    if (state__ != WEB_MANAGER_STATE_RUN) {
        return;
    }
    for (IWebObject* object : objectstorage.objects->elements) {
        // Blocks whose "notification" is 0 are passed over, which spares the browsers an update
        // for each of them.
        if (valueOf(object, "type") == OBJECT_TYPE_BLOCK && valueOf(object, "notification") != 0) {
            updateView__(object, parameter::VIEW_TYPE_UPDATE);
        }
    }
}

// The first failing check is told to the browsers, naming the train.
bool WebManager::checkTrainPlaceOnBlockByUser__(TrainView* train)
{
    IWebObject* object = train;
    const int decoderType = static_cast<int>(valueOf(object, "decoderType"));
    const long address = valueOf(object, "address");
    const long speedSteps = valueOf(object, "speedSteps");
    // Preset for the address check and replaced in the other failing cases. It has a meaning only
    // when `reason` is filled in.
    notification_id_t failed = NOTIFICATION_ID_WARNING_DIGI_LOC_ADD_ADDRESS_OUT_OF_RANGE;
    std::string reason;
    // A digital train needs a valid address first and then 14, 28 or 128 speed steps; DCC address
    // 200 already fails on the range, so its steps are not looked at. An unknown decoder type is
    // refused outright. A type that is neither passes without further checks.
    if (isDigitalTrainDecoder(static_cast<decoder_type_t>(decoderType))) {
        if (!isValidAddress(decoderType, address)) {
            reason = std::string(decoderType == DECODER_TYPE_DCC_TRAIN ? "DCC " : "MM ") + std::to_string(address) +
                     ": Digital-Adresse nicht im gültigen Bereich";
        } else if (speedSteps != 14 && speedSteps != 28 && speedSteps != 128) {
            failed = NOTIFICATION_ID_WARNING_DIGI_LOC_ADD_NO_SPEED_STEPS;
            reason = "Keine oder falsche Fahrstufen: " + std::to_string(speedSteps);
        }
    } else if (decoderType == DECODER_TYPE_UNKNOWN) {
        failed = NOTIFICATION_ID_WARNING_LOC_ADD_NO_DIGI_PROTO_OR_ANALOG_TYPE;
        reason = "Kein Digitalprotokoll oder Analogsignaltyp";
    }
    if (reason.empty()) {
        return true;
    }
    // The browsers get the notification id with the train's name and id, while the detailed reason
    // goes to the log.
    parameter::IPar* name = object->getPar("name");
    std::string text = "Train Name: \"" + std::string(name != nullptr ? name->getP("value")->asChar() : "") +
                       "\" - ID: " + std::to_string(valueOf(object, "id"));
    sendNotificationToWebFormatted_(failed, text, WEB_NOTIFICATION_TYPE_WARNING);
    // The name is a browser's text.
    tools::CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                           "%s, Meldung an Oberfläche: %s", reason.c_str(),
                                           tools::TextTools::escaped(text).c_str());
    return false;
}

// A list with anything but ids of locomotives and waggons in the store is
// refused whole: the train keeps its members.
void WebManager::unviewTrainMembers__(Json::Value* request, TrainView* train)
{
    if (!request->isObject()) {
        return;
    }
    const Json::Value& parameter = (*request)["parameter"];
    // A request without "items" is no error: it concerns something else about the train, and the
    // members stay as they are.
    if (!parameter.isObject() || !parameter.isMember("items")) {
        return;
    }
    if (!parameter["items"].isArray()) {
        LOGGER("train member list refused: \"items\" is no list", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        return;
    }
    std::list<int> members;
    // The ids are gathered in a local list, so the return on a bad item leaves the train
    // untouched. For [12, "13"] nothing is stored, because "13" is a text and no integer, even if
    // object 13 is a waggon.
    for (const Json::Value& item : parameter["items"]) {
        IWebObject* member = item.isInt() ? objectstorage.objects->find(static_cast<long>(item.asInt()),
                                                                        parameter::FIND_CRITERIA_ID)
                                          : nullptr;
        if (member == nullptr || !isMember(member)) {
            tools::CLogger::getInstance()->warning(
                "train member list refused: " + tools::TextTools::escaped(item.toStyledString()) +
                    " is no locomotive or waggon",
                LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            return;
        }
        LOGGER(item.asInt(), LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        members.push_back(item.asInt());
    }
    // An empty array passes the loop and removes all members. The call that follows then brings
    // the length down to 0, while the drive data last taken from a locomotive remains.
    train->setTrainMembers(members);
    connectLocsAndTrains__(train);
}

// Only the trains of the store, which every locomotive that arrives at the
// start is matched with: the store's kind index spares it the thousands of
// track elements.
std::vector<TrainView*> WebManager::storedTrains__()
{
    typedef TRuvoObjectContainer<IWebObject*> store_t;
    std::vector<TrainView*> trains;
    objectstorage.objects->visitKind(OBJECT_TYPE_TRAIN, store_t::UNFILED,
                                     [&trains](const store_t::Kind&, const std::vector<store_t::Filed>& group) {
                                         for (const store_t::Filed& filed : group) {
                                             // An element filed as a train that is no TrainView is
                                             // left out, so the callers find no null pointer in
                                             // the result.
                                             if (TrainView* train = dynamic_cast<TrainView*>(filed.element)) {
                                                 trains.push_back(train);
                                             }
                                         }
                                     });
    return trains;
}

// Works from both sides. For a locomotive or waggon it updates each train that lists it and
// returns those trains. For a train it goes through the members and returns the train itself if at
// least one of them is in the store. Other objects give an empty set.
std::set<IWebObject*> WebManager::connectLocsAndTrains__(IWebObject* object)
{
    std::set<IWebObject*> trains;
    const long type = valueOf(object, "type");
    if (type == OBJECT_TYPE_LOCOMOTIVE || type == OBJECT_TYPE_WAGGON) {
        const int memberId = static_cast<int>(valueOf(object, "id"));
        for (TrainView* train : storedTrains__()) {
            IWebObject* candidate = train;
            std::list<int> members = train->getTrainMembers();
            for (int member : members) {
                if (member != memberId) {
                    continue;
                }
                // A drive vehicle hands over its data, and updateTrainFromLoc__ sums up the length
                // as well. A car or waggon affects the length alone.
                if (isDriveVehicle(object)) {
                    updateTrainFromLoc__(train, dynamic_cast<LocomotiveView*>(object));
                } else {
                    updateTrainLength__(train);
                }
                trains.insert(candidate);
            }
        }
        return trains;
    }
    if (type != OBJECT_TYPE_TRAIN) {
        return trains;
    }
    TrainView* train = dynamic_cast<TrainView*>(object);
    if (train == nullptr) {
        tools::CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                             "failure on dynamic cast of element %ld to TrainView",
                                             valueOf(object, "id"));
        return trains;
    }
    bool anyMember = false;
    // Ids whose objects are not in the store are skipped without a message. When such a locomotive
    // or waggon is passed to this method later, the branch above supplies its data.
    for (int id : train->getTrainMembers()) {
        IWebObject* member = objectstorage.objects->find(static_cast<long>(id), parameter::FIND_CRITERIA_ID);
        if (member == nullptr || !isMember(member)) {
            continue;
        }
        anyMember = true;
        // With several drive vehicles each one writes its data over that of the one before, so the
        // order of the member list decides whose address and speeds the train ends up with.
        if (isDriveVehicle(member)) {
            updateTrainFromLoc__(train, dynamic_cast<LocomotiveView*>(member));
        }
    }
    // Needed besides the sums made in the loop, because a train of cars only, or one without
    // members, reaches no other call.
    updateTrainLength__(train);
    if (anyMember) {
        trains.insert(object);
    }
    return trains;
}

// Carries address, speeds, decoder type and functions from a drive vehicle to its train. Values
// are requested one by one and only where both sides have the parameter. The browsers are sent new
// views only if a function setting changed.
void WebManager::updateTrainFromLoc__(TrainView* train, LocomotiveView* loco)
{
    // The callers pass on the result of a dynamic_cast, which is null when the object is no
    // LocomotiveView.
    if (train == nullptr || loco == nullptr) {
        return;
    }
    for (const char* name : {"address", "speedIntMin", "speedIntMax", "speedIntStart", "speedSteps"}) {
        parameter::IProp* from = valueProp(loco, name);
        parameter::IProp* to = valueProp(train, name);
        if (from != nullptr && to != nullptr) {
            to->request(from->asInt());
        }
    }
    parameter::IProp* kick = valueProp(loco, "useKickStart");
    if (kick != nullptr && valueProp(train, "useKickStart") != nullptr) {
        valueProp(train, "useKickStart")->request(kick->asBool());
    }
    // The locomotive's maximum also becomes the train's speed limit. It is handled apart from the
    // integer values above because asInt() would cut off its fraction.
    parameter::IProp* speedMax = valueProp(loco, "speedMax");
    for (const char* name : {"speedMax", "speedLimit"}) {
        if (speedMax != nullptr && valueProp(train, name) != nullptr) {
            valueProp(train, name)->request(speedMax->asDouble());
        }
    }
    // Must stand before the returns below, or a train with an analog locomotive or with unchanged
    // functions would keep its old length.
    updateTrainLength__(train);
    const int decoderType = static_cast<int>(valueOf(loco, "decoderType"));
    if (valueProp(train, "decoderType") != nullptr) {
        valueProp(train, "decoderType")->request(decoderType);
    }
    // An unknown or analog decoder has no functions, so all are switched off. A result other than
    // 0 means that some were on, and then the browsers have to drop the controls.
    if (protocolOf(decoderType) == PROTOCOL_NONE) {
        if (train->setEnabledFunctions(0) != 0) {
            sendTrainStatesRemoval__(train);
            updateView__(train, parameter::VIEW_TYPE_FULL);
        }
        return;
    }
    // Collects the results with |=, which still calls every setter. A short-circuiting || would
    // leave out the remaining ones after the first change.
    int changed = 0;
    for (const auto& function : loco->getFunctionsNameAndIconList()) {
        changed |= train->setTrainFunctionNameAndIcon(function.first, function.second.first, function.second.second);
    }
    changed |= train->setEnabledFunctions(static_cast<long long>(valueOf(loco, "activeFunctions")));
    changed |= train->setSwitchFunctions(static_cast<long long>(valueOf(loco, "switchFunctions")));
    if (changed == 0) {
        return;
    }
    LOGGER("train functions updated", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    // During the start, or before the initial data has been sent, the new functions are kept in
    // the train without sending anything.
    if (state__ == WEB_MANAGER_STATE_RUN && initSent__) {
        LOGGER("send to web", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        // The order counts: sent after the full view, the removal would take away the controls
        // just shown.
        sendTrainStatesRemoval__(train);
        updateView__(train, parameter::VIEW_TYPE_FULL);
        updateView__(loco, parameter::VIEW_TYPE_FULL);
    }
}

// The length is the sum over the members each time, so a member that
// changes or a list applied twice never counts twice.
void WebManager::updateTrainLength__(TrainView* train)
{
    parameter::IProp* length = valueProp(train, "length");
    if (length == nullptr) {
        return;
    }
    double sum = 0.0;
    for (int id : train->getTrainMembers()) {
        IWebObject* member = objectstorage.objects->find(static_cast<long>(id), parameter::FIND_CRITERIA_ID);
        // A member that is not in the store, is of another type or has no length adds nothing. A
        // locomotive of 19.5 and two cars of 26.4 give 72.3.
        parameter::IProp* memberLength = member != nullptr && isMember(member) ? valueProp(member, "length") : nullptr;
        if (memberLength != nullptr) {
            sum += memberLength->asDouble();
        }
    }
    // Requested even when the sum is 0, so a train that has lost its members does not keep their
    // length.
    length->request(sum);
}

// The browsers drop the train's function controls before its full view.
void WebManager::sendTrainStatesRemoval__(TrainView* train)
{
    Json::Value removal;
    // The cast names one of JsonCpp's integer types, since a plain long can be ambiguous among its
    // constructors on some platforms.
    removal["id"] = static_cast<Json::Int64>(valueOf(train, "id"));
    removal["target"] = "items";
    removal["action"] = "remove";
    // append() turns the still empty member into an array, so the message carries "parameter":
    // ["states"], a list of names and not an object with values.
    removal["parameter"].append("states");
    sendToWebsocket__(removal);
}

} // namespace railroadcontrol
} // namespace norvane
