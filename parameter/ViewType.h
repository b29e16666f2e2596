#ifndef NORVANE_PARAMETER_VIEWTYPE_H
#define NORVANE_PARAMETER_VIEWTYPE_H

namespace norvane {
namespace parameter {

// How much a web-form view writes; an update and a reply both carry only
// the values not yet deployed.
enum view_type_t {
    VIEW_TYPE_FULL = 0,
    VIEW_TYPE_UPDATE = 1,
    VIEW_TYPE_REPLY = 2
};

} // namespace parameter
} // namespace norvane

#endif
