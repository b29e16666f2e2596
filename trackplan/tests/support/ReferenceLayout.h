#ifndef NORVANE_TRACKPLAN_TESTS_SUPPORT_REFERENCELAYOUT_H
#define NORVANE_TRACKPLAN_TESTS_SUPPORT_REFERENCELAYOUT_H

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "grid/T3DGrid.h"
#include "trackplan/elements/ElementGroup.h"
#include "trackplan/microelements/MicroElement.h"
#include "trackplan/microelements/specifications/Isolator.h"
#include "trackplan/tests/support/StandardElementTypes.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

class Trackplan;

namespace testsupport {

// A small plan built the way the plan manager builds one: one element group
// per track object, the shared geometries of the standard types, the elements
// registered in an element grid, micro elements bound to the elements of
// their cells. It owns everything it builds.
class ReferenceLayout {
public:
    typedef std::pair<Element*, ContactPoint*> contact_t;

    explicit ReferenceLayout(const std::string& name);
    ReferenceLayout(const ReferenceLayout&) = delete;
    ReferenceLayout& operator=(const ReferenceLayout&) = delete;

    // A rectangle of 90 degree curves and straights with two isolators.
    static std::unique_ptr<ReferenceLayout> oval();
    // A rectangle of two rows and `width` columns without isolators, placed
    // from the top left curve along the top row to the right and along the
    // bottom row back; oval() is one of four columns.
    static std::unique_ptr<ReferenceLayout> ovalTrack(const std::string& name, int width);
    // A line from a bumper into a two-way turnout whose branches close into
    // a reversing loop, isolated at both ends of the loop.
    static std::unique_ptr<ReferenceLayout> lineWithReversingLoop();
    // A three-way turnout fanning out into three sidings ending at bumpers,
    // one of them reached through a curve turned by 45 degrees.
    static std::unique_ptr<ReferenceLayout> yard();
    // A left crossover block turned by 90 degrees, its four ends at bumpers.
    static std::unique_ptr<ReferenceLayout> crossoverGroup();
    // Two layer transitions leading into each other, ends at bumpers.
    static std::unique_ptr<ReferenceLayout> layerTransition();
    // Every layout above.
    static std::vector<std::unique_ptr<ReferenceLayout>> all();
    // `ovals` ovals of `width` columns stacked in rows, each joined to the
    // next by a left crossover block; two isolators per oval.
    static std::unique_ptr<ReferenceLayout> ovalsJoinedByCrossovers(int ovals, int width);
    // `ovals` ovals of ten columns joined as above, each cut into blocks by
    // signalsPerOval isolators (1 to 12, spread round it; the five of the
    // default at the columns 1, 3 and 6 of the top row and 8 and 3 of the
    // bottom row); in the cell of each isolator a signal of type 6 inside
    // the oval, valid clockwise. Micro elements oval by oval, clockwise from
    // the top left, each isolator before its signal.
    static std::unique_ptr<ReferenceLayout> signalledOvals(int ovals, int signalsPerOval = 5);

    const std::string& name() const;

    // A standard track object at a cell.
    ElementGroup* place(trackplan_element_type_t type, const TrackplanPosition& cell, double rotation);
    struct Placement {
        trackplan_element_type_t type;
        TrackplanPosition cell;
        double rotation;
    };
    // Standard track objects, one per placement.
    void placeAll(const std::vector<Placement>& placements);
    // A crossover or scissor block with its top-left cell at `cell`.
    ElementGroup* placeBlock(trackplan_element_type_t type, const TrackplanPosition& cell, int rotation);
    // A layer transition leading layerDifference layers up.
    ElementGroup* placeLayerTransition(const TrackplanPosition& cell, int layerDifference, double rotation);

    // Adds a micro element at a point of a cell (y growing downwards, as the
    // views give it) and binds it to the element there.
    MicroElement* add(std::unique_ptr<MicroElement> microElement, const TrackplanPosition& cell,
                      const TrackplanMicroPosition& point);
    Isolator* addIsolator(const TrackplanPosition& cell, const TrackplanMicroPosition& point);

    // Every track object in the order it was placed: its type (a layer
    // transition as TRACKPLAN_ELEMENT_TYPE_LEVELTRANSITION), its cell (the
    // top-left one of a block), its rotation and, for a layer transition,
    // the layers it leads away.
    struct Placed {
        trackplan_element_type_t type;
        TrackplanPosition cell;
        double rotation;
        int layerDifference;
        ElementGroup* group;
    };
    const std::vector<Placed>& placed() const;

    Element* elementAt(const TrackplanPosition& cell);
    ElementGroup* groupAt(const TrackplanPosition& cell) const;
    std::vector<Element*> elements() const;
    std::vector<MicroElement*> microElements() const;
    // Adds every element and micro element to the plan, as the plan manager
    // does before it analyses a plan.
    void fill(Trackplan& plan) const;

    // The element across a contact point and its matching contact point
    // there (at a centre point: the element itself); (null, null) when there
    // is none.
    contact_t neighbour(Element* element, const ContactPoint* cp);

private:
    // The tracks of ovalsJoinedByCrossovers, without isolators.
    static std::unique_ptr<ReferenceLayout> crossoverJoinedOvalTracks__(const std::string& name, int ovals,
                                                                        int width);
    // Places and turns the group and registers its elements.
    ElementGroup* adopt__(std::unique_ptr<ElementGroup> group, const TrackplanPosition& cell, double rotation,
                          trackplan_element_type_t type, int layerDifference);

    std::string name_;
    StandardGeoModels geoModels_;
    std::vector<std::unique_ptr<ElementGroup>> groups_;
    std::vector<Placed> placed_;
    std::map<TrackplanPosition, ElementGroup*> groupsByCell_;
    std::vector<std::unique_ptr<MicroElement>> microElements_;
    grid::T3DGrid<Element> grid_;
};

} // namespace testsupport
} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
