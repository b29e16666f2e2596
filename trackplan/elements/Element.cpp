/*
 * Answers where a train leaves a cell and which isolator or sensor sits at which of its contact
 * points. The geometry holds contact points in an unrotated frame, so plan positions are turned
 * back by the rotation before a lookup, while binding turns the contact points forward and
 * compares directions. Micro elements live in a list sorted by distance and, once bound, also in a
 * list of bindings; removal has to keep the two in step. Set geometry and rotation before adding
 * micro elements, because binding reads both at that moment.
 */
#include "trackplan/elements/Element.h"

#include <algorithm>
#include <cmath>

#include "tools/CLogger.h"
#include "trackplan/microelements/MicroElement.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

namespace {

// Two directions match when their unit vectors lie closer than this: about
// 22.6 degrees apart.
const double MATCHING_DIRECTION_DISTANCE = 0.392699082;

const long CELL_BORDER = 120;

// Keeps the sign and replaces the size: 85 gives 120 * (85 / 85) = 120, and -3 gives -120. Zero is
// answered first because it would otherwise be divided by itself.
long snapToBorder(long value)
{
    return value == 0 ? 0 : CELL_BORDER * (value / std::labs(value));
}

} // namespace

Element::Element()
    : microElements__(),
      bindings__(),
      geoModel__(nullptr),
      itemModel__(nullptr),
      id__(0),
      rotation__()
{
}

Element::~Element() {}

TrackplanPosition Element::position() const
{
    return TrackplanPosition(getPosition());
}

TrackplanRotation Element::rotation() const
{
    return rotation__;
}

// Bindings hold positions in the unrotated frame, so they turn along with the element; the
// direction match is not run again.
int Element::setRotation(const TrackplanRotation& rotation)
{
    rotation__ = rotation;
    return 0;
}

GeoModel* Element::geoModel() const
{
    return geoModel__;
}

// Existing bindings are kept, with the positions they took from the geometry set when they were
// made.
int Element::setGeoModel(GeoModel* g)
{
    geoModel__ = g;
    return 0;
}

IItemModel* Element::itemModel() const
{
    return itemModel__;
}

int Element::setItemModel(IItemModel* itemModel)
{
    itemModel__ = itemModel;
    return 0;
}

int Element::getId() const
{
    return id__;
}

void Element::setId(int id)
{
    id__ = id;
}

ContactPoint* Element::getContactPoint(const TrackplanMicroPosition& planPosition)
{
    if (geoModel__ == nullptr) {
        return nullptr;
    }
    return geoModel__->getContactPoint(translateToLocalCoordinates(planPosition));
}

TrackplanMicroPosition Element::translateToLocalCoordinates(TrackplanMicroPosition planPosition) const
{
    // Turning back can miss the border: a corner (120, 120) turned by 45 degrees ends on an axis
    // about 170 from the centre, and snapping brings it to 120. GeoModel compares positions
    // exactly, so without this the lookup would fail.
    const grid::C3DGridPosition turned = planPosition.rotate(-rotation__.get(), grid::GRID_AXIS_Z);
    return TrackplanMicroPosition(snapToBorder(turned.x()->value()), snapToBorder(turned.y()->value()),
                                  turned.z()->value());
}

ContactPoint* Element::cross(const ContactPoint* inPoint, int* rightTurnoutState)
{
    ContactPoint* out = nullptr;
    if (geoModel__ != nullptr) {
        const statemachine::State current =
            itemModel__ != nullptr ? itemModel__->state() : statemachine::State(GeoModel::ANY_STATE);
        // This pass gives null for the state, so *rightTurnoutState keeps the caller's value when
        // a line fits here. Without an item model it already accepts a line of any state, and then
        // too nothing is written. A caller that reads the value must set it beforehand.
        out = geoModel__->cross(inPoint, current, nullptr);
        if (out == nullptr) {
            out = geoModel__->cross(inPoint, statemachine::State(GeoModel::ANY_STATE), rightTurnoutState);
        }
    }
    if (out == nullptr) {
        LOGGER("Could not cross element", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    }
    return out;
}

int Element::addMicroElement(MicroElement* m)
{
    if (hasMicroElement(m)) {
        return -1;
    }
    microElements__.push_back(m);
    // The stable sort keeps micro elements at equal distance in the order they were added.
    std::stable_sort(microElements__.begin(), microElements__.end(), MicroElement::compare_distance);

    // Other types are only listed. A binding that fails is logged but not returned: m stays listed
    // and the result is still 0.
    if (m->type() == MICRO_ELEMENT_ISOLATOR) {
        bind__(m);
    } else if (m->type() == MICRO_ELEMENT_SENSOR) {
        LOGGER(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "adding Sensor at %s", m->print().c_str());
        bind__(m);
    }
    return 0;
}

void Element::bind__(MicroElement* m)
{
    // Micro elements keep y growing downwards, contact points upwards.
    const TrackplanMicroPosition mp = m->microPosition();
    const TrackplanMicroPosition p(mp.x()->value(), -mp.y()->value(), mp.z()->value());

    if (geoModel__ != nullptr) {
        const GeoModel::contact_points_t contactPoints = geoModel__->contactPoints();
        for (ContactPoint* cp : contactPoints) {
            const grid::C3DGridPosition onPlan = cp->position.rotate(rotation__.get(), grid::GRID_AXIS_Z);
            // Neighbouring places on the border are 45 degrees apart, a distance of 2 * sin(22.5
            // degrees) = 0.765 between unit vectors. That is well over the limit, so a micro
            // element placed squarely at one does not match the next.
            const double distance = std::hypot(onPlan.xNorm() - p.xNorm(), onPlan.yNorm() - p.yNorm());
            if (distance < MATCHING_DIRECTION_DISTANCE) {
                // The unrotated position is bound, since getIsolator and getSensor are asked in
                // the local frame.
                bindAt__(m, cp->position);
                return;
            }
        }
        // A plain track piece has one place for it whatever the direction.
        if (contactPoints.size() == 2) {
            bindAt__(m, contactPoints.front()->position);
            return;
        }
    }
    LOGGER(m->type() == MICRO_ELEMENT_ISOLATOR ? "kann die Isolatorposition nicht zuweisen"
                                                : "kann die Sensorposition nicht zuweisen",
           tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
}

// A second micro element of the same type at the same position takes over the binding; the earlier
// one stays listed, but lookups no longer return it. The position is copied, so a binding does not
// depend on the address of a contact point, which can change as the geometry grows.
void Element::bindAt__(MicroElement* m, const TrackplanMicroPosition& position)
{
    for (binding_t& binding : bindings__) {
        if (binding.type == m->type() && binding.position == position) {
            binding.element = m;
            return;
        }
    }
    bindings__.push_back(binding_t{m->type(), position, m});
}

void Element::unbind__(MicroElement* m)
{
    bindings__.erase(std::remove_if(bindings__.begin(), bindings__.end(),
                                    [m](const binding_t& binding) { return binding.element == m; }),
                     bindings__.end());
}

// An m that is not listed changes nothing and still gives 0.
int Element::removeMicroElement(MicroElement* m)
{
    microElements__.erase(std::remove(microElements__.begin(), microElements__.end(), m), microElements__.end());
    unbind__(m);
    return 0;
}

int Element::clearMicroElements()
{
    microElements__.clear();
    bindings__.clear();
    return 0;
}

bool Element::hasMicroElement(MicroElement* m) const
{
    return std::find(microElements__.begin(), microElements__.end(), m) != microElements__.end();
}

const Element::micro_elements_t& Element::microElements() const
{
    return microElements__;
}

void Element::invertMicroElementsDirection(micro_element_type_t type)
{
    for (MicroElement* m : microElements__) {
        if (type == MICRO_ELEMENT_TYPE_UNKNOWN || m->type() == type) {
            m->invertDirectionalValidity();
        }
    }
}

// Asks the bindings, not the list: an isolator that could not be bound does not count.
bool Element::hasIsolators() const
{
    return hasBinding__(MICRO_ELEMENT_ISOLATOR);
}

bool Element::hasSensors() const
{
    return hasBinding__(MICRO_ELEMENT_SENSOR);
}

std::pair<bool, MicroElement*> Element::getIsolator(const TrackplanMicroPosition& local) const
{
    return lookUp__(MICRO_ELEMENT_ISOLATOR, local);
}

std::pair<bool, MicroElement*> Element::getSensor(const TrackplanMicroPosition& local) const
{
    return lookUp__(MICRO_ELEMENT_SENSOR, local);
}

bool Element::hasBinding__(micro_element_type_t type) const
{
    return std::any_of(bindings__.begin(), bindings__.end(),
                       [type](const binding_t& binding) { return binding.type == type; });
}

std::pair<bool, MicroElement*> Element::lookUp__(micro_element_type_t type, const TrackplanMicroPosition& local) const
{
    for (const binding_t& binding : bindings__) {
        if (binding.type == type && binding.position == local) {
            return {true, binding.element};
        }
    }
    return {false, nullptr};
}

void Element::registerBlockAtSignals(Observable* block)
{
    for (MicroElement* m : microElements__) {
        if (m->type() == MICRO_ELEMENT_SIGNAL) {
            m->setMyBlock(block);
        }
    }
}

bool Element::operator==(const Element& other) const
{
    return getPosition() == other.getPosition();
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
