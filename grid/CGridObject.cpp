/*
 * Stores the grid dimension given at construction, or GRID_TYPE_UNKNOWN by default; TGrid::add
 * compares it through type() and returns -2 on a mismatch.
 */
#include "grid/CGridObject.h"

namespace norvane {
namespace grid {

CGridObject::CGridObject() : type__(GRID_TYPE_UNKNOWN) {}

CGridObject::CGridObject(grid_type_t type) : type__(type) {}

CGridObject::CGridObject(const CGridObject& other) = default;

CGridObject& CGridObject::operator=(const CGridObject& other) = default;

CGridObject::~CGridObject() {}

grid_type_t CGridObject::type() const
{
    return type__;
}

} // namespace grid
} // namespace norvane
