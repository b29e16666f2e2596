/*
 * Ties the parameters of a signal to its trackplan::Signal model and to the JSON form in the
 * browser. Browser input enters through unview, updateViewObjectModel accepts what is pending and
 * hands the changed values to the model, and the model's events return through processUpdate into
 * the parameters that view writes out. The model has to be attached before initViewObjectModel
 * runs, because type and design are taken from it while the remaining settings flow the other way.
 * The type's design, looked up in designOf, decides which setting rows the form shows.
 */
#include "railroad/railroadobjects/views/SignalView.h"

#include <stdexcept>
#include <string>

#include "railroad/railroadobjects/catalogues/SignalCatalogue.h"
#include "railroad/railroadobjects/trackplan/TrackplanItemTables.h"
#include "railroad/railroadobjects/views/BrowserValues.h"
#include "railroad/railroadobjects/views/FormRows.h"
#include "template/Settings.h"
#include "tools/CLogger.h"

namespace norvane {
namespace railroadcontrol {

using parameter::IProp;
using parameter::NORVANE_PAR_NUMBER;
using parameter::NORVANE_PAR_STATE;
using parameter::NORVANE_PAR_VISIBILITY_INVISIBLE;
using parameter::NORVANE_PAR_VISIBILITY_VISIBLE;
using parameter::VIEW_TYPE_FULL;
using tools::LOG_LEVEL_BASIC;
using trackplan::Signal;
using trackplan::signal_state_t;

namespace {

const char* const NO_MODEL = "NO VIEWOBJECTMODEL";

// Values the model takes besides id, aspect and active flag, in the order
// they are passed.
struct ModelSetter {
    // Parameter name for getValueP; the loops over the table skip a row whose parameter does not
    // exist.
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing; each
    // one converts the int to what its setter takes.
    void (*set)(Signal&, int);
};

// Both initViewObjectModel and updateViewObjectModel walk this table, so a new row takes part in
// the first transfer and in later changes alike. The first passes each value present, the second
// just those that are undeployed.
const ModelSetter MODEL_SETTERS[] = {
    {"manualState", [](Signal& s, int v) { s.setManualState(static_cast<signal_state_t>(v)); }},
    {"pulseDuration", [](Signal& s, int v) { s.setPulseDuration(v); }},
    {"invert", [](Signal& s, int v) { s.setInvert(v); }},
    {"poles", [](Signal& s, int v) { s.setPoles(v); }},
    {"current", [](Signal& s, int v) { s.setCurrent(v); }},
    {"brightness", [](Signal& s, int v) { s.setBrightness(v); }},
    {"digitalAddress", [](Signal& s, int v) { s.setDigitalAddress(v); }},
    {"digitalSlot", [](Signal& s, int v) { s.setDigitalSlot(v); }},
    {"digitalProtocol", [](Signal& s, int v) { s.setDigitalProtocol(v); }},
    {"voltage", [](Signal& s, int v) { s.setVoltage(v); }},
    {"lightType", [](Signal& s, int v) { s.setLightType(v); }},
};

// A missing parameter counts as unchanged, so after a true result the caller may dereference the
// pointer without a further check.
bool changed(IProp* value)
{
    return value != nullptr && value->undeployed();
}

// Both ends belong to the range. The test relies on the enumerators between the two being numbered
// without foreign types in the gap.
bool isSignBoard(int signalType)
{
    return signalType >= trackplan::SIGNAL_TYPE_SIGNAL_17 && signalType <= trackplan::SIGNAL_TYPE_SIGNAL_31;
}

} // namespace

// The leading :: is needed: inside this initializer the bare name would find the static member
// itself and bind the reference to itself instead of to the table of the namespace.
const std::unordered_map<int, int>& SignalView::signalTypeToDesignMap =
    ::norvane::railroadcontrol::signalTypeToDesignMap;

// The parameters are added before the defaults are set, since setPar addresses them by name.
// "active" and "subtype" get defaults but are not added here, so they have to come from the base
// classes.
SignalView::SignalView() : ViewObject<Signal>(), ConDigiExtension(OBJECT_TYPE_SIGNAL), Subtyped()
{
    addPar("name", parameter::NORVANE_PAR_TEXT, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("state", NORVANE_PAR_STATE, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("manualState", NORVANE_PAR_STATE, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("advanceState", NORVANE_PAR_STATE, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("plugID", parameter::NORVANE_PAR_ID, NORVANE_PAR_VISIBILITY_INVISIBLE);
    addPar("virtual", parameter::NORVANE_PAR_BOOL, NORVANE_PAR_VISIBILITY_INVISIBLE);
    const char* const numbers[] = {"pulseDuration",  "poles",       "invert",          "lightType",
                                   "voltage",        "current",     "brightness",      "digitalAddress",
                                   "digitalSlot",    "digitalProtocol", "notification", "elementID",
                                   "signalDesign"};
    for (const char* name : numbers) {
        addPar(name, NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    }
    setPar("name", "Neues Signal");
    setPar("pulseDuration", 500);
    setPar("lightType", trackplan::SIGNAL_LIGHT_TYPE_LED);
    setPar("voltage", 8);
    setPar("current", 2);
    setPar("brightness", 100);
    setPar("digitalAddress", 1);
    // A fixed starting value, not derived from the subtype set below; initViewObjectModel and view
    // replace it with the result of designOf.
    setPar("signalDesign", trackplan::SIGNAL_DESIGN_FORMSIGNAL);
    setPar("active", true);
    setPar("subtype", trackplan::SIGNAL_TYPE_SIGNAL_1);
}

int SignalView::designOf(int signalType)
{
    // The table is const and shared, hence find instead of operator[], which would have to insert
    // an entry for an unknown type.
    auto design = signalTypeToDesignMap.find(signalType);
    return design != signalTypeToDesignMap.end() ? design->second : 0;
}

int SignalView::createViewObjectModel()
{
    return -1;
}

bool SignalView::trackplanManagerTask()
{
    return true;
}

int SignalView::view(Json::Value& root, parameter::view_type_t viewtype, IWebObject* catalogue)
{
    const bool full = viewtype == VIEW_TYPE_FULL;
    const int signalType = intValue_("subtype");
    // This exit comes before viewHeader, so root stays untouched for a sign board, without even
    // the header.
    if (isSignBoard(signalType)) {
        return 0;
    }
    viewHeader(root);
    const decoder_type_t decoder = static_cast<decoder_type_t>(intValue_("digitalProtocol"));

    // The parameter "notification" acts as a switch: a value other than 0 makes the form offer the
    // list of types. An update view rebuilds this choice just when the switch itself is
    // undeployed.
    if (full || changed(getValueP("notification"))) {
        const bool offerTypes = intValue_("notification") != 0;
        if (offerTypes) {
            for (const auto& type : trackplan::signalTypeDescriptionMap) {
                LOGGER(type.second, LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            }
        }
        FormRows::kindChoice(root, offerTypes, trackplan::signalTypeDescriptionMap);
    }
    viewValue("subtype", "subtype", viewtype, root);
    if (full || changed(getValueP("subtype"))) {
        // Viewing is not read-only here: a full view or a changed subtype brings the stored design
        // back in line with the type.
        setPar("signalDesign", designOf(signalType));
    }

    viewSetupType(root, "name", "text", 0, 0, 1, -1);
    viewValue("name", "name", viewtype, root);
    // The subtype goes out a second time, now under the name "type", in addition to the "subtype"
    // entry above.
    viewValue("subtype", "type", viewtype, root);
    for (const char* name : {"plugID", "state", "pulseDuration", "invert", "lightType"}) {
        viewValue(name, name, viewtype, root);
    }
    // Without a decoder the lamp values are shown, otherwise the digital parameters take their
    // place.
    if (decoder == DECODER_TYPE_UNKNOWN) {
        viewValue("current", "current", viewtype, root);
        viewValue("brightness", "brightness", viewtype, root);
    } else {
        viewDigitalParameterForView_(root, viewtype);
    }
    if (full || changed(getValueP("advanceState"))) {
        // The advance aspect has no entry of its own; it is nested in the entry of "state".
        root["parameter"]["state"]["advanceState"] = intValue_("advanceState");
    }
    viewValue("virtual", "virtual", viewtype, root);

    // The list of aspects is written in a full view only, and a caller that passes no catalogue
    // gets the form without it.
    if (catalogue != nullptr && full && getPar("subtype") != nullptr) {
        // A catalogue of another class is logged and skipped; the rest of the form is still
        // written.
        SignalCatalogue* aspects = dynamic_cast<SignalCatalogue*>(catalogue);
        if (aspects == nullptr) {
            LOGGER("ERROR dynamic_cast", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            LOGGER(getID(), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        } else {
            aspects->view(root["parameter"]["state"]["values"], signalType, VIEW_TYPE_FULL);
        }
    }

    viewSettings(this, root, viewtype, signalType, static_cast<trackplan::signal_light_type_t>(intValue_("lightType")),
                 decoder, 0);
    return 0;
}

int SignalView::viewSettings(RailroadObject* obj, Json::Value& root, parameter::view_type_t viewtype, int stype,
                             trackplan::signal_light_type_t sltype, decoder_type_t digitalProtocol, int setupGroup)
{
    SignalView* signal = dynamic_cast<SignalView*>(obj);
    // An object that is no SignalView leaves the pointer null and counts as unchanged, so for it
    // just a full view writes rows.
    const bool decoderChanged = signal != nullptr && changed(signal->getValueP("digitalProtocol"));
    if (viewtype != VIEW_TYPE_FULL && !decoderChanged) {
        return 0;
    }
    // The "invert" row and the three digital rows exclude each other: each branch takes away what
    // the other kind of connection needs.
    if (digitalProtocol == DECODER_TYPE_UNKNOWN) {
        FormRows::remove(root, {"digitalAddress", "digitalSlot", "digitalProtocol"});
        FormRows::select(root, "invert", setupGroup, 10);
        root["parameter"]["invert"]["values"]["1"] = "Ja";
        root["parameter"]["invert"]["values"]["0"] = "Nein";
    } else {
        FormRows::remove(root, {"invert"});
    }

    const bool accessoryDecoder =
        digitalProtocol == DECODER_TYPE_DCC_ACCESSORY || digitalProtocol == DECODER_TYPE_MM_ACCESSORY;
    switch (designOf(stype)) {
    case trackplan::SIGNAL_DESIGN_FORMSIGNAL:
        FormRows::remove(root, {"lightType", "current", "brightness"});
        // A form signal loses the pulse row behind a DCC accessory decoder only; behind an MM
        // accessory decoder the row stays, which is why accessoryDecoder is not used here.
        if (digitalProtocol == DECODER_TYPE_DCC_ACCESSORY) {
            FormRows::remove(root, {"pulseDuration"});
        } else {
            FormRows::pulseDuration(root, setupGroup);
        }
        break;
    case trackplan::SIGNAL_DESIGN_LICHTSIGNAL:
    case trackplan::SIGNAL_DESIGN_KOMBISIGNAL:
        if (digitalProtocol == DECODER_TYPE_UNKNOWN) {
            FormRows::remove(root, {"pulseDuration"});
            FormRows::select(root, "lightType", setupGroup, 5);
            root["parameter"]["lightType"]["values"]["2"] = "Glühlampe";
            root["parameter"]["lightType"]["values"]["1"] = "LED";
            // The slider row is set up before the lamp type is looked at. LEDs then get 2 to 100
            // and bulbs 20 to 320; with another lamp type the row stays without these bounds.
            viewSetupType(root, "current", "slider", setupGroup, 1, 7, -1);
            FormRows::slider(root, "brightness", setupGroup, 6, 0, 100, 1);
            if (sltype == trackplan::SIGNAL_LIGHT_TYPE_LED) {
                FormRows::slider(root, "current", setupGroup, 7, 2, 100, 2);
            } else if (sltype == trackplan::SIGNAL_LIGHT_TYPE_BULB) {
                FormRows::slider(root, "current", setupGroup, 7, 20, 320, 20);
            }
        } else if (accessoryDecoder) {
            FormRows::remove(root, {"pulseDuration", "lightType", "current", "brightness", "voltage"});
        }
        break;
    default:
        break;
    }
    return 0;
}

int SignalView::unview(Json::Value& root)
{
    // The base class is given the checked result and not root, so what the check drops cannot
    // become a request.
    Json::Value request = BrowserValues::checked(root, *this, {}, BrowserValues::VALUE_FORM);
    return ConDigiExtension::unview(request);
}

NewObjectStatement SignalView::buildNewObjectStatement()
{
    NewObjectStatement statement(NewObjectStatement::PROCEDURE_NEW_SIGNAL);
    // The statement takes bare values without names, so their order is the order of the
    // procedure's arguments: the chain and the loop below must not be rearranged.
    statement.add(getValueP("name")->asChar())
        .add(intValue_("subtype"))
        .add(static_cast<int>(Settings::getInstance()->getTrackType()))
        .add(static_cast<int>(trackplan::SIGNAL_DESIGN_FORMSIGNAL))
        .add(intValue_("plugID"))
        .add(intValue_("current"))
        .add(intValue_("brightness"))
        .add(0);
    for (const char* name : {"digitalProtocol", "digitalSlot", "digitalAddress", "voltage", "invert",
                             "pulseDuration", "lightType", "elementID"}) {
        statement.add(intValue_(name));
    }
    LOGGER(statement.text(), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    return statement;
}

int SignalView::initViewObjectModel()
{
    if (!hasViewObjectModel()) {
        LOGGER("no viewobjectmodel!", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        throw std::runtime_error(NO_MODEL);
    }
    Signal* model = viewObjectModel();
    setPar("subtype", model->getType());
    setPar("signalDesign", designOf(model->getType()));
    // Pending requests are accepted first, so that the values read below are the newest ones.
    if (requested()) {
        acceptChange();
    }
    model->setID(getID());
    model->setState(static_cast<signal_state_t>(intValue_("state")));
    model->setActive(getValueP("active")->asBool());
    // Unlike updateViewObjectModel, this passes values whether or not they changed, because the
    // model has none of them yet from this view.
    for (const ModelSetter& setter : MODEL_SETTERS) {
        IProp* value = getValueP(setter.name);
        if (value != nullptr) {
            setter.set(*model, value->asInt());
        }
    }
    // Observation starts after the setters, so the view does not have to process events caused by
    // its own first transfer. The result of the update is ignored: -1 for nothing pending is no
    // failure here.
    observeViewObjectModel_();
    updateViewObjectModel();
    return 0;
}

int SignalView::updateViewObjectModel()
{
    if (!requested()) {
        return -1;
    }
    // Accepting comes before the loop, whose test for undeployed values must see the new ones. It
    // also comes before the model check, so requests count as accepted even when there is no model
    // to receive them.
    acceptChange();
    if (!hasViewObjectModel()) {
        LOGGER("Signal View has no ViewObjectModel", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return -1;
    }
    Signal* model = viewObjectModel();
    // The aspect is passed on each accepted request, changed or not, while the other values are
    // filtered.
    model->setState(static_cast<signal_state_t>(intValue_("state")));
    if (changed(getValueP("active"))) {
        model->setActive(getValueP("active")->asBool());
    }
    for (const ModelSetter& setter : MODEL_SETTERS) {
        IProp* value = getValueP(setter.name);
        if (!changed(value)) {
            continue;
        }
        if (std::string(setter.name) == "pulseDuration") {
            LOGGER("pulseduration set", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        }
        setter.set(*model, value->asInt());
    }
    return 0;
}

// Observables of another class and signals without an event are ignored. Otherwise the latest
// event selects which parameters are copied from the model, and the model itself is not altered.
void SignalView::processUpdate(Observable* observable)
{
    Signal* signal = dynamic_cast<Signal*>(observable);
    if (signal == nullptr) {
        return;
    }
    trackplan::ActingEvent* event = signal->getLastEvent(0);
    if (event == nullptr) {
        return;
    }
    switch (event->get()) {
    case trackplan::ACTING_EVENT_STATE_CHANGED:
        setPar("state", signal->getState());
        setPar("manualState", static_cast<int>(signal->getManualState()));
        break;
    case trackplan::ACTING_EVENT_ADVANCE_STATE_CHANGED:
        setPar("advanceState", static_cast<int>(signal->getAdvanceState()));
        break;
    case trackplan::ACTING_EVENT_ACTIVE_STATUS_CHANGED:
        setPar("active", signal->getActive());
        break;
    case trackplan::ACTING_EVENT_TYPE_CHANGED:
        // The design is not touched here; view derives it again while the new subtype is
        // undeployed.
        setPar("subtype", signal->getType());
        break;
    default:
        break;
    }
}

// Supplies the signal catalogue and the table of signal types, against which the shared item check
// judges the number.
bool SignalView::admitsBrowserNumber_(const std::string& name, double number)
{
    return admitsItemNumber_(*SignalCatalogue::getInstance(), trackplan::signalTypeDescriptionMap, name, number);
}

} // namespace railroadcontrol
} // namespace norvane
