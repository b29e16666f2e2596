/*
 * Stores the kind, place, direction and item model of a micro element and hands them back. The
 * setters take values without checking them and do not inform the observers; a caller that needs a
 * notification has to send it. The kind is fixed at construction, the rest can change at any time.
 */
#include "trackplan/microelements/MicroElement.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

MicroElement::MicroElement() : MicroElement(MICRO_ELEMENT_TYPE_UNKNOWN) {}

// The track point kind is derived from the same type that goes into type__. As neither constructor
// nor setter here changes type__ later, the two stay in step. Direction starts as BOTH, so
// inverting a new micro element returns -1 until a single direction is set.
MicroElement::MicroElement(micro_element_type_t type)
    : TrackPoint(trackPointTypeOf(type)),
      itemModel__(nullptr),
      directionalValidity__(TRACK_POINT_DIRECTIONAL_VALIDITY_BOTH),
      id__(0),
      type__(type),
      distance__(),
      microPosition__(),
      position__(),
      rotation__()
{
}

MicroElement::~MicroElement() {}

micro_element_type_t MicroElement::type() const
{
    return type__;
}

int MicroElement::getId() const
{
    return id__;
}

void MicroElement::setId(int id)
{
    id__ = id;
}

TrackplanPosition MicroElement::position() const
{
    return position__;
}

TrackplanMicroPosition MicroElement::microPosition() const
{
    return microPosition__;
}

// Cell and place within the cell are replaced together. The y axis is not flipped here; readers
// that work in geometry coordinates have to do that.
int MicroElement::setPosition(const TrackplanPosition& position, const TrackplanMicroPosition& microPosition)
{
    position__ = position;
    microPosition__ = microPosition;
    return 0;
}

TrackplanRotation MicroElement::rotation() const
{
    return rotation__;
}

int MicroElement::setRotation(const TrackplanRotation& rotation)
{
    rotation__ = rotation;
    return 0;
}

TrackplanDistance MicroElement::distance() const
{
    return distance__;
}

int MicroElement::setDistance(const TrackplanDistance& distance)
{
    distance__ = distance;
    return 0;
}

track_point_directional_validity_t MicroElement::directionalValidity() const
{
    return directionalValidity__;
}

int MicroElement::setDirectionalValidity(track_point_directional_validity_t validity)
{
    directionalValidity__ = validity;
    return 0;
}

int MicroElement::invertDirectionalValidity()
{
    switch (directionalValidity__) {
    case TRACK_POINT_DIRECTIONAL_VALIDITY_FORWARDS:
        directionalValidity__ = TRACK_POINT_DIRECTIONAL_VALIDITY_BACKWARDS;
        return 0;
    case TRACK_POINT_DIRECTIONAL_VALIDITY_BACKWARDS:
        directionalValidity__ = TRACK_POINT_DIRECTIONAL_VALIDITY_FORWARDS;
        return 0;
    default:
        return -1;
    }
}

std::string MicroElement::printDirectionalValidity() const
{
    switch (directionalValidity__) {
    case TRACK_POINT_DIRECTIONAL_VALIDITY_FORWARDS:
        return "FORWARDS";
    case TRACK_POINT_DIRECTIONAL_VALIDITY_BACKWARDS:
        return "BACKWARDS";
    case TRACK_POINT_DIRECTIONAL_VALIDITY_BOTH:
        return "BOTH";
    case TRACK_POINT_DIRECTIONAL_VALIDITY_NONE:
        return "NONE";
    default:
        return "";
    }
}

int MicroElement::setItemModel(IItemModel* itemModel)
{
    // Kept as a plain pointer and not deleted by the destructor, so the item model must live as
    // long as it is used here. Null takes it away.
    itemModel__ = itemModel;
    return 0;
}

IItemModel* MicroElement::itemModel() const
{
    return itemModel__;
}

// Empty by default, so a block can be passed to a micro element without asking for its kind first.
void MicroElement::setMyBlock(Observable*) {}

bool MicroElement::compare_distance(MicroElement* a, MicroElement* b)
{
    // Strictly less, as sorting requires: equal distances give false both ways. Neither pointer
    // may be null.
    return a->distance__ < b->distance__;
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
