#ifndef NORVANE_TRACKPLAN_ABSTRACTELEMENTS_SEGMENT_H
#define NORVANE_TRACKPLAN_ABSTRACTELEMENTS_SEGMENT_H

#include "trackplan/Trackplan.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

class Blocknet;
class Railnet;

// One connected part of the plan after its analysis: its rail net and block
// net, which it owns, and its elements, which it does not.
class Segment {
public:
    Segment();
    virtual ~Segment();

    Segment(const Segment&) = delete;
    Segment& operator=(const Segment&) = delete;

    // Steps the block net; nothing without one.
    void task();
    bool isValid() const;
    void setValidity(bool newValid);

    Blocknet* blocknet;
    Railnet* railnet;
    Trackplan::element_collection_t elements;

private:
    bool valid__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
