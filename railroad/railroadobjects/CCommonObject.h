#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_CCOMMONOBJECT_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_CCOMMONOBJECT_H

#include "hardware/base/IBaseObject.h"
#include "parameter/CContainer.h"
#include "parameter/ParameterHandle.h"
#include "parameter/Parameterisable.h"
#include "railroad/manager/IDatabaseObject.h"
#include "railroad/manager/ITrackplanObject.h"
#include "railroad/manager/ITrainObject.h"
#include "railroad/manager/IWebObject.h"

namespace norvane {
namespace railroadcontrol {

// The object behind every facet: one class that every manager can keep. All
// its state lives in its parameters; "active", "type" and "id" exist from
// construction on.
class CCommonObject : public IDatabaseObject,
                      public IWebObject,
                      public ITrackplanObject,
                      public IBaseObject,
                      public ITrainObject,
                      public parameter::CContainer,
                      public virtual parameter::Parameterisable {
public:
    explicit CCommonObject(parameter::container_type_t containerType);
    ~CCommonObject() override;

    CCommonObject(const CCommonObject&) = delete;
    CCommonObject& operator=(const CCommonObject&) = delete;

    NewObjectStatement buildNewObjectStatement() override;
    parameter::IPar* type() override;
    parameter::IPar* id() override;
    // The inter-manager form {"id", "type", "parameter"}.
    int ruvoize(Json::Value& root, ruvoize_type_t type) override;
    int deruvoize(Json::Value& root) override;
    bool trainManagerTask() override;
    // The value of a parameter "target"; the plan for an object without one.
    target_type_t target() override;

    // "id", "target", "type" and "active" of the web form.
    void viewHeader(Json::Value& root);
    // The id as a number; 0 without an "id" parameter.
    int getID();
    // Sets the named parameter's value at once.
    void setParValue(const char* name, const char* value);
    void setParValue(const char* name, int value);

protected:
    // The value of an integer parameter; 0 when the object lacks it.
    int intValue_(const char* name);
    int intValue_(parameter::ParameterHandle& handle);

private:
    parameter::IProp* valueToSet__(const char* name);

    // Every form of the object carries them.
    parameter::ParameterHandle id__;
    parameter::ParameterHandle type__;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
