#ifndef NORVANE_TRACKPLAN_MICROELEMENTS_MICROELEMENT_H
#define NORVANE_TRACKPLAN_MICROELEMENTS_MICROELEMENT_H

#include <string>

#include "template/observer/Observable.h"
#include "trackplan/elements/IItemModel.h"
#include "trackplan/microelements/MicroElementType.h"
#include "trackplan/nets/TrackPoint.h"
#include "trackplan/position/TrackplanDistance.h"
#include "trackplan/position/TrackplanMicroPosition.h"
#include "trackplan/position/TrackplanPosition.h"
#include "trackplan/position/TrackplanRotation.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// Something placed at a point of a cell rather than filling it: an isolator,
// a power supply, a sensor, a signal or sign, an accessory. Every micro
// element is a track point of the rail net and observable; Observable is a
// virtual base so that derived event generators share its observer set.
class MicroElement : public virtual Observable, public TrackPoint {
public:
    // A placeholder of kind MICRO_ELEMENT_TYPE_UNKNOWN.
    MicroElement();
    explicit MicroElement(micro_element_type_t type);
    virtual ~MicroElement();

    MicroElement(const MicroElement&) = delete;
    MicroElement& operator=(const MicroElement&) = delete;

    micro_element_type_t type() const;

    int getId() const;
    void setId(int id);

    TrackplanPosition position() const override;
    // As stored by the view: y grows downwards, like the rows.
    TrackplanMicroPosition microPosition() const override;
    int setPosition(const TrackplanPosition& position, const TrackplanMicroPosition& microPosition);

    TrackplanRotation rotation() const;
    int setRotation(const TrackplanRotation& rotation);

    TrackplanDistance distance() const;
    int setDistance(const TrackplanDistance& distance);

    track_point_directional_validity_t directionalValidity() const override;
    int setDirectionalValidity(track_point_directional_validity_t validity);
    // Swaps FORWARDS and BACKWARDS (0); BOTH and NONE stay (-1).
    int invertDirectionalValidity();
    // "FORWARDS", "BACKWARDS", "BOTH", "NONE", or empty for any other value.
    std::string printDirectionalValidity() const;

    int setItemModel(IItemModel* itemModel);
    IItemModel* itemModel() const;

    // The block this micro element lies in; only signals keep it.
    virtual void setMyBlock(Observable* block);

    // Orders micro elements by distance.
    static bool compare_distance(MicroElement* a, MicroElement* b);

private:
    IItemModel* itemModel__;
    track_point_directional_validity_t directionalValidity__;
    int id__;
    micro_element_type_t type__;
    TrackplanDistance distance__;
    TrackplanMicroPosition microPosition__;
    TrackplanPosition position__;
    TrackplanRotation rotation__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
