#ifndef NORVANE_TRACKPLAN_NETS_INTERSECTION_H
#define NORVANE_TRACKPLAN_NETS_INTERSECTION_H

#include <string>

#include "template/map/TEdge.h"
#include "template/map/TVertex.h"
#include "trackplan/nets/TrackPoint.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

class ContactPoint;
class Element;
class Track;

// The role of an intersection for the tracks and the element at it: a track
// starts at an OUTPOINT and ends at an INPOINT.
enum contact_type_t : int {
    CONTACT_POINT_UNDEFINED = 0,
    CONTACT_POINT_INPOINT = 1,
    CONTACT_POINT_OUTPOINT = 2
};

// A vertex of the rail net: the contact point of a plan element where a track
// ends. It refers to element, contact point and track without owning them.
class Intersection : public TVertex<Intersection>, public TrackPoint {
public:
    Intersection(Element* element, ContactPoint* contactPoint);
    virtual ~Intersection();

    Intersection(const Intersection&) = delete;
    Intersection& operator=(const Intersection&) = delete;

    // Always BOTH.
    track_point_directional_validity_t directionalValidity() const override;
    // The element's cell; the default cell without element.
    TrackplanPosition position() const override;
    // The contact point's position; (0, 0, 0) without contact point.
    TrackplanMicroPosition microPosition() const override;

    Element* element() const;
    ContactPoint* contactPoint() const;

    // 0, or -1 for a null track.
    int connect(Track* track);
    // 0, or -1 when either is null.
    int connect(ContactPoint* cp, Track* track);
    Track* getConnectedTrack() const;
    // Forgets the track when it is the connected one (it is going away).
    void disconnect(const Track* track);

    // 0 when set, 1 when it was so already, -1 when it holds the opposite role.
    int setAsInpoint();
    int setAsOutpoint();
    void setAsUndefined();
    // As the setters above; -2 for a value that is no contact type.
    int setType(contact_type_t type);
    contact_type_t getType() const;
    bool isDefined() const;
    bool isInpoint() const;
    bool isOutpoint() const;
    static contact_type_t invertContactType(contact_type_t type);

    // The exit of the element for a train entering here (Element::cross); null
    // with a log line when there is none.
    ContactPoint* cross(int* rightTurnoutState);
    // The same for a walk arriving on inTrack at its edge point p, which must
    // be this intersection.
    ContactPoint* cross(Track* inTrack, edge_point_t p, int* rightTurnoutState);

    // "el:<cell> cp:<point>"
    std::string print() const;

private:
    int setRole__(contact_type_t role);

    Track* track__;
    contact_type_t contactType__;
    Element* el__;
    ContactPoint* cp__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
