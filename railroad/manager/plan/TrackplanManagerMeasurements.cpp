/*
 * Takes length measurements between two points of the track plan into the plan's model and keeps
 * the stored objects in step with the outcome. A new or edited measurement goes through
 * applyMeasure__, which hands its values to trackplan_; the returned code decides whether the
 * object is deployed or removed. Duplicates of a pair are merged before they are applied, and
 * mergedMeasures__ remembers the ids given up. Measurements that come before state__ has reached
 * INIT_MEASURE wait in tempMeasureStorage__. In the other direction, requestNewMeasure and
 * removeMeasure turn requests made in trackplan types into commands for MANAGER_TYPE_PLAN.
 */
#include <algorithm>
#include <cmath>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hardware/brain/Brain.h"
#include "railroad/manager/plan/TrackplanManager.h"
#include "railroad/railroadobjects/views/MeasureView.h"
#include "railroad/railroadobjects/views/MicroElementView.h"
#include "trackplan/abstractelements/IMeasureObject.h"
#include "trackplan/abstractelements/LineDistanceProperties.h"
#include "trackplan/actions/Accessory.h"
#include "trackplan/actions/Signal.h"
#include "trackplan/microelements/MicroElementType.h"

namespace norvane {
namespace railroadcontrol {

using physics::Length;
using physics::LENGTH_UNIT_MILLIMETER;
using tools::LOG_LEVEL_BASIC;

namespace {

// What the browser is told when a measurement is turned down. In the table below, the results
// named INTERNAL are shown as errors and the others as infos.
struct Refusal {
    notification_id_t id;
    web_notification_type_t type;
};

// The user's notice for each refusal of the trackplan, by its result.
const std::map<int, Refusal> REFUSALS = {
    {trackplan::RV_ADD_LDP_ERROR_INTERNAL_NO_START_END,
     {NOTIFICATION_ID_ERROR_MEASURE_ERROR_INTERNAL_NO_START_END, WEB_NOTIFICATION_TYPE_ERROR}},
    {trackplan::RV_ADD_LDP_ERROR_START_END_NOT_VALID,
     {NOTIFICATION_ID_INFO_MEASURE_ERROR_START_END_NOT_VALID, WEB_NOTIFICATION_TYPE_INFO}},
    {trackplan::RV_ADD_LDP_ERROR_START_END_BUMPER,
     {NOTIFICATION_ID_INFO_MEASURE_ERROR_START_END_BUMPER, WEB_NOTIFICATION_TYPE_INFO}},
    {trackplan::RV_ADD_LDP_ERROR_BUMPER_NO_DELIMITER,
     {NOTIFICATION_ID_INFO_MEASURE_ERROR_BUMPER_NO_DELIMITER, WEB_NOTIFICATION_TYPE_INFO}},
    {trackplan::RV_ADD_LDP_ERROR_INTERNAL_BUMPER_NO_CONNECTED_ELEMENT,
     {NOTIFICATION_ID_ERROR_MEASURE_ERROR_INTERNAL_BUMPER_NO_CONNECTED_ELEMENT, WEB_NOTIFICATION_TYPE_ERROR}},
    {trackplan::RV_ADD_LDP_ERROR_INTERNAL_NO_START_END_MEV_ME,
     {NOTIFICATION_ID_ERROR_MEASURE_ERROR_INTERNAL_NO_START_END_MEV_ME, WEB_NOTIFICATION_TYPE_ERROR}},
    {trackplan::RV_ADD_LDP_ERROR_NULLPTR_NO_DELIMITER_NO_BLOCK,
     {NOTIFICATION_ID_INFO_MEASURE_ERROR_NULLPTR_NO_DELIMITER_NO_BLOCK, WEB_NOTIFICATION_TYPE_INFO}},
    {trackplan::RV_ADD_LDP_ERROR_DELIMITERS_NOT_SAME_BLOCK,
     {NOTIFICATION_ID_INFO_MEASURE_ERROR_DELIMITERS_NOT_SAME_BLOCK, WEB_NOTIFICATION_TYPE_INFO}},
    {trackplan::RV_ADD_LDP_ERROR_DELIMITER_MELEM_NOT_SAME_BLOCK,
     {NOTIFICATION_ID_INFO_MEASURE_ERROR_DELIMITER_MELEM_NOT_SAME_BLOCK, WEB_NOTIFICATION_TYPE_INFO}},
    {trackplan::RV_ADD_LDP_ERROR_DELIMITERS_NOT_BLOCK_START_END,
     {NOTIFICATION_ID_INFO_MEASURE_ERROR_DELIMITERS_NOT_BLOCK_START_END, WEB_NOTIFICATION_TYPE_INFO}},
    {trackplan::RV_ADD_LDP_ERROR_START_END_NO_DELIMITER,
     {NOTIFICATION_ID_INFO_MEASURE_ERROR_START_END_NO_DELIMITER, WEB_NOTIFICATION_TYPE_INFO}},
};

// A missing parameter or "value" property reads as 0.0, just like a stored zero. mergeMeasure__
// builds on this, as it takes 0 for "nothing measured".
double doubleOf(ITrackplanObject* obj, const char* name)
{
    parameter::IPar* par = obj->getPar(name);
    parameter::IProp* value = par != nullptr ? par->getP("value") : nullptr;
    return value != nullptr ? value->asDouble() : 0.0;
}

// What a measurement records of its line. The height is signed by the
// direction from its start to its end.
const char* const MEASURED_FIELDS[] = {"manLength", "calcLength", "estLength", "vHeight", "numElems"};

// Direction does not matter here: 12 to 34 and 34 to 12 are the same pair. mergeMeasure__ looks at
// the direction later, where the sign of the height depends on it.
bool measuresPair(long start, long end, long otherStart, long otherEnd)
{
    return (start == otherStart && end == otherEnd) || (start == otherEnd && end == otherStart);
}

// A name the view does not have is skipped without a message.
void setDouble(MeasureView& measure, const char* name, double value)
{
    if (parameter::IProp* prop = measure.getValueP(name)) {
        prop->set(value);
    }
}

} // namespace

// Before INIT_MEASURE the plan is not analysed yet: the measurement waits.
void TrackplanManager::processNewMeasure__(ITrackplanObject* obj)
{
    // An id in mergedMeasures__ belongs to an object whose removal is already requested, so it
    // must not be applied again. Merging comes before the state check, so that waiting
    // measurements are reduced to one per pair as well.
    if (mergedMeasures__.count(intOf__(obj, "id")) != 0 || mergedIntoOlderMeasure__(obj)) {
        return;
    }
    // The comparison relies on the order of the state enumerators. mergedIntoOlderMeasure__ later
    // looks into this storage to learn whether a measurement has been applied yet.
    if (state__ < TRACKPLAN_MANAGER_STATE_INIT_MEASURE) {
        tempMeasureStorage__.insert(obj);
        obj->deployChange();
        return;
    }
    // With an invalid plan the measurement is kept but not applied, since a refusal by the
    // trackplan would remove it.
    if (!trackplanIsValid__) {
        obj->deployChange();
        return;
    }
    const trackplan::rv_add_ldp_t result = applyMeasure__(obj);
    if (result == trackplan::RV_ADD_LDP_SUCCESS) {
        obj->deployChange();
    } else if (result == trackplan::RV_ADD_LDP_SUCCESS_BUMPER) {
        // This success code ends in removal too, but without a log line or a notice, because
        // nothing was refused.
        removeUnusableMeasure__(obj);
    } else {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "Error adding measurement. Reason: %d",
               static_cast<int>(result));
        sendMeasureErrMsgToWebAndRemoveMeasureObj__(result, obj);
    }
}

// An edited length is stored too: the browser's change reaches only this
// manager, and deployed it would never reach the database.
void TrackplanManager::processUpdatedMeasure__(ITrackplanObject* obj)
{
    // Accepting comes first because applyMeasure__ reads the current values; otherwise the
    // trackplan would be given the lengths from before the edit.
    obj->acceptChange();
    const trackplan::rv_add_ldp_t result = applyMeasure__(obj);
    if (result == trackplan::RV_ADD_LDP_SUCCESS) {
        // The test and the send have to precede deployChange, which clears the undeployed mark.
        if (obj->undeployed()) {
            sendUpdate__(obj, RUVOIZE_UPDATE);
        }
        obj->deployChange();
    } else if (result == trackplan::RV_ADD_LDP_SUCCESS_BUMPER) {
        removeUnusableMeasure__(obj);
    } else {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "Strange, updating invalid measurement. Reason: %d",
               static_cast<int>(result));
        sendMeasureErrMsgToWebAndRemoveMeasureObj__(result, obj);
    }
}

// A delimiter pair keeps one measurement, the oldest: a newer one of the
// pair is merged into it and goes. True when `obj` was merged that way;
// false when it stays, newer ones merged into it.
bool TrackplanManager::mergedIntoOlderMeasure__(ITrackplanObject* obj)
{
    const long start = intOf__(obj, "startElem");
    const long end = intOf__(obj, "endElem");
    std::vector<ITrackplanObject*> pair{obj};
    for (ITrackplanObject* other : objectstorage.objects->elements) {
        // Measurements merged earlier can still be in the store while their removal is under way.
        // Counting them again would merge their old values a second time.
        if (other != obj && typeOf_(other) == OBJECT_TYPE_MEASURE &&
            mergedMeasures__.count(intOf__(other, "id")) == 0 &&
            measuresPair(start, end, intOf__(other, "startElem"), intOf__(other, "endElem"))) {
            pair.push_back(other);
        }
    }
    if (pair.size() == 1) {
        return false;
    }
    // The lower id counts as the older. With ids 7, 9 and 12 in one pair, 9 and then 12 are merged
    // into 7, so where both have a value, that of 12 stands in the end. The result is true if
    // `obj` is 9 or 12, and false if it is 7, which the caller then goes on to apply.
    std::sort(pair.begin(), pair.end(),
              [](ITrackplanObject* a, ITrackplanObject* b) { return intOf__(a, "id") < intOf__(b, "id"); });
    ITrackplanObject* oldest = pair.front();
    for (size_t i = 1; i < pair.size(); ++i) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "measurement %ld merged into %ld of the same pair",
               intOf__(pair[i], "id"), intOf__(oldest, "id"));
        mergeMeasure__(pair[i], oldest);
        // Noted before the removal is requested, so that a call for the same object in the
        // meantime finds it marked.
        mergedMeasures__.insert(intOf__(pair[i], "id"));
        removeUnusableMeasure__(pair[i]);
    }
    if (oldest == obj) {
        return false;
    }
    // Applied already, or waiting to be: it is applied with the merged values.
    if (state__ >= TRACKPLAN_MANAGER_STATE_INIT_MEASURE && trackplanIsValid__ &&
        tempMeasureStorage__.count(oldest) == 0) {
        processUpdatedMeasure__(oldest);
    } else if (oldest->undeployed()) {
        sendUpdate__(oldest, RUVOIZE_UPDATE);
        oldest->deployChange();
    }
    return true;
}

// The values the newer measurement has replace the older ones; a field it
// leaves at 0 keeps the older value, so a manual length or height is never
// lost to a calculated or estimated one.
void TrackplanManager::mergeMeasure__(ITrackplanObject* newer, ITrackplanObject* older)
{
    // Both are known to join the same two elements, so a different start means the opposite
    // direction. A newer height of 5 from 34 to 12 becomes -5 for the older measurement from 12 to
    // 34. Lengths and the element count have no direction and are taken as they are.
    const bool turned = intOf__(newer, "startElem") != intOf__(older, "startElem");
    for (const char* name : MEASURED_FIELDS) {
        parameter::IPar* par = older->getPar(name);
        double value = doubleOf(newer, name);
        if (par == nullptr || par->getP("value") == nullptr || value == 0.0) {
            continue;
        }
        if (turned && std::string(name) == "vHeight") {
            value = -value;
        }
        par->getP("value")->set(value);
    }
}

trackplan::rv_add_ldp_t TrackplanManager::applyMeasure__(ITrackplanObject* obj)
{
    // Missing fields arrive as 0 mm. The sign of a manual length is dropped, so -250 counts as 250
    // mm, while the height keeps its sign because that carries the direction. The stored object
    // itself is not changed.
    trackplan::LineDistanceProperties ldp;
    ldp.measureObj = dynamic_cast<MeasureView*>(obj);
    ldp.manualLength = Length(std::fabs(doubleOf(obj, "manLength")), LENGTH_UNIT_MILLIMETER);
    ldp.calculatedLength = Length(doubleOf(obj, "calcLength"), LENGTH_UNIT_MILLIMETER);
    ldp.estimatedLength = Length(doubleOf(obj, "estLength"), LENGTH_UNIT_MILLIMETER);
    ldp.verticalHeight = Length(doubleOf(obj, "vHeight"), LENGTH_UNIT_MILLIMETER);
    ldp.numberOfElements = doubleOf(obj, "numElems");
    // An end whose id is not found is passed as a null pointer; the callers learn from the result
    // code what the trackplan made of it.
    return trackplan_.addLineDistanceProperties(measureEnd__(intOf__(obj, "startElem")),
                                                measureEnd__(intOf__(obj, "endElem")), ldp, this);
}

// A measurement runs between micro elements, or from a bumper, a track element.
ITrackplanObject* TrackplanManager::measureEnd__(long id)
{
    // Micro elements are tried first, so an id known to both types resolves to the micro element.
    // The result is null if neither type has it.
    ITrackplanObject* end = find__(id, OBJECT_TYPE_TRACKPLANMICROELEMENT);
    return end != nullptr ? end : find__(id, OBJECT_TYPE_TRACKPLANELEMENT);
}

// The REMOVE comes back through the communication manager and is handled as
// any other: the database forgets the measurement, then the store.
int TrackplanManager::removeUnusableMeasure__(ITrackplanObject* obj)
{
    if (obj == nullptr) {
        tools::CLogger::getInstance()->warning("Zu löschendes obj ist nullptr", LOG_LEVEL_BASIC, __FILE__, __LINE__,
                                               __func__);
        return -1;
    }
    const int type = typeOf_(obj);
    // The command below names OBJECT_TYPE_MEASURE as its subject whatever `obj` is, so an object
    // of another type has to be stopped here.
    if (type != OBJECT_TYPE_MEASURE) {
        tools::CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                               "Zu löschendes obj:%ld ist keine Bemaßung, sondern Typ:%d",
                                               intOf__(obj, "id"), type);
        return -1;
    }
    // This is a request and deletes nothing itself, so callers must expect to meet the object in
    // the store again. The command is freed on return.
    std::unique_ptr<ICommand> cmd(
        CCommandFactory::getInstance(CMD_TYPE_REMOVE, OBJECT_TYPE_MEASURE, obj->containerType(), obj, RUVOIZE_UPDATE));
    return sendTo_(MANAGER_TYPE_PLAN, cmd.get());
}

void TrackplanManager::sendMeasureErrMsgToWebAndRemoveMeasureObj__(trackplan::rv_add_ldp_t result,
                                                                   ITrackplanObject* obj)
{
    // Notices are sent in the RUN state only. In other states a refused measurement is logged and
    // removed without the browser being told.
    const bool run = state__ == TRACKPLAN_MANAGER_STATE_RUN;
    const auto refusal = REFUSALS.find(result);
    if (refusal != REFUSALS.end()) {
        if (run) {
            LOGGER("msg to web", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            sendNotificationToWeb_(refusal->second.id, refusal->second.type);
        }
    } else if (result != trackplan::RV_ADD_LDP_SUCCESS && result != trackplan::RV_ADD_LDP_SUCCESS_BUMPER) {
        // Reached with a code that is neither in REFUSALS nor a success. The bare number goes into
        // the notice, as there is no text for it.
        tools::CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                               "Fehlergrund:%d beim Bemaßen unbekannt", static_cast<int>(result));
        if (run) {
            sendNotificationToWebFormatted_(NOTIFICATION_ID_ERROR_MEASURE_ERROR_UNKNOWN,
                                            std::to_string(static_cast<int>(result)), WEB_NOTIFICATION_TYPE_ERROR);
        }
    }
    // The removal depends neither on the state nor on whether a notice was found.
    removeUnusableMeasure__(obj);
}

// Walks the store once and sorts the models of the micro elements into two lists, one for signals
// and signs and one for uncoupling tracks, from which trackplan_ determines the element counts.
void TrackplanManager::processDeterminationNumOfElems__()
{
    if (!trackplanIsValid__) {
        return;
    }
    std::list<trackplan::Signal*> signals;
    std::list<trackplan::Accessory*> uncouplingTracks;
    for (ITrackplanObject* object : objectstorage.objects->elements) {
        MicroElementView* micro = dynamic_cast<MicroElementView*>(object);
        trackplan::MicroElement* model = micro != nullptr ? micro->viewObjectModel() : nullptr;
        if (model == nullptr) {
            continue;
        }
        // The class alone does not decide: the type reported by the model has to agree as well,
        // and an accessory is taken only if it is an uncoupling track.
        trackplan::Signal* signal = dynamic_cast<trackplan::Signal*>(model);
        trackplan::Accessory* accessory = dynamic_cast<trackplan::Accessory*>(model);
        if (signal != nullptr && trackplan::isSignalOrSign(model->type())) {
            signals.push_back(signal);
        } else if (accessory != nullptr && model->type() == trackplan::MICRO_ELEMENT_ACCESSORY &&
                   accessory->getType() == trackplan::ACCESSORY_TYPE_ENTKUPPLUNGSGLEIS) {
            uncouplingTracks.push_back(accessory);
        }
    }
    trackplan_.determineNumOfElemsAndStoreInDB(signals, uncouplingTracks, this);
}

// The measure object comes back from the database as a new object and is
// applied then.
int TrackplanManager::requestNewMeasure(const trackplan::LineDistanceProperties& lineDistProps)
{
    // The command is built from the address of this local object. Because cmd is declared later,
    // it is destroyed first and does not outlive the object it refers to.
    MeasureView measure;
    measure.setParValue("startElem", lineDistProps.startID);
    measure.setParValue("endElem", lineDistProps.endID);
    // Written in millimetres, the unit in which applyMeasure__ reads the fields back.
    setDouble(measure, "manLength", lineDistProps.manualLength.get(LENGTH_UNIT_MILLIMETER));
    setDouble(measure, "calcLength", lineDistProps.calculatedLength.get(LENGTH_UNIT_MILLIMETER));
    setDouble(measure, "estLength", lineDistProps.estimatedLength.get(LENGTH_UNIT_MILLIMETER));
    setDouble(measure, "vHeight", lineDistProps.verticalHeight.get(LENGTH_UNIT_MILLIMETER));
    setDouble(measure, "numElems", lineDistProps.numberOfElements);
    std::unique_ptr<ICommand> cmd(CCommandFactory::getInstance(CMD_TYPE_NEW, OBJECT_TYPE_MEASURE,
                                                               measure.containerType(), &measure, RUVOIZE_FULL));
    return sendTo_(MANAGER_TYPE_PLAN, cmd.get());
}

int TrackplanManager::removeMeasure(trackplan::IMeasureObject* measure)
{
    // A null measure and an id the store does not know end the same way, with a log line and -1.
    ITrackplanObject* obj = measure != nullptr ? find__(measure->measureId(), OBJECT_TYPE_MEASURE) : nullptr;
    if (obj == nullptr) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "no measurement %d to remove",
               measure != nullptr ? measure->measureId() : 0);
        return -1;
    }
    return removeUnusableMeasure__(obj);
}

int TrackplanManager::getBoardTimestamp() const
{
    // -1 tells the caller that there is no brain to ask.
    return brain_ != nullptr ? brain_->getTimestamp() : -1;
}

void TrackplanManager::reportTrackerError(const std::string& text)
{
    // Sent in whatever state the manager is, unlike the notices about refused measurements.
    sendNotificationToWebFormatted_(NOTIFICATION_ID_ERROR_TRACKER_ERROR, text, WEB_NOTIFICATION_TYPE_ERROR);
}

} // namespace railroadcontrol
} // namespace norvane
