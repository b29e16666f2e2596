#ifndef NORVANE_COMM_IMANAGEROBJECT_H
#define NORVANE_COMM_IMANAGEROBJECT_H

#include <json/json.h>

#include "comm/IRuvoizable.h"
#include "comm/Notifying.h"
#include "parameter/IContainer.h"
#include "parameter/IIdentifiable.h"
#include "parameter/INamed.h"
#include "parameter/IParameterisable.h"
#include "parameter/ITyped.h"

namespace norvane {
namespace railroadcontrol {

// What every manager needs of any object it keeps. The virtual bases are
// shared by all facets of one object, so it has one parameter set, one id,
// one type and one action queue however many facets it shows.
class IManagerObject : public Notifying,
                       public virtual IRuvoizable,
                       public virtual parameter::IContainer,
                       public virtual parameter::ITyped,
                       public virtual parameter::IIdentifiable,
                       public virtual parameter::IParameterisable,
                       public virtual parameter::INamed {
public:
    ~IManagerObject() override {}

    int ruvoize(Json::Value& root, ruvoize_type_t type) override = 0;
    int deruvoize(Json::Value& root) override = 0;
    // Per-turn hook; no manager calls it.
    virtual bool managerTask() = 0;
    // Lets the object react to a change a message, a row or a browser brought in.
    virtual bool managerInterpreter() = 0;
    const char* name() override = 0;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
