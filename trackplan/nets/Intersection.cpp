/*
 * Links a contact point of a plan element to the track that ends there, so that a walk through the
 * rail net can pass from track to element and on. The element and contact point are fixed at
 * construction; the track and the in or out role are set and cleared later. Crossing checks these
 * links first, then leaves the choice of the exit to the element.
 */
#include "trackplan/nets/Intersection.h"

#include "tools/CLogger.h"
#include "trackplan/elements/ContactPoint.h"
#include "trackplan/elements/Element.h"
#include "trackplan/nets/railnet/track/Track.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// Null is accepted for both pointers: the position getters then return defaults and cross()
// returns null with a log line.
Intersection::Intersection(Element* element, ContactPoint* contactPoint)
    : TrackPoint(TRACK_POINT_TYPE_INTERSECTION),
      track__(nullptr),
      contactType__(CONTACT_POINT_UNDEFINED),
      el__(element),
      cp__(contactPoint)
{
}

Intersection::~Intersection() {}

track_point_directional_validity_t Intersection::directionalValidity() const
{
    return TRACK_POINT_DIRECTIONAL_VALIDITY_BOTH;
}

TrackplanPosition Intersection::position() const
{
    return el__ == nullptr ? TrackplanPosition() : el__->position();
}

TrackplanMicroPosition Intersection::microPosition() const
{
    return cp__ == nullptr ? TrackplanMicroPosition() : cp__->position;
}

Element* Intersection::element() const
{
    return el__;
}

ContactPoint* Intersection::contactPoint() const
{
    return cp__;
}

int Intersection::connect(Track* track)
{
    if (track == nullptr) {
        return -1;
    }
    // A track connected earlier is replaced without a check, so the last call wins.
    track__ = track;
    return 0;
}

// The contact point only has to be non-null here; the one given at construction stays in use.
int Intersection::connect(ContactPoint* cp, Track* track)
{
    if (cp == nullptr) {
        return -1;
    }
    return connect(track);
}

Track* Intersection::getConnectedTrack() const
{
    return track__;
}

void Intersection::disconnect(const Track* track)
{
    // The comparison keeps a track that was already replaced from clearing its successor's link.
    if (track__ == track) {
        track__ = nullptr;
    }
}

// A role can't be turned round directly. From undefined, INPOINT gives 0 and INPOINT again gives
// 1, but OUTPOINT then gives -1 and changes nothing until setAsUndefined() is called.
int Intersection::setRole__(contact_type_t role)
{
    if (contactType__ == role) {
        return 1;
    }
    if (contactType__ != CONTACT_POINT_UNDEFINED) {
        return -1;
    }
    contactType__ = role;
    return 0;
}

int Intersection::setAsInpoint()
{
    return setRole__(CONTACT_POINT_INPOINT);
}

int Intersection::setAsOutpoint()
{
    return setRole__(CONTACT_POINT_OUTPOINT);
}

void Intersection::setAsUndefined()
{
    contactType__ = CONTACT_POINT_UNDEFINED;
}

int Intersection::setType(contact_type_t type)
{
    switch (type) {
    case CONTACT_POINT_UNDEFINED:
        setAsUndefined();
        return 0;
    case CONTACT_POINT_INPOINT:
        return setAsInpoint();
    case CONTACT_POINT_OUTPOINT:
        return setAsOutpoint();
    default:
        // Reached by numbers cast to the enum; the role held so far stays.
        return -2;
    }
}

contact_type_t Intersection::getType() const
{
    return contactType__;
}

bool Intersection::isDefined() const
{
    return contactType__ != CONTACT_POINT_UNDEFINED;
}

bool Intersection::isInpoint() const
{
    return contactType__ == CONTACT_POINT_INPOINT;
}

bool Intersection::isOutpoint() const
{
    return contactType__ == CONTACT_POINT_OUTPOINT;
}

contact_type_t Intersection::invertContactType(contact_type_t type)
{
    switch (type) {
    case CONTACT_POINT_INPOINT:
        return CONTACT_POINT_OUTPOINT;
    case CONTACT_POINT_OUTPOINT:
        return CONTACT_POINT_INPOINT;
    default:
        // Undefined has no opposite and maps to itself, as does a number outside the enum.
        return CONTACT_POINT_UNDEFINED;
    }
}

ContactPoint* Intersection::cross(int* rightTurnoutState)
{
    const char* problem = nullptr;
    ContactPoint* out = nullptr;
    if (el__ == nullptr) {
        problem = "no element!!!";
    } else if (cp__ == nullptr) {
        problem = "no contactPoint!!!";
    } else {
        // The element picks the exit and receives rightTurnoutState unchanged; the two null checks
        // above must come first.
        out = el__->cross(cp__, rightTurnoutState);
        if (out == nullptr) {
            problem = "no opposite contact point found!";
        }
    }
    if (problem != nullptr) {
        LOGGER(problem, tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    }
    return out;
}

ContactPoint* Intersection::cross(Track* inTrack, edge_point_t p, int* rightTurnoutState)
{
    const char* problem = nullptr;
    if (inTrack == nullptr) {
        problem = "no track given";
    } else if (inTrack != track__) {
        // The tests run in this order because getVertex() needs a track that isn't null. The first
        // one that fails sets the message, and the element is not asked at all.
        problem = "given Track is not my Track -> can not cross";
    } else if (inTrack->getVertex(p) != this) {
        problem = "i'm not the edge point of this track";
    }
    if (problem != nullptr) {
        LOGGER(problem, tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        return nullptr;
    }
    return cross(rightTurnoutState);
}

std::string Intersection::print() const
{
    // Goes through the null-tolerant getters, so it also works without element or contact point.
    return "el:" + position().print() + " cp:" + microPosition().print();
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
