#ifndef NORVANE_HARDWARE_BASE_IBASEOBJECT_H
#define NORVANE_HARDWARE_BASE_IBASEOBJECT_H

#include "comm/IManagerObject.h"

namespace norvane {
namespace railroadcontrol {

// An object as the base manager sees it: what its brick must be told.
class IBaseObject : public virtual IManagerObject {
public:
    ~IBaseObject() override {}

    // Writes the device command for the object's brick into `buf` (100
    // zero-filled bytes) and gives its length; 0 when there is nothing to send.
    virtual int buildBrickCommand(char* buf) = 0;
    virtual void activate() = 0;
    virtual void inactivate() = 0;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
