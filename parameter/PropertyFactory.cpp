/*
 * Turns a property type known only at run time into a concrete property class, then makes,
 * measures or deletes such properties. Making and measuring both choose the class through
 * withClassOf, so a size always matches the class built. For a block of properties, sizeOf and
 * alignOf come first, then makeAt for each place.
 */
#include "parameter/PropertyFactory.h"

#include <new>

#include "parameter/PropertyClasses.h"

namespace norvane {
namespace parameter {

namespace {

// Calls `use` with a null pointer to the class of a property of its own
// of the type; false for a type no property class has.
template <typename F>
bool withClassOf(norvane_prop_t type, F use)
{
    return PropertyClasses::with<OwnPlace>(type, use);
}

template <typename P>
using ClassOf = PropertyClasses::ClassOf<P>;

} // namespace

IProp* PropertyFactory::getInstance(const char* name, norvane_prop_t type)
{
    IProp* made = nullptr;
    // The lambda uses only the type of kind, never the null pointer itself; ClassOf strips the
    // pointer to name the class.
    if (!withClassOf(type, [&](auto* kind) { made = new ClassOf<decltype(kind)>(name, type); })) {
        LOGGER("Propertytype unknown!", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    }
    return made;
}

size_t PropertyFactory::sizeOf(norvane_prop_t type)
{
    size_t size = 0;
    withClassOf(type, [&](auto* kind) { size = sizeof(ClassOf<decltype(kind)>); });
    return size;
}

size_t PropertyFactory::alignOf(norvane_prop_t type)
{
    // Stays 1 for an unknown type, an alignment every address meets.
    size_t alignment = 1;
    withClassOf(type, [&](auto* kind) { alignment = alignof(ClassOf<decltype(kind)>); });
    return alignment;
}

namespace {

template <typename Name>
IProp* madeAt(void* storage, const Name& name, norvane_prop_t type)
{
    IProp* made = nullptr;
    // An unknown type leaves the storage untouched and gives null, without the log line
    // getInstance writes.
    withClassOf(type, [&](auto* kind) { made = new (storage) ClassOf<decltype(kind)>(name, type); });
    return made;
}

} // namespace

IProp* PropertyFactory::makeAt(void* storage, const char* name, norvane_prop_t type)
{
    return madeAt(storage, name, type);
}

IProp* PropertyFactory::makeAt(void* storage, const SharedName& name, norvane_prop_t type)
{
    return madeAt(storage, name, type);
}

int PropertyFactory::deleteInstance(IProp* property)
{
    if (property == nullptr) {
        return -1;
    }
    delete property;
    return 0;
}

} // namespace parameter
} // namespace norvane
