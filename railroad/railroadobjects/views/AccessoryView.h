#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_ACCESSORYVIEW_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_ACCESSORYVIEW_H

#include "parameter/Subtyped.h"
#include "railroad/railroadobjects/ConDigiExtension.h"
#include "template/viewobject/ViewObject.h"
#include "trackplan/actions/Accessory.h"
#include "trackplan/rolling/DecoderType.h"

namespace norvane {
namespace railroadcontrol {

// An accessory (OBJECT_TYPE_ACCESSORY): an LED, a bulb, a motor or an
// uncoupling track, driven from an analog output of a plug (current,
// voltage, PWM, light modes with fading and blinking) or through an
// accessory decoder. Its model is the accessory of its micro element; the
// plan manager binds it, the view never creates or deletes one. The three
// shares of a blink period never add up to more than 100 percent.
class AccessoryView : public ConDigiExtension, public parameter::Subtyped, public ViewObject<trackplan::Accessory> {
public:
    AccessoryView();

    // The model comes from its micro element: nothing is created here.
    int createViewObjectModel() override;
    // Kind from the model, the view's values into it, the model's active
    // flag back, then observes it. 0 also without a model.
    int initViewObjectModel() override;
    // The requested values into the model. 0 also without a model.
    int updateViewObjectModel() override;
    void processUpdate(Observable* observable) override;

    using ConDigiExtension::view;
    int view(Json::Value& root, parameter::view_type_t viewtype, IWebObject* catalogue) override;
    // Values of a wrong JSON type are dropped before the decoder checks.
    int unview(Json::Value& root) override;
    // newAccessory with the current values and the settings' track type.
    NewObjectStatement buildNewObjectStatement() override;

    // The setting rows of an accessory of kind `subtype`. `obj` is consulted
    // only when it is an AccessoryView (an undeployed change of its decoder
    // type makes even an update view write the rows) and for its light mode.
    static int viewSettings(RailroadObject* obj, int subtype, decoder_type_t digitalProtocol, Json::Value& root,
                            parameter::view_type_t viewtype, int setupGroup);
    // The light-mode rows for the "mode" of `obj` (once without one).
    static void viewModeSettings(RailroadObject* obj, Json::Value& root);
    // `value` is the new share of one of the three period shares, `par1` and
    // `par2` the value properties of the other two: what exceeds 100 percent
    // is taken from par1 first, then from par2. No share goes below 0.
    static void limitPeriodValues(int value, parameter::IProp* par1, parameter::IProp* par2);

protected:
    // A new period share keeps the other two within the period.
    void unviewSpecificParameterForView_(const Json::Value& root, const char* parameterName,
                                         const Json::Value& jValueOfParameterName) override;
    bool admitsBrowserNumber_(const std::string& name, double number) override;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
