#ifndef NORVANE_PARAMETER_IJSONIZABLE_H
#define NORVANE_PARAMETER_IJSONIZABLE_H

#include <json/json.h>

namespace norvane {
namespace parameter {

enum jsonize_type_t {
    JSONIZE_FULL = 0,  // every value
    JSONIZE_UPDATE = 1 // only values not yet deployed
};

// Whether a value is written in the given form: always in full, in an update
// only while it has changes not yet deployed.
inline bool isJsonized(jsonize_type_t type, bool undeployed)
{
    return type == JSONIZE_FULL || (type == JSONIZE_UPDATE && undeployed);
}

// A thing with a storage and message form. What dejsonize takes in becomes
// change requests, never current values.
class IJsonizable {
public:
    virtual ~IJsonizable() {}

    virtual int jsonize(Json::Value& root, jsonize_type_t type) = 0;
    virtual int dejsonize(Json::Value& root) = 0;

protected:
    IJsonizable() {}
};

} // namespace parameter
} // namespace norvane

#endif
