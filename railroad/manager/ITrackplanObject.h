#ifndef NORVANE_RAILROAD_MANAGER_ITRACKPLANOBJECT_H
#define NORVANE_RAILROAD_MANAGER_ITRACKPLANOBJECT_H

#include "comm/IManagerObject.h"
#include "template/viewobject/IViewObject.h"
#include "railroad/targets.h"

namespace norvane {
namespace railroadcontrol {

// An object as the plan manager sees it, with the model object behind it.
class ITrackplanObject : public virtual IManagerObject, public virtual IViewObject {
public:
    ~ITrackplanObject() override {}

    virtual target_type_t target() = 0;
    // Per-cycle work in the plan manager.
    virtual bool trackplanManagerTask() = 0;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
