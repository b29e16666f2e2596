#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_PLACEDELEMENTVIEW_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_PLACEDELEMENTVIEW_H

#include <functional>

#include "railroad/railroadobjects/ConDigiExtension.h"

namespace norvane {
namespace railroadcontrol {

// The railroad object of what is placed on the plan's grid, track and micro
// elements. Their browser requests carry plain values, the web type name
// and the fields of the connection menu.
class PlacedElementView : public ConDigiExtension {
public:
    ~PlacedElementView() override;

protected:
    explicit PlacedElementView(object_types_t type);

    // Requests the members of root["parameter"] in member order: "type" is
    // handed to `unviewType` with the checked request, the menu's fields
    // (and "itemID") go to the menu, every other member is requested as a
    // plain value when it reads in its parameter's type.
    void unviewPlaced_(Json::Value& root,
                       const std::function<void(const Json::Value& request, const Json::Value& member)>& unviewType);
};

} // namespace railroadcontrol
} // namespace norvane

#endif
