#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_TURNOUTVIEW_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_TURNOUTVIEW_H

#include <map>
#include <string>

#include "parameter/Subtyped.h"
#include "railroad/railroadobjects/ConDigiExtension.h"
#include "template/viewobject/ViewObject.h"
#include "trackplan/actions/Turnout.h"
#include "trackplan/rolling/DecoderType.h"

namespace norvane {
namespace railroadcontrol {

// A turnout (OBJECT_TYPE_TURNOUT), driven by a turnout plug (a pulse,
// optionally as alternating current) or by an accessory decoder (DCC or MM).
// In the plan manager it drives its model turnout: requested states and
// hardware settings go to the model, the model's events come back as
// "state", "locked" and "active". The model is never deleted by the view.
class TurnoutView : public ViewObject<trackplan::Turnout>, public ConDigiExtension, public parameter::Subtyped {
public:
    // The turnout kinds (track element types of turnouts) and their labels.
    static const std::map<int, std::string> turnoutTypeDescriptionMap;

    TurnoutView();
    ~TurnoutView() override;

    void processUpdate(Observable* observable) override;
    using ConDigiExtension::view;
    int view(Json::Value& root, parameter::view_type_t viewtype, IWebObject* catalogue) override;
    // Values of a wrong JSON type are dropped before the decoder checks.
    int unview(Json::Value& root) override;
    // newTurnout with the current values and the settings' track type.
    NewObjectStatement buildNewObjectStatement() override;
    // A requested state goes to the model (0); the requested hardware values
    // always. -1 without a model or without a requested state.
    int updateViewObjectModel() override;
    // Id, state and every hardware value into the model, then observes it.
    int initViewObjectModel() override;

    // The setting rows of a turnout driven by `digitalProtocol`. `obj` is
    // consulted only when it is a TurnoutView: an undeployed change of its
    // decoder type makes even an update view write the rows.
    static int viewSettings(RailroadObject* obj, Json::Value& root, parameter::view_type_t viewtype,
                            decoder_type_t digitalProtocol, int setupGroup, bool ac, int pulseDuration);
    // 1000 / value: a duration in milliseconds to a frequency in hertz and
    // back; 0 for a value of 0 or below.
    static int calculateFreqOrDuration(int value);

    void lock();
    void unlock();
    // The hardware values into the model: the requested ones, or all with
    // `always`. Throws without a model.
    void setViewObjectModelParameters(bool always);

protected:
    bool admitsBrowserNumber_(const std::string& name, double number) override;

private:
    parameter::IPar* state__();
    parameter::IPar* locked__();
};

} // namespace railroadcontrol
} // namespace norvane

#endif
