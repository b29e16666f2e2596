#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_TRAILROADOBJECTFACTORY_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_TRAILROADOBJECTFACTORY_H

#include <cstdint>

#include "comm/IRuvoizableFactory.h"
#include "db/CDataset.h"
#include "railroad/railroadobjects/ObjectTypes.h"
#include "railroad/railroadobjects/views/AccessoryView.h"
#include "railroad/railroadobjects/views/BlockView.h"
#include "railroad/railroadobjects/views/CalibrationView.h"
#include "railroad/railroadobjects/views/ElementView.h"
#include "railroad/railroadobjects/views/LayerView.h"
#include "railroad/railroadobjects/views/LocomotiveView.h"
#include "railroad/railroadobjects/views/MeasureView.h"
#include "railroad/railroadobjects/views/MicroElementView.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "railroad/railroadobjects/views/PowerSupplyView.h"
#include "railroad/railroadobjects/views/SensorSwitchView.h"
#include "railroad/railroadobjects/views/SettingsView.h"
#include "railroad/railroadobjects/views/SignalView.h"
#include "railroad/railroadobjects/views/TrainView.h"
#include "railroad/railroadobjects/views/TurnoutView.h"
#include "railroad/railroadobjects/views/WaggonView.h"
#include "tools/CLogger.h"
#include "tools/singleton/TSingleton.h"

namespace norvane {

// Builds a new, empty object of an object type as the facet T of the
// manager that asks; the caller owns it. One per facet and process.
template <typename T>
class TRailroadObjectFactory : public railroadcontrol::IRuvoizableFactory<T>,
                               public TSingleton<TRailroadObjectFactory<T>> {
public:
    TRailroadObjectFactory() {}
    ~TRailroadObjectFactory() override {}

    // Null, with a log line, for a type without a view: 0, 7, 13, 14, 18
    // and 21 upwards.
    T getObject(uint8_t type) override
    {
        using namespace railroadcontrol;
        switch (type) {
        case OBJECT_TYPE_TURNOUT:
            return new TurnoutView();
        case OBJECT_TYPE_LOCOMOTIVE:
            return new LocomotiveView();
        case OBJECT_TYPE_SIGNAL:
            return new SignalView();
        case OBJECT_TYPE_ACCESSORY:
            return new AccessoryView();
        case OBJECT_TYPE_TRACKPLANELEMENT:
            return new ElementView();
        case OBJECT_TYPE_TRACKPLANMICROELEMENT:
            return new MicroElementView();
        case OBJECT_TYPE_POWERSUPPLY:
            return new PowerSupplyView();
        case OBJECT_TYPE_BLOCK:
            return new BlockView();
        case OBJECT_TYPE_WAGGON:
            return new WaggonView();
        case OBJECT_TYPE_TRAIN:
            return new TrainView();
        case OBJECT_TYPE_MEASURE:
            return new MeasureView();
        case OBJECT_TYPE_LAYER:
            return new LayerView();
        case OBJECT_TYPE_SENSOR:
            return new SensorSwitchView();
        case OBJECT_TYPE_PLUG:
            return new trackplan::PlugView();
        case OBJECT_TYPE_SETTINGS:
            return new SettingsView();
        case OBJECT_TYPE_CALIBRATION:
            LOGGER("calibration created", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            return new CalibrationView();
        default:
            LOGGER("Objecttype not known!", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            LOGGER(static_cast<int>(type), tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            return T();
        }
    }

    // The object of a database row's "type". A type that is no byte would
    // build an object of another type if cut to one, so such a row, and a
    // row without "type", gives null with a log line.
    T getObjectOfRow(database::CDataset* row)
    {
        parameter::IProp* type = row != nullptr ? row->find("type", parameter::FIND_CRITERIA_NAME) : nullptr;
        if (type == nullptr) {
            LOGGER(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "row without object type skipped");
            return T();
        }
        if (type->asInt() < 0 || type->asInt() > UINT8_MAX) {
            LOGGER(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "row of object type %d skipped: no such type",
                   type->asInt());
            return T();
        }
        return getObject(static_cast<uint8_t>(type->asInt()));
    }
};

} // namespace norvane

#endif
