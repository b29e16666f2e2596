#ifndef NORVANE_PARAMETER_PARAMETER_H
#define NORVANE_PARAMETER_PARAMETER_H

#include <functional>
#include <map>
#include <string>

#include "parameter/IPar.h"
#include "parameter/TVal.h"

namespace norvane {
namespace parameter {

// Properties by name, in byte-wise name order; looked up by text without a
// temporary string.
typedef std::map<std::string, IProp*, std::less<>> property_container_t;

// The parameter: owns its properties, made through the property factory.
class Parameter : public IPar {
public:
    Parameter(const char* name, norvane_prop_t valueType, norvane_par_visibility_t visibility);
    ~Parameter() override;
    Parameter(const Parameter&) = delete;
    Parameter& operator=(const Parameter&) = delete;

    const char* name() override;
    int addP(const char* name, norvane_prop_t type) override;
    int delP(const char* name) override;
    // Gets or creates (with the parameter's value type) the property.
    IProp* getP(const char* name) override;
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

private:
    void adopt__(const char* name, IProp* property);

    norvane_prop_t valueType__;
    // How many properties are undeployed, kept by the properties themselves:
    // update forms ask every parameter of an object, most of them unchanged.
    int undeployedProperties__;
    property_container_t properties__;
    TVal<const char*> name__;
    TVal<norvane_par_visibility_t> visibility__;
    bool databasePar__;
};

} // namespace parameter
} // namespace norvane

#endif
