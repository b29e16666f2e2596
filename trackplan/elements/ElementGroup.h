#ifndef NORVANE_TRACKPLAN_ELEMENTS_ELEMENTGROUP_H
#define NORVANE_TRACKPLAN_ELEMENTS_ELEMENTGROUP_H

#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "template/observer/Observable.h"
#include "trackplan/elements/Element.h"
#include "trackplan/elements/GeoModel.h"
#include "trackplan/elements/IItemModel.h"
#include "trackplan/elements/TrackplanElementType.h"
#include "trackplan/position/TrackplanPosition.h"
#include "trackplan/position/TrackplanRotation.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// One placed track object: one element, or the two by two block of a scissor
// crossover or a single crossover. The group is the one owner of the elements
// it holds and of the geometries it builds; both go with the group, so a plan
// rebuild destroys the groups rather than their elements. Geometries handed in
// through setGeoModel belong to whoever handed them in.
class ElementGroup : public Observable {
public:
    typedef std::vector<Element*> element_list_t;

    // A one-cell group with one element.
    ElementGroup();
    virtual ~ElementGroup();

    ElementGroup(const ElementGroup&) = delete;
    ElementGroup& operator=(const ElementGroup&) = delete;

    // Places the group's top-left cell; the members follow the rotation.
    void setPosition(const TrackplanPosition& position);
    // A one-cell group takes any angle; a larger one 0, 90, 180 or 270 only.
    void setRotation(const TrackplanRotation& rotation);
    // The shared geometry of the type for the one element; throws the logged
    // text (const char*) for a larger group.
    int setGeoModel(GeoModel* g);
    int setItemModel(IItemModel* itemModel);

    // Builds the two by two block of SCISSOR, CROSSOVER_LEFT or
    // CROSSOVER_RIGHT; other types are refused with a warning.
    void initScissorCrossoverType(trackplan_element_type_t type);
    // A line from the bottom border to the centre that leads layerDifference
    // layers away; -1 for a group of more than one element.
    int initLayerTransitionType(int layerDifference);

    // The elements by their cell inside the group: column, then row.
    element_list_t getElementList() const;

    void setId(int id);
    int getId() const;

private:
    typedef std::pair<int, int> cell_t;

    // An element of the group at its cell, turned by its rotation inside the
    // block.
    struct member_t {
        cell_t cell;
        int internalRotation;
        std::unique_ptr<Element> element;
    };

    void placeMembers__();
    // The member at the cell, made with a new element where there is none.
    member_t& memberAt__(const cell_t& cell);

    int id__;
    // Ordered by cell; declared before the geometries, so the geometries go
    // first.
    std::vector<member_t> members__;
    std::vector<std::unique_ptr<GeoModel>> myGeoModels__;
    int rotation__;
    TrackplanPosition position__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
