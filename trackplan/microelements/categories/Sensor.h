#ifndef NORVANE_TRACKPLAN_MICROELEMENTS_CATEGORIES_SENSOR_H
#define NORVANE_TRACKPLAN_MICROELEMENTS_CATEGORIES_SENSOR_H

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// The category of micro elements that report the passing of a train.
class Sensor {
public:
    virtual ~Sensor() {}
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
