#ifndef NORVANE_RAILROAD_MANAGER_ITRAINOBJECT_H
#define NORVANE_RAILROAD_MANAGER_ITRAINOBJECT_H

#include "comm/IManagerObject.h"

namespace norvane {
namespace railroadcontrol {

// An object as the train manager sees it.
class ITrainObject : public virtual IManagerObject {
public:
    ~ITrainObject() override {}

    // Per-cycle work in the train manager.
    virtual bool trainManagerTask() = 0;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
