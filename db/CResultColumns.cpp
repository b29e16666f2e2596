/*
 * Computes the block layout as columns are added, keeping property offsets relative to the first
 * property, because the pointer table ahead of them grows with each column.
 */
#include "db/CResultColumns.h"

#include "parameter/PropertyFactory.h"

namespace norvane {
namespace database {

using parameter::IProp;
using parameter::norvane_prop_t;
using parameter::PropertyFactory;

namespace {

size_t roundedUp(size_t value, size_t alignment)
{
    // Integer division drops the remainder: 13 with alignment 8 gives 20 / 8 * 8 = 16, while 16
    // stays 16.
    return (value + alignment - 1) / alignment * alignment;
}

} // namespace

CResultColumns::CResultColumns()
    : columns__(), byName__(), propertyBytes__(0), alignment__(alignof(IProp*)), propertiesStart__(0)
{
}

int CResultColumns::add(const char* name, norvane_prop_t type)
{
    size_t size = PropertyFactory::sizeOf(type);
    if (name == nullptr || size == 0) {
        return -1;
    }
    size_t alignment = PropertyFactory::alignOf(type);
    size_t offset = roundedUp(propertyBytes__, alignment);
    propertyBytes__ = offset + size;
    if (alignment > alignment__) {
        alignment__ = alignment;
    }
    byName__[name] = static_cast<long>(columns__.size());
    columns__.push_back(Column{name, type, offset});
    // Three 8-byte pointers take 24 bytes; with a strictest alignment of 16 the properties start
    // at 32, which keeps every relative offset aligned.
    propertiesStart__ = roundedUp(columns__.size() * sizeof(IProp*), alignment__);
    return 0;
}

long CResultColumns::find(const char* name) const
{
    std::map<std::string, long, std::less<>>::const_iterator found = byName__.find(name);
    return found == byName__.end() ? -1 : found->second;
}

} // namespace database
} // namespace norvane
