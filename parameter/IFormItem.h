#ifndef NORVANE_PARAMETER_IFORMITEM_H
#define NORVANE_PARAMETER_IFORMITEM_H

#include <json/json.h>

#include "parameter/IChangable.h"
#include "parameter/IJsonizable.h"

namespace norvane {
namespace parameter {

// What a parameter and a property both are: named, written to and read from
// forms, with the change cycle. The change cycle's interface alone below it,
// rather than INamed and IJsonizable beside it: one table pointer per object
// instead of three, and an object has many parameters and properties.
class IFormItem : public IChangable {
public:
    ~IFormItem() override {}

    virtual const char* name() = 0;

    virtual int jsonize(Json::Value& root, jsonize_type_t type) = 0;
    virtual int dejsonize(Json::Value& root) = 0;

protected:
    IFormItem() {}
    IFormItem(const IFormItem& other) : IChangable(other) {}
    IFormItem& operator=(const IFormItem&) = default;
};

} // namespace parameter
} // namespace norvane

#endif
