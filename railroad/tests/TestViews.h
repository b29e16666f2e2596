#ifndef NORVANE_RAILROAD_TESTS_TESTVIEWS_H
#define NORVANE_RAILROAD_TESTS_TESTVIEWS_H

#include "railroad/railroadobjects/ConDigiExtension.h"
#include "template/viewobject/ViewObject.h"

namespace norvane {
namespace railroadcontrol {
namespace testviews {

// A view with no model and, unless a test adds some, no parameters of its own.
class PlainView : public RailroadObject {
public:
    explicit PlainView(object_types_t type) : RailroadObject(type) {}
    int createViewObjectModel() override { return -1; }
};

// The model behind a lamp view.
struct Lamp {
    int brightness = 0;
};

// A decoder-connected view with a model, as the item views are built.
class LampView : public ConDigiExtension, public ViewObject<Lamp> {
public:
    explicit LampView(object_types_t type = OBJECT_TYPE_ACCESSORY) : ConDigiExtension(type), initCalls(0)
    {
        using parameter::NORVANE_PAR_VISIBILITY_VISIBLE;
        addPar("name", parameter::NORVANE_PAR_TEXT, NORVANE_PAR_VISIBILITY_VISIBLE);
        addPar("digitalProtocol", parameter::NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
        addPar("digitalAddress", parameter::NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
        addPar("digitalSlot", parameter::NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    }

    int initViewObjectModel() override
    {
        ++initCalls;
        viewObjectModel()->brightness = getValueP("digitalAddress")->asInt();
        return 0;
    }

    void processUpdate(Observable*) override {}

    // The protected forms, for the tests.
    using ConDigiExtension::unviewConnectionMenuTpElTpMEl_;
    using ConDigiExtension::viewConnectionMenuTpElTpMEl_;
    using ConDigiExtension::viewDigitalParameterForView_;

    int initCalls;
};

} // namespace testviews
} // namespace railroadcontrol
} // namespace norvane

#endif
