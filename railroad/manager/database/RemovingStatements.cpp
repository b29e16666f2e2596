/*
 * Turns an object type into the stored procedure call that deletes its row. One table serves both
 * methods: of() looks the type up in all() and closes the call with a placeholder, and a type
 * without an entry gives an empty string.
 */
#include "railroad/manager/database/RemovingStatements.h"

#include "railroad/railroadobjects/ObjectTypes.h"

namespace norvane {
namespace railroadcontrol {

const std::map<int, std::string>& RemovingStatements::all()
{
    // Built on the first call and kept until the process ends, so the returned reference stays
    // valid. Each text stops before the argument because of() appends "?)".
    static const std::map<int, std::string> statements = {
        {OBJECT_TYPE_TURNOUT, "CALL removeTurnout("},
        {OBJECT_TYPE_LOCOMOTIVE, "CALL removeLocomotive("},
        {OBJECT_TYPE_SIGNAL, "CALL removeSignal("},
        {OBJECT_TYPE_ACCESSORY, "CALL removeAccessory("},
        {OBJECT_TYPE_TRACKPLANELEMENT, "CALL removeTrackplanElement("},
        {OBJECT_TYPE_TRACKPLANMICROELEMENT, "CALL removeTrackplanMicroElement("},
        {OBJECT_TYPE_POWERSUPPLY, "CALL removePowerSupply("},
        // A waggon removed in the browser would come back at the next start.
        {OBJECT_TYPE_WAGGON, "CALL removeWaggon("},
        {OBJECT_TYPE_TRAIN, "CALL removeTrain("},
        {OBJECT_TYPE_MEASURE, "CALL removeMeasurement ("},
        {OBJECT_TYPE_LAYER, "CALL removeLayer("},
        {OBJECT_TYPE_SENSOR, "CALL removeSensor("},
        {OBJECT_TYPE_PLUG, "CALL removePlug("},
        {OBJECT_TYPE_CALIBRATION, "CALL removeCalibration("},
    };
    return statements;
}

std::string RemovingStatements::of(int type)
{
    // Both calls of all() return the same map, so this iterator may be compared with its end().
    std::map<int, std::string>::const_iterator found = all().find(type);
    return found != all().end() ? found->second + "?)" : std::string();
}

} // namespace railroadcontrol
} // namespace norvane
