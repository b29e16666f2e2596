#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_WAGGONVIEW_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_WAGGONVIEW_H

#include "railroad/railroadobjects/RailroadObject.h"
#include "template/viewobject/ViewObject.h"
#include "trackplan/rolling/Waggon.h"

namespace norvane {
namespace railroadcontrol {

// A waggon (OBJECT_TYPE_WAGGON): name, kind, an optional decoder address and
// the length it adds to the trains it belongs to. It drives no model.
class WaggonView : public RailroadObject, public ViewObject<trackplan::Waggon> {
public:
    WaggonView();
    // The model, if any, is not deleted.
    ~WaggonView() override;

    // newWaggon with name, subtype, decoder type, address, track and length.
    NewObjectStatement buildNewObjectStatement() override;
    using RailroadObject::view;
    int view(Json::Value& root, parameter::view_type_t viewType, IWebObject* catalogue) override;
    // 0 when a model is bound, else -1; nothing is pushed.
    int initViewObjectModel() override;
    int updateViewObjectModel() override;
    void processUpdate(Observable* observable) override;

protected:
    bool admitsBrowserNumber_(const std::string& name, double number) override;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
