#ifndef NORVANE_RAILROAD_MANAGER_IWEBOBJECT_H
#define NORVANE_RAILROAD_MANAGER_IWEBOBJECT_H

#include "parameter/IPar.h"
#include "parameter/ViewType.h"
#include "comm/IManagerObject.h"

namespace norvane {
namespace railroadcontrol {

// An object as the web manager sees it: its web form and browser edits.
class IWebObject : public virtual IManagerObject {
public:
    ~IWebObject() override {}

    // The web form; `catalogue` is the catalogue of the object's type, or null.
    virtual int view(Json::Value& root, parameter::view_type_t type, IWebObject* catalogue) = 0;
    // The web form with the one parameter `par`.
    virtual int view(Json::Value& root, parameter::IPar* par, parameter::view_type_t type) = 0;
    // Turns the "parameter" members of a browser message into change requests.
    virtual int unview(Json::Value& root) = 0;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
