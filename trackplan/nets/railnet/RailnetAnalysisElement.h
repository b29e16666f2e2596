#ifndef NORVANE_TRACKPLAN_NETS_RAILNET_RAILNETANALYSISELEMENT_H
#define NORVANE_TRACKPLAN_NETS_RAILNET_RAILNETANALYSISELEMENT_H

#include "trackplan/nets/railnet/RailnetAnalysisProperties.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

class Element;

// The net builder's record of one element: the contact points passed and the
// block and sensor block the element lies in (-1: none yet).
class RailnetAnalysisElement : public RailnetAnalysisProperties {
public:
    explicit RailnetAnalysisElement(Element* element);
    virtual ~RailnetAnalysisElement();

    Element* element() const;
    // Every contact point of the element's geometry has been passed.
    bool done() const;
    // The first contact point, in the geometry's order, not passed yet; null
    // when there is none.
    ContactPoint* getUnusedContactPoint() const;

    int blockId;
    int sensorBlockId;

private:
    Element* element__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
