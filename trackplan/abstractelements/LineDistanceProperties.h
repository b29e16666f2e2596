#ifndef NORVANE_TRACKPLAN_ABSTRACTELEMENTS_LINEDISTANCEPROPERTIES_H
#define NORVANE_TRACKPLAN_ABSTRACTELEMENTS_LINEDISTANCEPROPERTIES_H

#include "physics/si/Length.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

class IMeasureObject;

// What is known about the length of track between two micro elements of one
// block: between two of its delimiters (a line) or between a delimiter and a
// signal inside (a distance). Copied by value.
struct LineDistanceProperties {
    LineDistanceProperties();

    // Micro element ids at the start and at the end.
    int startID;
    int endID;
    // The plan manager's measure object that stores the record; not owned.
    IMeasureObject* measureObj;
    physics::Length manualLength;
    physics::Length calculatedLength;
    physics::Length estimatedLength;
    // Height difference from start to end; its sign follows the direction
    // the record is read in.
    physics::Length verticalHeight;
    // Plan elements between start and end; 0 or less is not known.
    double numberOfElements;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
