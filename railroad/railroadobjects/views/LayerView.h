#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_LAYERVIEW_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_LAYERVIEW_H

#include "railroad/railroadobjects/RailroadObject.h"

namespace norvane {
namespace railroadcontrol {

// One storey of the trackplan (OBJECT_TYPE_LAYER): a name and a height
// position. The browser renames a layer but cannot move it; it has no model.
class LayerView : public RailroadObject {
public:
    LayerView();
    ~LayerView() override;

    // newLayer with the name and the height position.
    NewObjectStatement buildNewObjectStatement() override;
    using RailroadObject::view;
    int view(Json::Value& root, parameter::view_type_t type, IWebObject* catalogue) override;
    // Takes "name" only.
    int unview(Json::Value& root) override;
    int createViewObjectModel() override;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
