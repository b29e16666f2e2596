#ifndef NORVANE_PARAMETER_PARAMETER_H
#define NORVANE_PARAMETER_PARAMETER_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>

#include "parameter/IPar.h"
#include "parameter/TProp.h"
#include "parameter/TVal.h"
#include "parameter/ChangeCount.h"
#include "parameter/SharedName.h"
#include "parameter/ValuePlace.h"

namespace norvane {
namespace parameter {

// Properties by name, in byte-wise name order; looked up by text without a
// temporary string.
typedef std::map<std::string, IProp*, std::less<>> property_container_t;

// Room for the "value" property of any value type, made inside its
// parameter.
struct ParameterValueSpace {
    static constexpr size_t SIZE =
        std::max({sizeof(TProp<int, ValuePlace>), sizeof(TProp<double, ValuePlace>), sizeof(TProp<bool, ValuePlace>),
                  sizeof(TProp<const char*, ValuePlace>)});
    alignas(TProp<int, ValuePlace>) alignas(TProp<double, ValuePlace>) alignas(TProp<bool, ValuePlace>)
        alignas(TProp<const char*, ValuePlace>) unsigned char valueSpace[SIZE];
};

// The parameter: owns its properties, made through the property factory.
// The "value" property is kept apart from the others, made inside the
// parameter, next to what a form reads of it: nearly every parameter has it
// alone, and a map node per parameter would cost an allocation and a walk
// each time one is made, changed or ended. Made so, it knows its name and
// its parameter from where it lives (ValuePlace). The space is left as it
// is while no value is made in it.
class Parameter : public IPar, private ParameterValueSpace {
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
    friend class ValuePlace;

    static bool isValue__(const char* name);
    // The parameter whose "value" property that is: the value is made at
    // the start of the space, its interface first.
    static Parameter* holding__(const IProp* value)
    {
        return static_cast<Parameter*>(reinterpret_cast<ParameterValueSpace*>(const_cast<IProp*>(value)));
    }
    // The "value" property, or null while none is made.
    IProp* value__() { return valueMade__ ? std::launder(reinterpret_cast<IProp*>(valueSpace)) : nullptr; }
    // A new property: "value" made inside the parameter, any other by the
    // property factory; null (with the factory's line) for an unknown type.
    IProp* make__(const char* name, norvane_prop_t type);
    // Whether no property more fits, with an error line naming the one refused.
    bool full__(const char* name) const;
    // Calls `visit` with the name and the property of each property in name order.
    template <typename Visit>
    void forEachProperty__(Visit visit);
    void noteProperties__();
    void adopt__(const char* name, IProp* property);
    // The property of that name other than "value", or null.
    IProp* other__(const char* name) const;
    // Takes the property's states out of the counts, before it goes.
    void uncount__(IProp* property);
    // Deletes a property, or ends the one made inside the parameter.
    void drop__(IProp* property);

    // The properties other than "value", made with the first of them, which
    // few parameters have; the name then moves beside them.
    struct Others {
        SharedName name;
        property_container_t properties;
    };
    const char* text__() const { return othersMade__ ? others__->name.get() : name__.get(); }
    // The properties other than "value", or null while none was made.
    property_container_t* properties__() const { return othersMade__ ? &others__->properties : nullptr; }
    // The same, made now if not yet.
    property_container_t& madeProperties__();

    // What a form reads of a parameter comes first, within the object's first
    // cache lines: forms visit many parameters of many objects. The name, or
    // once another property is made, the others with the name among them:
    // one word for both.
    union {
        SharedName name__;
        Others* others__;
    };
    // Most parameters hold their value only: the change cycle then visits it
    // without walking the map of properties, which lies further away.
    bool valueAlone__ : 1;
    // Whether the "value" property is made in the value space; it is until
    // deleted: an update form mostly carries it alone.
    bool valueMade__ : 1;
    // Whether others__ holds the place of name__.
    bool othersMade__ : 1;
    bool databasePar__ : 1;
    // The value type and the visibility in a byte each, beside the flags.
    uint8_t valueType__;
    uint8_t visibility__;

protected:
    // Where a parameter made in a block of parameters lies in it
    // (ParameterBlock), in the byte the flags leave free; 0 for one made
    // alone.
    uint8_t blockSlot_;

private:
    // How many properties are undeployed and how many requested, kept by the
    // properties themselves; when either leaves zero or comes back to it,
    // the containers hear of it. Beside the flags, in the same word.
    ChangeCount changedProperties__;
};

inline IPar* ValuePlace::counter_(const IProp* property)
{
    return Parameter::holding__(property);
}

} // namespace parameter
} // namespace norvane

#endif
