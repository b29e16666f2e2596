#ifndef NORVANE_PARAMETER_PARAMETERISABLE_H
#define NORVANE_PARAMETER_PARAMETERISABLE_H

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "parameter/CParameterContainer.h"
#include "parameter/IParameterisable.h"
#include "parameter/ParameterDefinition.h"

namespace norvane {
namespace parameter {

// Names for the values of an integer parameter in a web form, by value.
typedef std::map<int, std::string> translation_table_t;

// Base of every configurable object: owns the object's parameter container
// and writes and reads the object's web-form fields.
class Parameterisable : public virtual IParameterisable {
public:
    Parameterisable();
    ~Parameterisable() override;

    bool requested() override;
    bool undeployed() override;
    void acceptChange() override;
    void refuseChange() override;
    void deployChange() override;

    // A new parameter of the kind, or null for a kind the factory lacks. A
    // second parameter of a name is added beside the first and found instead.
    IPar* addPar(const char* name, norvane_par_t type, norvane_par_visibility_t visibility) override;
    IPar* getPar(const char* name) override;
    IPar* getPar(size_t index) override;
    size_t countPar() const override;
    unsigned long revision() const override { return parameter_.revision(); }
    void watchChanges(ChangeWatch* watch) override { parameter_.watch(watch); }
    // Changes whenever a parameter is added or removed: what was found by
    // name is found again, at the same place, for as long as it stays.
    // Objects whose parameters have the same names in the same order share it.
    unsigned long layout() { return parameter_.layout(); }
    virtual IPar* addPar(const std::string& name, norvane_par_t type, norvane_par_visibility_t visibility);
    // Adds a parameter for each of the `count` definitions in turn, as addPar does
    // (none for a kind the factory lacks), made together in one piece of
    // memory: for an object that makes many parameters at once.
    void addPars(const ParameterDefinition* definitions, size_t count);
    virtual IPar* getPar(const std::string& name);
    // A position written as a plain number; getPar(0) would otherwise be ambiguous.
    IPar* getPar(int index);

    // The "value" property of the named parameter, or null.
    IProp* getValueP(const char* name);

    // Sets the named parameter's value at once (request and accept); -1 when
    // the object lacks the parameter.
    int setPar(const char* par, int val);
    int setPar(const char* par, bool val);
    int setPar(const char* par, double val);
    int setPar(const char* par, long val);
    int setPar(const char* par, const std::string& val);
    int setPar(const char* par, const char* val);

    // Marks the current values of the named parameters as requested again,
    // so that they are passed on once more.
    void setParametersPropValueForceRequested(const std::vector<std::string>& namesOfParametersToChange);

    // Copies the "value" of one parameter between objects; -1 when either lacks it.
    static int copyPar(IParameterisable* source, IParameterisable* target, const char* name, bool requestOnly,
                       bool requestedValues);
    // Copies the output settings that a plug's item and its railroad object share.
    static void copyRelevantParameters(IParameterisable* source, IParameterisable* target, bool requestOnly,
                                       bool requestedValues);

    // Web-form fields below root["parameter"]. A view writes a value when the
    // view type is full or the value is undeployed; a field whose setup marks
    // a password gets an empty text instead of its value.
    int viewSub(const char* name, const char* alias, const char* sub, view_type_t viewType, Json::Value& root,
                const translation_table_t* translationTable = nullptr, int group = 0, const char* setup = nullptr);
    int viewValue(const char* name, const char* alias, view_type_t viewType, Json::Value& root,
                  const translation_table_t* translationTable = nullptr, int group = 0, const char* setup = nullptr);
    int viewDirect(const char* name, const char* alias, view_type_t viewType, Json::Value& root,
                   const translation_table_t* translationTable = nullptr, int group = 0);
    int viewNext(const char* name, const char* alias, view_type_t viewType, Json::Value& root);
    int viewSwitch(const char* name, const char* alias, view_type_t viewType, Json::Value& root, Json::Value& type);
    static int viewSetupType(Json::Value& root, const std::string& alias, const std::string& type, int group,
                             int live, int index, int password);
    static int viewRemoveFormParameter(Json::Value& root, const std::string& alias);

    // Browser edits become pending requests on the parameters' "value"; the
    // field is looked up under alias, or under name when alias is null.
    void unviewValue(const char* name, const char* alias, Json::Value& root,
                     const translation_table_t* translationTable = nullptr);
    void unviewDirect(const char* name, const char* alias, Json::Value& root,
                      const translation_table_t* translationTable = nullptr);
    void unviewStates(const char* name, const char* alias, Json::Value& root);

protected:
    // Whether a browser's value may become a request on `par`; every
    // browser edit asks before it requests. An object refuses here what no
    // browser may change and what its stored form cannot hold.
    virtual bool acceptsBrowserValue_(IPar* par, const Json::Value& value);

    CParameterContainer parameter_;

private:
    friend class ParameterHandle;

    template <typename V>
    int setValue__(const char* par, V val);
    static Json::Value* formFields__(Json::Value& root);
};

} // namespace parameter
} // namespace norvane

#endif
