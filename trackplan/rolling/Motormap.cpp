#include "trackplan/rolling/Motormap.h"

#include <iterator>
#include <limits>

#include "tools/CLogger.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

namespace {

const unsigned int DECIMALS = 0;

// A step from a computed value: a negative one (or no number at all) is 0, one
// beyond the range of a step the largest step.
InternalSpeed toStep(double value)
{
    const double largest = static_cast<double>(std::numeric_limits<unsigned int>::max());
    if (!(value > 0.0)) {
        return InternalSpeed(0);
    }
    if (value >= largest) {
        return InternalSpeed(std::numeric_limits<unsigned int>::max());
    }
    return InternalSpeed(static_cast<unsigned int>(value));
}

} // namespace

Motormap::Motormap() : map__(), raw__(), topSpeed__(200.0, physics::VELOCITY_UNIT_KILOMETER_PER_HOUR)
{
    update(physics::Velocity(0.0, physics::VELOCITY_UNIT_METER_PER_SECOND), InternalSpeed(0));
}

Motormap::~Motormap() {}

int Motormap::update(const physics::Velocity& velocity, const InternalSpeed& speed)
{
    const physics::Velocity key = key__(velocity);
    NumHistory<InternalSpeed>& samples = raw__[key];
    samples.push_back(speed);
    const InternalSpeed median = accumulate__(samples);
    auto point = map__.find(key);
    if (point == map__.end()) {
        map__.insert(point_t(key, median));
    } else {
        point->second = median;
    }
    return 0;
}

InternalSpeed Motormap::getSpeed(const physics::Velocity& velocity) const
{
    const physics::Velocity key = key__(velocity);
    const auto exact = map__.find(key);
    if (exact != map__.end()) {
        return exact->second;
    }
    if (map__.size() < 2) {
        return interpolate__(key, *map__.begin(), point_t(topSpeed__, InternalSpeed(INTERNAL_SPEED_MAX)));
    }
    const auto above = map__.upper_bound(key);
    if (above == map__.begin()) {
        LOGGER("Iterator steht am Anfang???", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return interpolate__(key, *above, *above);
    }
    if (above == map__.end()) {
        const auto last = std::prev(map__.end());
        return interpolate__(key, *std::prev(last), *last);
    }
    return interpolate__(key, *std::prev(above), *above);
}

physics::Velocity Motormap::topSpeed() const { return topSpeed__; }

void Motormap::setTopSpeed(const physics::Velocity& topSpeed) { topSpeed__ = topSpeed; }

physics::Velocity Motormap::key__(const physics::Velocity& velocity) { return velocity.round(DECIMALS); }

InternalSpeed Motormap::accumulate__(const NumHistory<InternalSpeed>& history) const { return history.median(); }

InternalSpeed Motormap::interpolate__(const physics::Velocity& velocity, const point_t& p1, const point_t& p2) const
{
    const double x1 = p1.first.getSi();
    const double x2 = p2.first.getSi();
    const double y1 = static_cast<double>(p1.second.get());
    const double y2 = static_cast<double>(p2.second.get());
    if (x1 == x2) {
        return p1.second;
    }
    // Signed: a step that falls with the velocity gives a falling line.
    const double a = (y2 - y1) / (x2 - x1);
    const double b = y1 - x1 * a;
    return toStep(velocity.getSi() * a + b);
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
