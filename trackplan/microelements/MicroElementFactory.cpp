/*
 * Maps a micro element kind to a newly allocated model object; the switch picks the class, and
 * only signals, accessories and sensors look at subSubType.
 */
#include "trackplan/microelements/MicroElementFactory.h"

#include "tools/CLogger.h"
#include "trackplan/actions/Accessory.h"
#include "trackplan/actions/Signal.h"
#include "trackplan/microelements/specifications/Isolator.h"
#include "trackplan/microelements/specifications/PowerSupply.h"
#include "trackplan/microelements/specifications/SensorSwitch.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

MicroElement* MicroElementFactory::getInstance(micro_element_type_t type, int subSubType)
{
    switch (type) {
    case MICRO_ELEMENT_ISOLATOR:
        return new Isolator();
    // Four view kinds share one class here, and the kind itself is not passed on: the object is
    // told apart only by subSubType.
    case MICRO_ELEMENT_SIGNAL:
    case MICRO_ELEMENT_PRESIGN:
    case MICRO_ELEMENT_SIGN2:
    case MICRO_ELEMENT_SIGN3:
        // Every signal and sign is a micro element of kind SIGNAL.
        return new Signal(static_cast<signal_type_t>(subSubType));
    case MICRO_ELEMENT_POWER:
        return new PowerSupply();
    case MICRO_ELEMENT_ACCESSORY:
        return new Accessory(static_cast<accessory_type_t>(subSubType));
    // The cast does not check the number, so SensorSwitch has to cope with values outside its
    // enum.
    case MICRO_ELEMENT_SENSOR:
        return new SensorSwitch(static_cast<sensor_type_t>(subSubType));
    // Callers must test the result before using it.
    default:
        tools::CLogger::getInstance()->log(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                           "Error: Type unknown: %d", static_cast<int>(type));
        return nullptr;
    }
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
