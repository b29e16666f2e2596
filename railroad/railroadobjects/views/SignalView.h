#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_SIGNALVIEW_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_SIGNALVIEW_H

#include <unordered_map>

#include "parameter/Subtyped.h"
#include "railroad/railroadobjects/ConDigiExtension.h"
#include "template/viewobject/ViewObject.h"
#include "trackplan/actions/Signal.h"
#include "trackplan/rolling/DecoderType.h"

namespace norvane {
namespace railroadcontrol {

// A signal (OBJECT_TYPE_SIGNAL): a form signal driven by a pulse or a light
// signal with LEDs or bulbs, at a signal plug or behind an accessory decoder.
// Its model is the signal of the micro element that names it as its item;
// the plan manager attaches it, the view never creates or deletes one. The
// view passes aspect and hardware values to the model and follows the
// model's aspect, advance aspect, active flag and type.
class SignalView : public ViewObject<trackplan::Signal>, public ConDigiExtension, public parameter::Subtyped {
public:
    // Design of every signal type (1 form signal, 2 light signal, 4 sign board).
    static const std::unordered_map<int, int>& signalTypeToDesignMap;

    SignalView();

    // The model comes from its micro element: nothing is created here.
    int createViewObjectModel() override;
    // Type and design from the model, the view's values into it, then
    // observes it. Throws without a model.
    int initViewObjectModel() override;
    // Accepts the pending requests and passes the aspect and the changed
    // values to the model: 0; -1 with nothing pending or without a model.
    int updateViewObjectModel() override;
    // Requests wait for updateViewObjectModel: nothing to do per cycle.
    bool trackplanManagerTask() override;
    void processUpdate(Observable* observable) override;

    using ConDigiExtension::view;
    // Sign boards (types 17..31) write nothing.
    int view(Json::Value& root, parameter::view_type_t viewtype, IWebObject* catalogue) override;
    // Values of a wrong JSON type are dropped before the decoder checks.
    int unview(Json::Value& root) override;
    // newSignal with the current values and the settings' track type.
    NewObjectStatement buildNewObjectStatement() override;

    // The setting rows of a signal of type `stype` with lamps `sltype`. `obj`
    // is consulted only when it is a SignalView: an undeployed change of its
    // decoder type makes even an update view write the rows.
    static int viewSettings(RailroadObject* obj, Json::Value& root, parameter::view_type_t viewtype, int stype,
                            trackplan::signal_light_type_t sltype, decoder_type_t digitalProtocol, int setupGroup);
    // 0 for a type the table lacks.
    static int designOf(int signalType);

protected:
    bool admitsBrowserNumber_(const std::string& name, double number) override;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
