#ifndef NORVANE_TRACKPLAN_ELEMENTS_ELEMENT_H
#define NORVANE_TRACKPLAN_ELEMENTS_ELEMENT_H

#include <map>
#include <utility>
#include <vector>

#include "grid/T3DGridElement.h"
#include "template/observer/Observable.h"
#include "trackplan/elements/ContactPoint.h"
#include "trackplan/elements/GeoModel.h"
#include "trackplan/elements/IItemModel.h"
#include "trackplan/microelements/MicroElementType.h"
#include "trackplan/position/TrackplanMicroPosition.h"
#include "trackplan/position/TrackplanPosition.h"
#include "trackplan/position/TrackplanRotation.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

class MicroElement;

// One cell of track on the plan. Its grid position is its cell; its geometry
// says where trains can pass. It binds the isolators and sensor switches of
// its cell to the contact points they sit at. The element owns none of what
// it refers to: geometry, item model and micro elements have owners of their
// own.
class Element : public Observable, public grid::T3DGridElement<Element> {
public:
    typedef std::vector<MicroElement*> micro_elements_t;

    Element();
    virtual ~Element();

    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    TrackplanPosition position() const;

    TrackplanRotation rotation() const;
    int setRotation(const TrackplanRotation& rotation);

    GeoModel* geoModel() const;
    // Refers to g from now on; the geometry held before is left to its owner.
    int setGeoModel(GeoModel* g);

    IItemModel* itemModel() const;
    int setItemModel(IItemModel* itemModel);

    int getId() const;
    void setId(int id);

    // The contact point at a plan micro position (rotated like the plan), or
    // null.
    ContactPoint* getContactPoint(const TrackplanMicroPosition& planPosition);
    // A plan micro position in the element's own frame, snapped to one of the
    // nine places of a cell.
    TrackplanMicroPosition translateToLocalCoordinates(TrackplanMicroPosition planPosition) const;

    // Where a train entering at inPoint leaves: by the item model's state, or,
    // when no line of that state starts there, by the first line from inPoint
    // whatever its state, whose state is then written to *rightTurnoutState
    // (the state the turnout would need). Null with a log line when no line
    // leaves at inPoint.
    ContactPoint* cross(const ContactPoint* inPoint, int* rightTurnoutState);

    // Lists m and binds isolators and sensor switches to their contact point;
    // -1 when m is listed already.
    int addMicroElement(MicroElement* m);
    // Takes m out of the list together with its bindings.
    int removeMicroElement(MicroElement* m);
    // Empties the list and drops every binding.
    int clearMicroElements();
    bool hasMicroElement(MicroElement* m) const;
    // The listed micro elements, ordered by distance.
    const micro_elements_t& microElements() const;
    // MICRO_ELEMENT_TYPE_UNKNOWN inverts the micro elements of every type.
    void invertMicroElementsDirection(micro_element_type_t type);

    bool hasIsolators() const;
    bool hasSensors() const;
    // (true, isolator) when an isolator is bound to the contact point at that
    // local position, else (false, null).
    std::pair<bool, MicroElement*> getIsolator(const TrackplanMicroPosition& local) const;
    std::pair<bool, MicroElement*> getSensor(const TrackplanMicroPosition& local) const;

    // Hands the block to every listed signal.
    void registerBlockAtSignals(Observable* block);

    // Both sit in the same cell.
    bool operator==(const Element& other) const;

private:
    // An isolator or sensor switch bound to the contact point at `position`;
    // one of each type per contact point. Few elements have any, so they
    // share one list.
    struct binding_t {
        micro_element_type_t type;
        TrackplanMicroPosition position;
        MicroElement* element;
    };

    void bind__(MicroElement* m);
    void bindAt__(MicroElement* m, const TrackplanMicroPosition& position);
    void unbind__(MicroElement* m);
    bool hasBinding__(micro_element_type_t type) const;
    std::pair<bool, MicroElement*> lookUp__(micro_element_type_t type, const TrackplanMicroPosition& local) const;

    micro_elements_t microElements__;
    std::vector<binding_t> bindings__;
    GeoModel* geoModel__;
    IItemModel* itemModel__;
    int id__;
    TrackplanRotation rotation__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
