#include "parameter/PropertyFactory.h"

#include "parameter/TProp.h"

namespace norvane {
namespace parameter {

IProp* PropertyFactory::getInstance(const char* name, norvane_prop_t type)
{
    switch (type) {
    case NORVANE_PROP_TYPE_STRING:
        return new TProp<const char*>(name, type);
    case NORVANE_PROP_TYPE_INTEGER:
        return new TProp<int>(name, type);
    case NORVANE_PROP_TYPE_DOUBLE:
        return new TProp<double>(name, type);
    case NORVANE_PROP_TYPE_BOOL:
        return new TProp<bool>(name, type);
    default:
        LOGGER("Propertytype unknown!", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return nullptr;
    }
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
