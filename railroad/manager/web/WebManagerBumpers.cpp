// A bumper has two micro elements of its own: the delimiter of its block on
// its cell and a signal on the cell in front of it. Both follow the bumper's
// rotation and cell; they name it in "connElem", it names them in
// "connDelimME" and "connSigME".
#include <utility>

#include "railroad/manager/web/WebManager.h"
#include "railroad/manager/web/WebObjectValues.h"
#include "railroad/railroadobjects/trackplan/TrackplanEditingTables.h"
#include "template/Settings.h"
#include "tools/CLogger.h"
#include "trackplan/elements/TrackplanElementType.h"
#include "trackplan/microelements/MicroElementType.h"

namespace norvane {
namespace railroadcontrol {

using tools::CLogger;
using tools::LOG_LEVEL_BASIC;

namespace {

// The delimiter's symbol has to fit the subtype that delimiterSubtype() returns: "2" goes with the
// sensor of pure digital operation, "isolator" with the isolator otherwise. A change to one choice
// needs the same change in the other.
const char* const ISOLATOR_SYMBOL = "isolator";
const char* const DIGITAL_DELIMITER_SYMBOL = "2";
const char* const BUMPER_SIGNAL_SYMBOL = "31";

// Writes the micro position into x2 and y2. The grid cell is kept apart in x1 and y1, which
// setBumperCoordsAtConnME__ sets.
void setMicroPosition(IWebObject* me, const std::pair<double, double>& position)
{
    WebObjectValues::set(me, "x2", position.first);
    WebObjectValues::set(me, "y2", position.second);
}

// The setting is read at each call and not taken from the element. A delimiter made as an isolator
// is therefore refused by adjustConnDelimiterMEPosWithBumperOrient__ once the setting says pure
// digital.
int delimiterSubtype()
{
    return Settings::getInstance()->isPureDigital() ? trackplan::MICRO_ELEMENT_SENSOR
                                                    : trackplan::MICRO_ELEMENT_ISOLATOR;
}

void warn(const char* text, const char* function)
{
    CLogger::getInstance()->warning(text, LOG_LEVEL_BASIC, __FILE__, __LINE__, function);
}

} // namespace

// Builds the pair as local objects, fills in type, symbol, link and place, and then hands each to
// requestNew. A bumper that is null or has another subtype is logged and gets no elements.
void WebManager::newBumperCreateMicroElements__(IWebObject* bumper)
{
    if (bumper == nullptr) {
        warn("bumperObj is nullptr", __func__);
        return;
    }
    int bumperId = WebObjectValues::idOf(bumper);
    if (WebObjectValues::intOf(bumper, "subtype") != TRACKPLAN_ELEMENT_TYPE_BUMPER) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "ID:%d ist kein Prellbock",
                                        bumperId);
        return;
    }
    // Both objects are fetched before either is filled in, so a failure of one stops the request
    // for the other as well and the bumper does not end up with half a pair.
    IWebObject* delimiter = objectstorage.objectFactory->getObject(OBJECT_TYPE_TRACKPLANMICROELEMENT);
    IWebObject* signal = objectstorage.objectFactory->getObject(OBJECT_TYPE_TRACKPLANMICROELEMENT);
    if (delimiter != nullptr && signal != nullptr) {
        bool digital = Settings::getInstance()->isPureDigital();
        // The subtype must be set before the placement calls below, since they read it to tell the
        // signal from the delimiter.
        WebObjectValues::set(delimiter, "subtype", delimiterSubtype());
        WebObjectValues::set(delimiter, "symbolID", digital ? DIGITAL_DELIMITER_SYMBOL : ISOLATOR_SYMBOL);
        WebObjectValues::set(signal, "subtype", static_cast<int>(trackplan::MICRO_ELEMENT_SIGNAL));
        WebObjectValues::set(signal, "symbolID", BUMPER_SIGNAL_SYMBOL);
        WebObjectValues::set(delimiter, "connElem", bumperId);
        WebObjectValues::set(signal, "connElem", bumperId);
        // The delimiter needs this extra call because the adjustment below gives it just x2 and
        // y2. The signal gets its cell within the adjustment, once its micro position has been
        // found.
        setBumperCoordsAtConnME__(bumper, delimiter);
        adjustConnMEPosCoordsWithBumperOrient__(bumper, {delimiter, signal});
        delimiter->acceptChange();
        requestNew(delimiter);
        signal->acceptChange();
        requestNew(signal);
    } else if (delimiter != nullptr) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                        "DelimiterME:%d created, SignalME is nullptr",
                                        WebObjectValues::idOf(delimiter));
    } else if (signal != nullptr) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                        "SignalME:%d created, DelimiterME is nullptr", WebObjectValues::idOf(signal));
    } else {
        warn("created ME for Signal and Delimiter are nullptr", __func__);
    }
    // Every path after the two getObject calls ends here, so this method still owns both objects
    // after requestNew. Deleting a null pointer does nothing, which covers the cases where one is
    // missing.
    delete delimiter;
    delete signal;
}

// Checks the bumper and reads its placement for the overloads that take an object. The outputs are
// written only on success, and the callers test for a null bumper first. The function name is
// passed in so that the warning names the caller.
bool WebManager::bumperPlacement__(IWebObject* bumper, const char* function, int& rotation,
                                  x_y_z_coordinates_t& cell)
{
    if (WebObjectValues::typeOf(bumper) != OBJECT_TYPE_TRACKPLANELEMENT ||
        WebObjectValues::intOf(bumper, "subtype") != TRACKPLAN_ELEMENT_TYPE_BUMPER) {
        CLogger::getInstance()->warning(
            LOG_LEVEL_BASIC, __FILE__, __LINE__, function,
            "bumperObj:%d is not OBJECT_TYPE_TRACKPLANELEMENT or TRACKPLAN_ELEMENT_TYPE_BUMPER",
            WebObjectValues::idOf(bumper));
        return false;
    }
    rotation = WebObjectValues::intOf(bumper, "rotation");
    cell = {WebObjectValues::intOf(bumper, "x1"), WebObjectValues::intOf(bumper, "y1"),
            WebObjectValues::intOf(bumper, "layer")};
    return true;
}

// The bumper is read once and the same placement is used for the whole list. A null entry is
// logged by the overload for one element and does not stop the rest.
void WebManager::setBumperCoordsAtConnMEs__(IWebObject* bumper, const std::vector<IWebObject*>& connected)
{
    int rotation = 0;
    x_y_z_coordinates_t cell = {0, 0, 0};
    if (bumper == nullptr) {
        warn("bumperObj is nullptr", __func__);
    } else if (bumperPlacement__(bumper, __func__, rotation, cell)) {
        setBumperCoordsAtConnMEs__(rotation, cell, connected);
    }
}

void WebManager::setBumperCoordsAtConnMEs__(int rotation, const x_y_z_coordinates_t& cell,
                                            const std::vector<IWebObject*>& connected)
{
    for (IWebObject* me : connected) {
        setBumperCoordsAtConnME__(rotation, cell, me);
    }
}

// Needs both pointers. The first three branches differ just in what they log, so that the ID of
// whichever object is there can be found in the log.
void WebManager::setBumperCoordsAtConnME__(IWebObject* bumper, IWebObject* me)
{
    int rotation = 0;
    x_y_z_coordinates_t cell = {0, 0, 0};
    if (bumper == nullptr && me == nullptr) {
        warn("bumperObj and meV are nullptr", __func__);
    } else if (bumper == nullptr) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                        "meV:%d present, bumperObj is nullptr", WebObjectValues::idOf(me));
    } else if (me == nullptr) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                        "bumperObj:%d present, meV is nullptr", WebObjectValues::idOf(bumper));
    } else if (bumperPlacement__(bumper, __func__, rotation, cell)) {
        setBumperCoordsAtConnME__(rotation, cell, me);
    }
}

// The delimiter lies on the bumper's cell, the signal on the cell its
// rotation points to; without a known rotation the signal stays with the
// bumper.
void WebManager::setBumperCoordsAtConnME__(int rotation, const x_y_z_coordinates_t& cell, IWebObject* me)
{
    if (me == nullptr) {
        warn("meView is nullptr", __func__);
        return;
    }
    // A zero shift is the result for a delimiter and the fallback for a signal. With the bumper on
    // cell (4, 7), a table entry of (1, 0) would put the signal on (5, 7), while the delimiter
    // stays on (4, 7).
    std::pair<int, int> shift(0, 0);
    if (WebObjectValues::intOf(me, "subtype") == trackplan::MICRO_ELEMENT_SIGNAL) {
        std::unordered_map<int, std::pair<int, int>>::const_iterator correction =
            lutBumperRotToSignalCoordCorrrection.find(rotation);
        if (correction != lutBumperRotToSignalCoordCorrrection.end()) {
            shift = correction->second;
        } else {
            CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                            "rotation:%d nicht in lutBumperRotToSignalCoordCorrrection vorhanden!",
                                            rotation);
            warn("Signal-Koordinatengitterpunkt nicht anpassbar", __func__);
        }
    }
    WebObjectValues::set(me, "x1", cell.x + shift.first);
    WebObjectValues::set(me, "y1", cell.y + shift.second);
    WebObjectValues::set(me, "layer", cell.z);
    WebObjectValues::set(me, "z1", cell.z);
}

void WebManager::adjustConnMEPosCoordsWithBumperOrient__(IWebObject* bumper, const std::vector<IWebObject*>& connected)
{
    int rotation = 0;
    x_y_z_coordinates_t cell = {0, 0, 0};
    if (bumper == nullptr) {
        warn("bumperObj is nullptr", __func__);
    } else if (bumperPlacement__(bumper, __func__, rotation, cell)) {
        adjustConnMEPosCoordsWithBumperOrient__(rotation, cell, connected);
    }
}

// Picks the routine by the subtype of each element, so the list may mix delimiters and signals in
// any order. Null entries and other subtypes are logged and skipped, and the rest is still
// handled.
void WebManager::adjustConnMEPosCoordsWithBumperOrient__(int rotation, const x_y_z_coordinates_t& cell,
                                                         const std::vector<IWebObject*>& connected)
{
    for (IWebObject* me : connected) {
        if (me == nullptr) {
            warn("meV is nullptr", __func__);
            continue;
        }
        int subtype = WebObjectValues::intOf(me, "subtype");
        // Both delimiter kinds pass here whatever the operating mode; the routine called then
        // refuses the kind that does not fit the current setting.
        if (subtype == trackplan::MICRO_ELEMENT_ISOLATOR || subtype == trackplan::MICRO_ELEMENT_SENSOR) {
            adjustConnDelimiterMEPosWithBumperOrient__(rotation, me);
        } else if (subtype == trackplan::MICRO_ELEMENT_SIGNAL) {
            adjustConnSignalMEPosCoordsWithBumperOrient__(rotation, cell, me);
        } else {
            CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                            "MicroElement-Typ:%d wird hier nicht unterstützt", subtype);
        }
    }
}

// Changes x2 and y2 and leaves the cell alone. A wrong subtype or a rotation missing from the
// table leaves the old position in place.
void WebManager::adjustConnDelimiterMEPosWithBumperOrient__(int rotation, IWebObject* delimiter)
{
    if (delimiter == nullptr) {
        warn("delimMeV is nullptr", __func__);
        return;
    }
    if (WebObjectValues::intOf(delimiter, "subtype") != delimiterSubtype()) {
        CLogger::getInstance()->warning(
            LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "delimMeV:%d is not %s", WebObjectValues::idOf(delimiter),
            Settings::getInstance()->isPureDigital() ? "MICRO_ELEMENT_SENSOR" : "MICRO_ELEMENT_ISOLATOR");
        return;
    }
    std::unordered_map<int, std::pair<double, double>>::const_iterator position =
        lutBumperRotToDelimiterMicroPos.find(rotation);
    if (position == lutBumperRotToDelimiterMicroPos.end()) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                        "rotation:%d  nicht in lutBumperRotToDelimiterMicroPos vorhanden!", rotation);
        warn("BegrenzerPosition nicht anpassbar", __func__);
        return;
    }
    setMicroPosition(delimiter, position->second);
}

// Looks up the micro position by rotation and then by signal system, and sets the cell as well,
// because a turned bumper can have its signal on a different cell. If either key is missing,
// neither position nor cell is changed.
void WebManager::adjustConnSignalMEPosCoordsWithBumperOrient__(int rotation, const x_y_z_coordinates_t& cell,
                                                               IWebObject* signal)
{
    if (signal == nullptr) {
        warn("signalMeV is nullptr", __func__);
        return;
    }
    if (WebObjectValues::intOf(signal, "subtype") != trackplan::MICRO_ELEMENT_SIGNAL) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                        "signalMeV:%d is not MICRO_ELEMENT_SIGNAL", WebObjectValues::idOf(signal));
        return;
    }
    signal_system_t system = Settings::getInstance()->getSignalSystem();
    std::unordered_map<int, std::unordered_map<signal_system_t, std::pair<double, double>>>::const_iterator byRotation =
        lutBumperRotToSignalMicroPosSepCoords.find(rotation);
    // The order of the two tests matters: byRotation may be dereferenced only once it is known not
    // to be the end iterator. Passing both also means that at() below cannot throw.
    if (byRotation == lutBumperRotToSignalMicroPosSepCoords.end() ||
        byRotation->second.find(system) == byRotation->second.end()) {
        CLogger::getInstance()->warning(
            LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
            "rotation:%d oder SignalSystem:%d nicht in lutBumperRotToSignalMicroPosSepCoords vorhanden!", rotation,
            static_cast<int>(system));
        warn("SignalPosition nicht anpassbar", __func__);
        return;
    }
    setMicroPosition(signal, byRotation->second.at(system));
    // Cell and micro position are changed together, after the lookup has succeeded, so that the
    // signal does not reach a new cell with the micro position of its old rotation.
    setBumperCoordsAtConnME__(rotation, cell, signal);
}

} // namespace railroadcontrol
} // namespace norvane
