/*
 * Builds a 3D position from a planar position and a separate z coordinate, and leaves most of the
 * work to them. Comparison looks at z first and falls back on the planar order, which gives the
 * order z, y, x. Arithmetic and rotation return new positions, while set() and the non-const
 * accessors change the stored coordinates in place. The norms and their text form use the planar
 * part only for the length.
 */
#include "grid/threeDGrid/C3DGridPosition.h"

#include <cmath>
#include <sstream>

#include "tools/CLogger.h"

namespace norvane {
namespace grid {

namespace {

const double PI = 3.141592653589793;

// Converted before multiplying, so the squares are formed in floating point and cannot overflow a
// long.
double planarLength(long x, long y)
{
    double dx = static_cast<double>(x);
    double dy = static_cast<double>(y);
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace

C3DGridPosition::C3DGridPosition() : C3DGridPosition(0, 0, 0) {}

C3DGridPosition::C3DGridPosition(long x, long y, long z)
    : TGridPosition<C3DGridPosition>(GRID_TYPE_3D), xy__(x, y), z__(z)
{
}

C3DGridPosition::C3DGridPosition(const C1DGridPosition& x, const C1DGridPosition& y, const C1DGridPosition& z)
    : TGridPosition<C3DGridPosition>(GRID_TYPE_3D), xy__(x, y), z__(z)
{
}

C3DGridPosition::C3DGridPosition(const C3DGridPosition& other) = default;

C3DGridPosition& C3DGridPosition::operator=(const C3DGridPosition& other) = default;

C3DGridPosition::~C3DGridPosition() {}

C1DGridPosition* C3DGridPosition::x()
{
    return xy__.x();
}

const C1DGridPosition* C3DGridPosition::x() const
{
    return xy__.x();
}

C1DGridPosition* C3DGridPosition::y()
{
    return xy__.y();
}

const C1DGridPosition* C3DGridPosition::y() const
{
    return xy__.y();
}

// Points into this object, as do the other accessors: the pointer is valid only while the position
// lives, and writing through it moves the position. A position used as a container key must
// therefore not be changed this way.
C1DGridPosition* C3DGridPosition::z()
{
    return &z__;
}

const C1DGridPosition* C3DGridPosition::z() const
{
    return &z__;
}

C2DGridPosition* C3DGridPosition::xy()
{
    return &xy__;
}

const C2DGridPosition* C3DGridPosition::xy() const
{
    return &xy__;
}

void C3DGridPosition::set(long x, long y, long z)
{
    xy__.x()->set(x);
    xy__.y()->set(y);
    z__.set(z);
}

bool C3DGridPosition::operator==(const C3DGridPosition* other) const
{
    return *this == *other;
}

bool C3DGridPosition::operator==(const C3DGridPosition& other) const
{
    return z__ == other.z__ && xy__ == other.xy__;
}

bool C3DGridPosition::operator!=(const C3DGridPosition* other) const
{
    return *this != *other;
}

bool C3DGridPosition::operator!=(const C3DGridPosition& other) const
{
    return !(*this == other);
}

bool C3DGridPosition::operator<(const C3DGridPosition* other) const
{
    return *this < *other;
}

// Containers keyed by position depend on this being a strict order that agrees with operator==:
// (5, 0, -1) comes before (-9, -9, 0) because z differs, and x and y are not looked at.
bool C3DGridPosition::operator<(const C3DGridPosition& other) const
{
    if (z__ != other.z__) {
        return z__ < other.z__;
    }
    return xy__ < other.xy__;
}

bool C3DGridPosition::operator>(const C3DGridPosition* other) const
{
    return *this > *other;
}

bool C3DGridPosition::operator>(const C3DGridPosition& other) const
{
    // Swapping the operands keeps a single definition of the order, so the two directions cannot
    // drift apart.
    return other < *this;
}

C3DGridPosition C3DGridPosition::operator+(const C3DGridPosition* other) const
{
    return *this + *other;
}

C3DGridPosition C3DGridPosition::operator+(const C3DGridPosition& other) const
{
    // The planar coordinates go through the pointer overload of the 1D operator and z through the
    // reference overload; the three sums then form a new position.
    return C3DGridPosition(*x() + other.x(), *y() + other.y(), z__ + other.z__);
}

C3DGridPosition C3DGridPosition::operator-(const C3DGridPosition* other) const
{
    return *this - *other;
}

C3DGridPosition C3DGridPosition::operator-(const C3DGridPosition& other) const
{
    return C3DGridPosition(*x() - other.x(), *y() - other.y(), z__ - other.z__);
}

// Applies a plane rotation to the two coordinates off the axis and copies the third. For (1, 0, 0)
// by 90 degrees about Z, c is nearly 0 and s is 1, so nx is nearly 0 and ny is -1, which rounds to
// (0, -1, 0). Because each call rounds, several small turns in a row can end elsewhere than one
// large turn.
C3DGridPosition C3DGridPosition::rotate(double deg, grid_axis_t axis) const
{
    double r = deg / 180.0 * PI;
    double c = std::cos(r);
    double s = std::sin(r);
    double px = static_cast<double>(x()->value());
    double py = static_cast<double>(y()->value());
    double pz = static_cast<double>(z__.value());
    // These zeros are the result for an unknown axis, whose case only logs and then goes on to the
    // common return.
    double nx = 0.0;
    double ny = 0.0;
    double nz = 0.0;
    switch (axis) {
    case GRID_AXIS_X:
        nx = px;
        ny = c * py + s * pz;
        nz = -s * py + c * pz;
        break;
    case GRID_AXIS_Y:
        nx = c * px - s * pz;
        ny = py;
        nz = s * px + c * pz;
        break;
    case GRID_AXIS_Z:
        nx = c * px + s * py;
        ny = -s * px + c * py;
        nz = pz;
        break;
    default:
        tools::CLogger::getInstance()->error(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                             "unknown rotation axis %d, position (0 0 0) returned",
                                             static_cast<int>(axis));
        break;
    }
    // lround rounds halves away from zero and, unlike a cast, stays defined beyond the range of long.
    return C3DGridPosition(std::lround(nx), std::lround(ny), std::lround(nz));
}

// Both norms divide by the same length, so together they form a unit vector. At x = y = 0 the
// division is 0.0 / 0.0 and gives not a number rather than a failure.
double C3DGridPosition::xNorm() const
{
    return static_cast<double>(x()->value()) / planarLength(x()->value(), y()->value());
}

double C3DGridPosition::yNorm() const
{
    return static_cast<double>(y()->value()) / planarLength(x()->value(), y()->value());
}

std::string C3DGridPosition::print() const
{
    std::ostringstream text;
    text << "3D-Position: " << x()->value() << " " << y()->value() << " " << z__.value();
    return text.str();
}

std::string C3DGridPosition::printStr() const
{
    std::ostringstream text;
    text << "(" << x()->value() << " " << y()->value() << " " << z__.value() << ")";
    return text.str();
}

std::string C3DGridPosition::printStrNorm() const
{
    std::ostringstream text;
    text << "(" << xNorm() << " " << yNorm() << " " << z__.value() << ")";
    return text.str();
}

} // namespace grid
} // namespace norvane
