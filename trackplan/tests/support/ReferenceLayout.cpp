/*
 * Builds small track plans in memory for tests, each from a fixed table of track objects with
 * their cells and rotations. The static builders create an empty layout, place the track objects
 * first and then add isolators and signals, because a micro element can only be bound to an
 * element that is already in its cell. Every placement ends in adopt__, which stores the group,
 * records the placement and enters its elements in the grid and the cell map that later lookups
 * read. A cell taken twice or a micro element over an empty cell throws std::logic_error, so a
 * wrong table fails while the layout is being built. A finished layout can be copied into a
 * trackplan with fill or walked from element to element with neighbour.
 */
#include "trackplan/tests/support/ReferenceLayout.h"

#include <algorithm>
#include <stdexcept>

#include "trackplan/Trackplan.h"
#include "trackplan/actions/Signal.h"
#include "trackplan/nets/railnet/track/Track.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {
namespace testsupport {

// The geometries are declared before the groups, so they are destroyed after them and outlive the
// groups that were given them.
ReferenceLayout::ReferenceLayout(const std::string& name)
    : name_(name), geoModels_(), groups_(), placed_(), groupsByCell_(), microElements_(), grid_()
{
}

const std::string& ReferenceLayout::name() const
{
    return name_;
}

// Common last step of place, placeBlock and placeLayerTransition, which differ only in how they
// initialise the group. One group may bring several elements, and each gets its own entry in the
// grid and in the cell map. The returned pointer stays owned by the layout.
ElementGroup* ReferenceLayout::adopt__(std::unique_ptr<ElementGroup> group, const TrackplanPosition& cell,
                                       double rotation, trackplan_element_type_t type, int layerDifference)
{
    // Position and rotation have to be set before the element loop below, which uses each
    // element's own position as its key.
    group->setPosition(cell);
    group->setRotation(TrackplanRotation(rotation));
    groups_.push_back(std::move(group));
    // The pointer is taken from the vector because the move has emptied `group`; it stays valid
    // when the vector grows, since only the unique_ptr is moved.
    ElementGroup* adopted = groups_.back().get();
    placed_.push_back(Placed{type, cell, rotation, layerDifference, adopted});
    for (Element* element : adopted->getElementList()) {
        // A nonzero result means the element was not entered, so overlapping track objects stop
        // here. The group is already stored by then, so a layout that threw should be discarded.
        if (grid_.add(element) != 0) {
            throw std::logic_error(name_ + ": cell taken twice " + element->position().print());
        }
        groupsByCell_[element->position()] = adopted;
    }
    return adopted;
}

ElementGroup* ReferenceLayout::place(trackplan_element_type_t type, const TrackplanPosition& cell, double rotation)
{
    std::unique_ptr<ElementGroup> group(new ElementGroup());
    group->setGeoModel(geoModels_.get(type));
    return adopt__(std::move(group), cell, rotation, type, 0);
}

void ReferenceLayout::placeAll(const std::vector<Placement>& placements)
{
    for (const Placement& placement : placements) {
        place(placement.type, placement.cell, placement.rotation);
    }
}

// The group sets up its own elements from the type instead of taking a geometry from geoModels_.
// The cells it covers count as taken afterwards, so single track objects must be placed around
// them.
ElementGroup* ReferenceLayout::placeBlock(trackplan_element_type_t type, const TrackplanPosition& cell, int rotation)
{
    std::unique_ptr<ElementGroup> group(new ElementGroup());
    group->initScissorCrossoverType(type);
    return adopt__(std::move(group), cell, rotation, type, 0);
}

ElementGroup* ReferenceLayout::placeLayerTransition(const TrackplanPosition& cell, int layerDifference,
                                                    double rotation)
{
    std::unique_ptr<ElementGroup> group(new ElementGroup());
    group->initLayerTransitionType(layerDifference);
    return adopt__(std::move(group), cell, rotation, TRACKPLAN_ELEMENT_TYPE_LEVELTRANSITION, layerDifference);
}

// The element must have been placed before. The micro element is positioned and stored first, so
// it stays in the layout even when the lookup fails and this throws.
MicroElement* ReferenceLayout::add(std::unique_ptr<MicroElement> microElement, const TrackplanPosition& cell,
                                   const TrackplanMicroPosition& point)
{
    microElement->setPosition(cell, point);
    microElements_.push_back(std::move(microElement));
    Element* element = elementAt(cell);
    if (element == nullptr) {
        throw std::logic_error(name_ + ": no element for a micro element at " + cell.print());
    }
    element->addMicroElement(microElements_.back().get());
    return microElements_.back().get();
}

Isolator* ReferenceLayout::addIsolator(const TrackplanPosition& cell, const TrackplanMicroPosition& point)
{
    // The raw pointer is kept to return the concrete type, as add takes over the ownership and
    // gives back only a MicroElement.
    Isolator* isolator = new Isolator();
    add(std::unique_ptr<MicroElement>(isolator), cell, point);
    return isolator;
}

const std::vector<ReferenceLayout::Placed>& ReferenceLayout::placed() const
{
    return placed_;
}

Element* ReferenceLayout::elementAt(const TrackplanPosition& cell)
{
    return grid_.get(cell);
}

ElementGroup* ReferenceLayout::groupAt(const TrackplanPosition& cell) const
{
    // Uses find because operator[] would insert a null entry for an empty cell and could not be
    // called in a const method.
    const auto found = groupsByCell_.find(cell);
    return found == groupsByCell_.end() ? nullptr : found->second;
}

// Elements come group by group in placement order, so tests can rely on a repeatable sequence.
std::vector<Element*> ReferenceLayout::elements() const
{
    std::vector<Element*> result;
    for (const auto& group : groups_) {
        for (Element* element : group->getElementList()) {
            result.push_back(element);
        }
    }
    return result;
}

std::vector<MicroElement*> ReferenceLayout::microElements() const
{
    std::vector<MicroElement*> result;
    for (const auto& m : microElements_) {
        result.push_back(m.get());
    }
    return result;
}

// Elements go in before the micro elements bound to them. The plan receives raw pointers while the
// layout keeps ownership, so the layout must outlive their use.
void ReferenceLayout::fill(Trackplan& plan) const
{
    for (Element* element : elements()) {
        plan.add(element);
    }
    for (MicroElement* m : microElements()) {
        plan.add(m);
    }
}

// Works in the plan's orientation: the contact point is turned by its element's rotation, which
// gives the cell across it.
ReferenceLayout::contact_t ReferenceLayout::neighbour(Element* element, const ContactPoint* cp)
{
    const TrackplanMicroPosition p = cp->position.rotate(element->rotation().get(), grid::GRID_AXIS_Z);
    Element* other = elementAt(Track::getNeighbourPosition(element->position(), p));
    if (other == nullptr) {
        return {nullptr, nullptr};
    }
    // The shared point seen from the other cell is mirrored at the centre: (110, 0, 0) on the
    // right side here is (-110, 0, 0) on the left side there. A neighbour without a contact point
    // at that place counts as not connected.
    ContactPoint* matching =
        other->getContactPoint(TrackplanMicroPosition(-p.x()->value(), -p.y()->value(), -p.z()->value()));
    return matching == nullptr ? contact_t(nullptr, nullptr) : contact_t(other, matching);
}

std::unique_ptr<ReferenceLayout> ReferenceLayout::oval()
{
    std::unique_ptr<ReferenceLayout> layout = ovalTrack("oval", 4);
    // Both isolators lie on the side of their cell that faces a corner curve. Clockwise this gives
    // two halves of four cells: (1,0), (2,0), (3,0), (3,1) and (2,1), (1,1), (0,1), (0,0).
    layout->addIsolator(TrackplanPosition(1, 0, 0), TrackplanMicroPosition(-110, 0, 0));
    layout->addIsolator(TrackplanPosition(2, 1, 0), TrackplanMicroPosition(110, 0, 0));
    return layout;
}

std::unique_ptr<ReferenceLayout> ReferenceLayout::ovalTrack(const std::string& name, int width)
{
    std::unique_ptr<ReferenceLayout> layout(new ReferenceLayout(name));
    // Width 4 gives right = 3 and straights in columns 1 and 2 of each row; width 2 leaves just
    // the four curves. With width 1 the first two curves would fall on the same cell and adopt__
    // would throw.
    const long right = width - 1;
    layout->place(TRACKPLAN_ELEMENT_TYPE_CURVE90, TrackplanPosition(0, 0, 0), 0);
    for (long x = 1; x < right; ++x) {
        layout->place(TRACKPLAN_ELEMENT_TYPE_STRAIGHT, TrackplanPosition(x, 0, 0), 90);
    }
    layout->place(TRACKPLAN_ELEMENT_TYPE_CURVE90, TrackplanPosition(right, 0, 0), 90);
    layout->place(TRACKPLAN_ELEMENT_TYPE_CURVE90, TrackplanPosition(right, 1, 0), 180);
    for (long x = right - 1; x > 0; --x) {
        layout->place(TRACKPLAN_ELEMENT_TYPE_STRAIGHT, TrackplanPosition(x, 1, 0), 90);
    }
    layout->place(TRACKPLAN_ELEMENT_TYPE_CURVE90, TrackplanPosition(0, 1, 0), 270);
    return layout;
}

std::unique_ptr<ReferenceLayout> ReferenceLayout::lineWithReversingLoop()
{
    std::unique_ptr<ReferenceLayout> layout(new ReferenceLayout("line with reversing loop"));
    layout->placeAll({
        {TRACKPLAN_ELEMENT_TYPE_BUMPER, {0, 3, 0}, 270},
        {TRACKPLAN_ELEMENT_TYPE_STRAIGHT, {1, 3, 0}, 90},
        {TRACKPLAN_ELEMENT_TYPE_2WAYLEFT, {2, 3, 0}, 90},
        {TRACKPLAN_ELEMENT_TYPE_STRAIGHT, {3, 3, 0}, 90},
        {TRACKPLAN_ELEMENT_TYPE_CURVE90, {4, 3, 0}, 180},
        {TRACKPLAN_ELEMENT_TYPE_STRAIGHT, {4, 2, 0}, 0},
        {TRACKPLAN_ELEMENT_TYPE_CURVE90, {4, 1, 0}, 90},
        {TRACKPLAN_ELEMENT_TYPE_CURVE90, {3, 1, 0}, 0},
        {TRACKPLAN_ELEMENT_TYPE_CURVE45, {3, 2, 0}, 180},
    });
    // Both isolators sit on the side facing the turnout at (2,3), the second in the lower left
    // corner as y grows downwards. The loop between them runs (3,3), (4,3), (4,2), (4,1), (3,1),
    // (3,2).
    layout->addIsolator(TrackplanPosition(3, 3, 0), TrackplanMicroPosition(-110, 0, 0));
    layout->addIsolator(TrackplanPosition(3, 2, 0), TrackplanMicroPosition(-110, 110, 0));
    return layout;
}

std::unique_ptr<ReferenceLayout> ReferenceLayout::yard()
{
    std::unique_ptr<ReferenceLayout> layout(new ReferenceLayout("yard"));
    layout->placeAll({
        {TRACKPLAN_ELEMENT_TYPE_BUMPER, {0, 6, 0}, 270},
        {TRACKPLAN_ELEMENT_TYPE_STRAIGHT, {1, 6, 0}, 90},
        {TRACKPLAN_ELEMENT_TYPE_3WAY, {2, 6, 0}, 90},
        {TRACKPLAN_ELEMENT_TYPE_BUMPER, {3, 6, 0}, 90},
        {TRACKPLAN_ELEMENT_TYPE_CURVE45, {3, 5, 0}, 45},
        {TRACKPLAN_ELEMENT_TYPE_BUMPER, {4, 5, 0}, 90},
        {TRACKPLAN_ELEMENT_TYPE_CURVE45, {3, 7, 0}, 270},
        {TRACKPLAN_ELEMENT_TYPE_BUMPER, {4, 7, 0}, 90},
    });
    // The isolators separate the entry line and the two outer sidings from the turnout. The middle
    // siding has none, so the bumper at (3,6) stays connected to it.
    layout->addIsolator(TrackplanPosition(1, 6, 0), TrackplanMicroPosition(110, 0, 0));
    layout->addIsolator(TrackplanPosition(3, 5, 0), TrackplanMicroPosition(-80, 80, 0));
    layout->addIsolator(TrackplanPosition(3, 7, 0), TrackplanMicroPosition(-110, -110, 0));
    return layout;
}

std::unique_ptr<ReferenceLayout> ReferenceLayout::crossoverGroup()
{
    std::unique_ptr<ReferenceLayout> layout(new ReferenceLayout("crossover group"));
    // The block covers columns 1 and 2 of rows 1 and 2, which is why the bumpers stand in columns
    // 0 and 3.
    layout->placeBlock(TRACKPLAN_ELEMENT_TYPE_CROSSOVER_LEFT, TrackplanPosition(1, 1, 0), 90);
    layout->placeAll({
        {TRACKPLAN_ELEMENT_TYPE_BUMPER, {0, 1, 0}, 270},
        {TRACKPLAN_ELEMENT_TYPE_BUMPER, {0, 2, 0}, 270},
        {TRACKPLAN_ELEMENT_TYPE_BUMPER, {3, 1, 0}, 90},
        {TRACKPLAN_ELEMENT_TYPE_BUMPER, {3, 2, 0}, 90},
    });
    return layout;
}

std::unique_ptr<ReferenceLayout> ReferenceLayout::layerTransition()
{
    std::unique_ptr<ReferenceLayout> layout(new ReferenceLayout("layer transition"));
    // Both transitions share column and row but lie on layers 0 and 1, with differences 1 and -1
    // pointing at each other.
    layout->placeLayerTransition(TrackplanPosition(1, 0, 0), 1, 90);
    layout->placeLayerTransition(TrackplanPosition(1, 0, 1), -1, 90);
    layout->placeAll({
        {TRACKPLAN_ELEMENT_TYPE_BUMPER, {0, 0, 0}, 270},
        {TRACKPLAN_ELEMENT_TYPE_BUMPER, {0, 0, 1}, 270},
    });
    return layout;
}

std::unique_ptr<ReferenceLayout> ReferenceLayout::ovalsJoinedByCrossovers(int ovals, int width)
{
    std::unique_ptr<ReferenceLayout> layout = crossoverJoinedOvalTracks__("ovals joined by crossovers", ovals, width);
    for (long oval = 0; oval < ovals; ++oval) {
        // Same pattern as in oval(): for width 10 the first oval is isolated at (1,0) on the left
        // and at (8,1) on the right.
        layout->addIsolator(TrackplanPosition(1, 2 * oval, 0), TrackplanMicroPosition(-110, 0, 0));
        layout->addIsolator(TrackplanPosition(width - 2, 2 * oval + 1, 0), TrackplanMicroPosition(110, 0, 0));
    }
    return layout;
}

std::unique_ptr<ReferenceLayout> ReferenceLayout::signalledOvals(int ovals, int signalsPerOval)
{
    std::unique_ptr<ReferenceLayout> layout = crossoverJoinedOvalTracks__("signalled ovals", ovals, 10);
    // The cells free of curves and crossovers (columns 4 and 5), in the
    // order they are taken, so that a few spread round the oval.
    struct stop_t {
        long column;
        bool top;
    };
    std::vector<stop_t> stops = {{1, true}, {8, false}, {6, true}, {3, false}, {3, true}, {6, false},
                                 {8, true}, {1, false}, {7, true}, {2, false}, {2, true}, {7, false}};
    // Keeps a prefix of the list, so the count is clamped to 0 to 12: a negative value gives no
    // stops, 20 gives twelve.
    stops.resize(static_cast<size_t>(std::max(0, std::min(signalsPerOval, static_cast<int>(stops.size())))));
    // Clockwise the top row runs to the right, the bottom row to the left.
    std::sort(stops.begin(), stops.end(), [](const stop_t& a, const stop_t& b) {
        // Subtracting from 100 puts the bottom row after the top row and reverses it. The default
        // five get the keys 1, 3, 6, 92 and 97, that is top 1, 3, 6, then bottom 8, 3.
        return (a.top ? a.column : 100 - a.column) < (b.top ? b.column : 100 - b.column);
    });
    for (long oval = 0; oval < ovals; ++oval) {
        for (const stop_t& stop : stops) {
            const TrackplanPosition cell(stop.column, 2 * oval + (stop.top ? 0 : 1), 0);
            // The isolator lies where a clockwise train enters the cell: left in the top row,
            // right in the bottom row.
            layout->addIsolator(cell, TrackplanMicroPosition(stop.top ? -110 : 110, 0, 0));
            layout->add(std::unique_ptr<MicroElement>(new Signal(SIGNAL_TYPE_SIGNAL_6)), cell,
                        TrackplanMicroPosition(0, stop.top ? 60 : -60, 0));
        }
    }
    return layout;
}

std::unique_ptr<ReferenceLayout> ReferenceLayout::crossoverJoinedOvalTracks__(const std::string& name, int ovals,
                                                                              int width)
{
    // The block takes this column and the next, 4 and 5 for width 10. Joined ovals need a width of
    // at least 4, since a smaller one gives column 0 or less, where the curves are.
    const long crossoverColumn = width / 2 - 1;
    std::unique_ptr<ReferenceLayout> layout(new ReferenceLayout(name));
    for (long oval = 0; oval < ovals; ++oval) {
        const long top = 2 * oval;
        const long bottom = top + 1;
        // The block spans the bottom row of this oval and the top row of the next, so the last
        // oval gets none.
        if (oval + 1 < ovals) {
            layout->placeBlock(TRACKPLAN_ELEMENT_TYPE_CROSSOVER_LEFT, TrackplanPosition(crossoverColumn, bottom, 0),
                               90);
        }
        layout->place(TRACKPLAN_ELEMENT_TYPE_CURVE90, TrackplanPosition(0, top, 0), 0);
        layout->place(TRACKPLAN_ELEMENT_TYPE_CURVE90, TrackplanPosition(width - 1, top, 0), 90);
        layout->place(TRACKPLAN_ELEMENT_TYPE_CURVE90, TrackplanPosition(width - 1, bottom, 0), 180);
        layout->place(TRACKPLAN_ELEMENT_TYPE_CURVE90, TrackplanPosition(0, bottom, 0), 270);
        for (long x = 1; x + 1 < width; ++x) {
            for (const long y : {top, bottom}) {
                // Skips cells held by a crossover, including those the previous oval's block put
                // in this top row. This is why the block is placed before the straights.
                if (layout->elementAt(TrackplanPosition(x, y, 0)) == nullptr) {
                    layout->place(TRACKPLAN_ELEMENT_TYPE_STRAIGHT, TrackplanPosition(x, y, 0), 90);
                }
            }
        }
    }
    return layout;
}

// Builds fresh layouts on each call and hands them to the caller, so a test may change one without
// affecting another.
std::vector<std::unique_ptr<ReferenceLayout>> ReferenceLayout::all()
{
    std::vector<std::unique_ptr<ReferenceLayout>> layouts;
    layouts.push_back(oval());
    layouts.push_back(lineWithReversingLoop());
    layouts.push_back(yard());
    layouts.push_back(crossoverGroup());
    layouts.push_back(layerTransition());
    return layouts;
}

} // namespace testsupport
} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
