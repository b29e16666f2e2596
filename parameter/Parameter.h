#ifndef NORVANE_PARAMETER_PARAMETER_H
#define NORVANE_PARAMETER_PARAMETER_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "parameter/IPar.h"
#include "parameter/TProp.h"
#include "parameter/TVal.h"
#include "parameter/ChangeCount.h"
#include "parameter/SharedName.h"

namespace norvane {
namespace parameter {

// Properties by name, in byte-wise name order; looked up by text without a
// temporary string.
typedef std::map<std::string, IProp*, std::less<>> property_container_t;

// The parameter: owns its properties, made through the property factory.
// The "value" property is kept apart from the others: nearly every
// parameter has it alone, and a map node per parameter would cost an
// allocation and a walk each time one is made, changed or ended.
class Parameter : public IPar {
public:
    Parameter(const char* name, norvane_prop_t valueType, norvane_par_visibility_t visibility);
    // With a name shared already, which costs no look-up.
    Parameter(const SharedName& name, norvane_prop_t valueType, norvane_par_visibility_t visibility);
    ~Parameter() override;
    Parameter(const Parameter&) = delete;
    Parameter& operator=(const Parameter&) = delete;

    const char* name() override;
    int addP(const char* name, norvane_prop_t type) override;
    int delP(const char* name) override;
    // Gets or creates (with the parameter's value type) the property.
    IProp* getP(const char* name) override;
    IProp* getValueP() override;
    // Gets or creates (with the given type) the property.
    IProp* getP(const char* name, norvane_prop_t type);
    int setP(const char* name, IProp* source) override;
    std::string listP() override;
    void view(Json::Value& root, view_type_t type) override;
    void unview(Json::Value& root) override;
    bool visible() override;
    bool isDatabasePar() override;
    void setDatabasePar(bool databasePar) override;

    int jsonize(Json::Value& root, jsonize_type_t type) override;
    int dejsonize(Json::Value& root) override;

    bool requested() override;
    bool undeployed() override;
    void acceptChange() override;
    void refuseChange() override;
    void deployChange() override;

    void propertyUndeployed(int delta) override;
    void propertyRequested(int delta) override;
    void propertyChanged() override;

private:
    static bool isValue__(const char* name);
    // Whether no property more fits, with an error line naming the one refused.
    bool full__(const char* name) const;
    // Calls `visit` with the name and the property of each property in name order.
    template <typename Visit>
    void forEachProperty__(Visit visit);
    void noteProperties__();
    void adopt__(const char* name, IProp* property);
    // The property of that name other than "value", or null.
    IProp* other__(const char* name) const;
    // Deletes a property, or ends the one made inside the parameter.
    void drop__(IProp* property);

    // What a form reads of a parameter comes first, within the object's first
    // cache lines: forms visit many parameters of many objects.
    SharedName name__;
    // The "value" property, or null once deleted: an update form mostly
    // carries it alone.
    IProp* value__;
    // Most parameters hold their value only: the change cycle then visits it
    // without walking the map of properties, which lies further away.
    bool valueAlone__ : 1;
    // Whether value__ is the property made in valueSpace__.
    bool valueInside__ : 1;
    bool databasePar__ : 1;
    // The value type and the visibility in a byte each, beside the flags.
    uint8_t valueType__;
    uint8_t visibility__;
    // How many properties are undeployed and how many requested, kept by the
    // properties themselves; when either leaves zero or comes back to it,
    // the containers hear of it. Beside the flags, in the same word.
    ChangeCount changedProperties__;
    // The properties other than "value"; made with the first of them, which
    // few parameters have.
    std::unique_ptr<property_container_t> properties__;
    static constexpr size_t VALUE_SPACE = std::max(
        {sizeof(TProp<int>), sizeof(TProp<double>), sizeof(TProp<bool>), sizeof(TProp<const char*>)});
    // The first "value" property is made here, next to what a form reads of
    // the parameter, not elsewhere in memory. Left as it is until the value
    // is made in it.
    alignas(TProp<int>) alignas(TProp<double>) alignas(TProp<bool>) alignas(TProp<const char*>) unsigned char
        valueSpace__[VALUE_SPACE];
};

} // namespace parameter
} // namespace norvane

#endif
