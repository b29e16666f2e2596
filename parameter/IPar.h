#ifndef NORVANE_PARAMETER_IPAR_H
#define NORVANE_PARAMETER_IPAR_H

#include <string>

#include "parameter/IFormItem.h"
#include "parameter/IJsonizable.h"
#include "parameter/ParameterHolders.h"
#include "parameter/IProp.h"
#include "parameter/ViewType.h"

namespace norvane {
namespace parameter {

// The parameter kind; it fixes the type of the "value" property at creation.
enum norvane_par_t {
    NORVANE_PAR_VELOCITY = 1,
    NORVANE_PAR_TYPE = 2,
    NORVANE_PAR_TEXT = 3,
    NORVANE_PAR_DIRECTION = 4,
    NORVANE_PAR_FLAG = 5,
    NORVANE_PAR_ID = 6,
    NORVANE_PAR_SUBTYPE = 7,
    NORVANE_PAR_STATE = 8,
    NORVANE_PAR_COORDINATE_ABS = 9,
    NORVANE_PAR_NUMBER = 10,
    NORVANE_PAR_DECIMAL = 11,
    NORVANE_PAR_COLOR_RGB = 12,
    NORVANE_PAR_BOOL = 13,
    NORVANE_PAR_NEXT_TURNOUT = 14,
    NORVANE_PAR_NEXT_SIGNAL = 15,
    NORVANE_PAR_STATES = 16,
    NORVANE_PAR_COORDINATES_REL = 17,
    NORVANE_PAR_PWM = 18
};

enum norvane_par_visibility_t {
    NORVANE_PAR_VISIBILITY_INVISIBLE = 0,
    NORVANE_PAR_VISIBILITY_VISIBLE = 1
};

class CParameterContainer;

// One named setting of an object: a set of named properties, the main one
// named "value".
class IPar : public IFormItem {
public:
    ~IPar() override {}

    const char* name() override = 0;
    virtual int addP(const char* name, norvane_prop_t type) = 0;
    virtual int delP(const char* name) = 0;
    virtual IProp* getP(const char* name) = 0;
    // getP("value"), the property nearly every reader asks for, without
    // comparing its name.
    virtual IProp* getValueP() = 0;
    virtual int setP(const char* name, IProp* source) = 0;
    virtual std::string listP() = 0;
    virtual void view(Json::Value& root, view_type_t type) = 0;
    virtual void unview(Json::Value& root) = 0;
    virtual bool visible() = 0;
    virtual bool isDatabasePar() = 0;
    virtual void setDatabasePar(bool databasePar) = 0;

    // What a property of the parameter tells it: that one of its states
    // came (+1) or went (-1), or that its value changed.
    virtual void propertyUndeployed(int delta) = 0;
    virtual void propertyRequested(int delta) = 0;
    virtual void propertyChanged() = 0;

protected:
    IPar() : holders__() {}
    // A copy is a new parameter that no container holds yet.
    IPar(const IPar& other) : IFormItem(other), holders__() {}
    IPar& operator=(const IPar&) { return *this; }

    // Tells every container that holds the parameter that it became
    // undeployed or deployed: each keeps its undeployed parameters for its
    // update form.
    void tellHolders_(bool undeployed);
    // Tells every container that holds the parameter that a change was
    // requested of it or that none is any more: each counts its parameters
    // with a requested change.
    void tellHoldersRequested_(bool requested);
    // Tells every container that holds the parameter that a value or a
    // property of it changed.
    void tellHoldersRevised_();

private:
    friend class CParameterContainer;
    friend class ParameterFactory;

    // The parameter containers that hold this parameter. Copies of a
    // container share its parameters, so no single container owns them: the
    // last container that lets go deletes the parameter.
    ParameterHolders holders__;
};

} // namespace parameter
} // namespace norvane

#endif
