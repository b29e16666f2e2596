/*
 * Holds a colour that starts as black and is changed one component at a time. Each setter asks
 * check__ first and gives the caller no sign of a refusal; the comparisons all come down to the
 * one that takes a colour by value.
 */
#include "parameter/datatypes/DataTypeColorRgb.h"

namespace norvane {
namespace objecttree {

DataTypeColorRgb::DataTypeColorRgb() : red__(0), green__(0), blue__(0) {}

DataTypeColorRgb::DataTypeColorRgb(const DataTypeColorRgb& other)
    : red__(other.red__), green__(other.green__), blue__(other.blue__)
{
}

DataTypeColorRgb::~DataTypeColorRgb() {}

int DataTypeColorRgb::red() const
{
    return red__;
}

int DataTypeColorRgb::green() const
{
    return green__;
}

int DataTypeColorRgb::blue() const
{
    return blue__;
}

void DataTypeColorRgb::red(int v)
{
    if (check__(v)) {
        red__ = v;
    }
}

void DataTypeColorRgb::green(int v)
{
    if (check__(v)) {
        green__ = v;
    }
}

void DataTypeColorRgb::blue(int v)
{
    if (check__(v)) {
        blue__ = v;
    }
}

bool DataTypeColorRgb::operator==(DataTypeColorRgb other) const
{
    return red__ == other.red__ && green__ == other.green__ && blue__ == other.blue__;
}

bool DataTypeColorRgb::operator==(DataTypeColorRgb* other) const
{
    // The null test must come first, as it keeps the dereference from running.
    return other != nullptr && *this == *other;
}

bool DataTypeColorRgb::operator!=(DataTypeColorRgb other) const
{
    return !(*this == other);
}

bool DataTypeColorRgb::operator!=(DataTypeColorRgb* other) const
{
    // Uses the pointer comparison, so null gives true here.
    return !(*this == other);
}

bool DataTypeColorRgb::check__(int v)
{
    // Both ends are allowed: 255 passes, 256 and -1 do not.
    return v >= 0 && v <= 255;
}

} // namespace objecttree
} // namespace norvane
