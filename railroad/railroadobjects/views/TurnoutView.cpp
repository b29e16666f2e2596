/*
 * Keeps a turnout's data as named parameters and moves it between three sides: the web form, the
 * statement that creates a new turnout, and an attached Turnout model. Requested values are pushed
 * into the model by initViewObjectModel and later by updateViewObjectModel. The model's events
 * come back through processUpdate, which writes lock, active flag or state into the parameters.
 * The form is built from those parameters, either in full or limited largely to what changed, and
 * some rows depend on others: decoder, ac and pulse duration decide which settings appear. A model
 * must be attached before values can be passed to it.
 */
#include "railroad/railroadobjects/views/TurnoutView.h"

#include <stdexcept>

#include "railroad/railroadobjects/catalogues/TurnoutCatalogue.h"
#include "railroad/railroadobjects/views/BrowserValues.h"
#include "railroad/railroadobjects/views/FormRows.h"
#include "template/Settings.h"
#include "tools/CLogger.h"

namespace norvane {
namespace railroadcontrol {

using parameter::IPar;
using parameter::IProp;
using parameter::NORVANE_PAR_NUMBER;
using parameter::NORVANE_PAR_VISIBILITY_VISIBLE;
using parameter::VIEW_TYPE_FULL;
using tools::LOG_LEVEL_BASIC;
using trackplan::Turnout;

namespace {

const char* const NO_MODEL = "NO VIEW OBJECT MODEL";

// Hardware values the model takes, in the order they are passed.
struct ModelSetter {
    const char* name;
    void (*set)(Turnout&, int);
};

// One table serves both the initial and the later transfers, so a hardware value added here
// reaches the model in both. Each name is also the parameter key used for the lookup. The lambdas
// must stay without captures, or they no longer convert to the plain function pointer in
// ModelSetter.
const ModelSetter MODEL_SETTERS[] = {
    {"pulseDuration", [](Turnout& t, int v) { t.setPulseDuration(v); }},
    {"invert", [](Turnout& t, int v) { t.setInvert(v); }},
    {"poles", [](Turnout& t, int v) { t.setPoles(v); }},
    {"digitalAddress", [](Turnout& t, int v) { t.setDigitalAddress(v); }},
    {"digitalSlot", [](Turnout& t, int v) { t.setDigitalSlot(v); }},
    {"digitalProtocol", [](Turnout& t, int v) { t.setDigitalProtocol(v); }},
    {"subtype", [](Turnout& t, int v) { t.setType(v); }},
    {"ac", [](Turnout& t, int v) { t.setAC(v); }},
    {"pulsePercentage", [](Turnout& t, int v) { t.setPulsePercentage(v); }},
    {"pulseFrequency", [](Turnout& t, int v) { t.setPulseFrequency(v); }},
};

// A parameter that does not exist counts as unchanged, so callers can pass the result of getValueP
// without a null check.
bool changed(IProp* value)
{
    return value != nullptr && value->undeployed();
}

void yesNo(Json::Value& root, const char* row)
{
    root["parameter"][row]["values"]["1"] = "Ja";
    root["parameter"][row]["values"]["0"] = "Nein";
}

// The lowest frequency whose period still fits into one pulse.
int lowestFrequency(int pulseDuration)
{
    // Guards the division below against zero and negative durations. The result equals the upper
    // value 500 that viewSettings passes for the frequency slider.
    if (pulseDuration < 1) {
        return 500;
    }
    // Keeps the result at 1 or more: a duration of 2000 would otherwise give 1000 / 2000 = 0 in
    // integer division. Below this limit, 250 gives 4 and 500 gives 2.
    if (pulseDuration >= 1000) {
        return 1;
    }
    return 1000 / pulseDuration;
}

} // namespace

// The keys are the numbers held in "subtype". The same map feeds the kind choice in the form and
// the check of numbers from the browser, so a type added here reaches both.
const std::map<int, std::string> TurnoutView::turnoutTypeDescriptionMap = {
    {1, "2-Weg Links"},       {2, "2-Weg Rechts"},        {3, "3-Weg"},
    {4, "Kreuzweiche"},       {11, "Hosenträger"},        {12, "Y-Weiche"},
    {13, "Bogenweiche rechts"}, {14, "Bogenweiche links"}, {20, "Gleiswechsel links"},
    {21, "Gleiswechsel rechts"},
};

TurnoutView::TurnoutView() : ViewObject<Turnout>(), ConDigiExtension(OBJECT_TYPE_TURNOUT), Subtyped()
{
    addPar("name", parameter::NORVANE_PAR_TEXT, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("state", parameter::NORVANE_PAR_STATE, NORVANE_PAR_VISIBILITY_VISIBLE);
    const char* const numbers[] = {"locked",          "plugID",       "pulseDuration", "poles",
                                   "invert",          "digitalAddress", "digitalSlot", "digitalProtocol",
                                   "notification",    "elementID",    "ac",            "pulsePercentage",
                                   "pulseFrequency"};
    for (const char* name : numbers) {
        addPar(name, NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    }
    // Defaults for a turnout that has not been configured yet. They fit together: a pulse of 500
    // puts the lowest frequency at 1000 / 500 = 2, well below the preset 100.
    setPar("name", "Neue Weiche");
    setPar("state", 3);
    setPar("pulseDuration", 500);
    setPar("poles", 5);
    setPar("digitalAddress", 1);
    setPar("pulsePercentage", 50);
    setPar("pulseFrequency", 100);
    setPar("subtype", 1);
}

TurnoutView::~TurnoutView() = default;

int TurnoutView::view(Json::Value& root, parameter::view_type_t viewtype, IWebObject* catalogue)
{
    const bool full = viewtype == VIEW_TYPE_FULL;
    viewHeader(root);
    const decoder_type_t decoder = static_cast<decoder_type_t>(intValue_("digitalProtocol"));

    if (full || changed(getValueP("notification"))) {
        FormRows::kindChoice(root, intValue_("notification") != 0, turnoutTypeDescriptionMap);
    }
    viewValue("subtype", "subtype", viewtype, root);

    viewSetupType(root, "name", "text", 0, 0, 1, -1);
    viewValue("name", "name", viewtype, root);

    viewValue("subtype", "type", viewtype, root);
    viewValue("state", "state", viewtype, root);
    viewDirect("locked", "locked", viewtype, root);
    viewValue("plugID", "plugID", viewtype, root);
    viewValue("ac", "ac", viewtype, root);
    viewValue("pulsePercentage", "pulsePercentage", viewtype, root);
    viewValue("pulseFrequency", "pulseFrequency", viewtype, root);

    // The selectable states depend on the subtype, so they are sent again when it changes.
    // VIEW_TYPE_FULL is passed even during an update because the list is needed as a whole.
    // Without a catalogue the step is skipped.
    if (catalogue != nullptr && (full || changed(getValueP("subtype")))) {
        TurnoutCatalogue* states = dynamic_cast<TurnoutCatalogue*>(catalogue);
        if (states == nullptr) {
            LOGGER("ERROR dynamic_cast", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        } else {
            states->view(root["parameter"]["state"]["values"], intValue_("subtype"), VIEW_TYPE_FULL);
        }
    }

    viewValue("pulseDuration", "pulseDuration", viewtype, root);
    viewValue("poles", "poles", viewtype, root);
    viewValue("invert", "invert", viewtype, root);

    const bool ac = intValue_("ac") != 0;
    const int pulseDuration = intValue_("pulseDuration");
    if (decoder != DECODER_TYPE_UNKNOWN) {
        viewDigitalParameterForView_(root, viewtype);
    } else {
        // Switching ac adds or removes two rows, which sending changed values alone cannot do.
        // When it goes off, both pulse rows are removed; when it goes on, viewSettings is forced
        // to VIEW_TYPE_FULL, since it would otherwise return early in an update.
        if (full || changed(getValueP("ac"))) {
            if (!ac) {
                viewRemoveFormParameter(root, "pulsePercentage");
                viewRemoveFormParameter(root, "pulseFrequency");
            } else {
                viewSettings(this, root, VIEW_TYPE_FULL, DECODER_TYPE_UNKNOWN, 0, ac, pulseDuration);
            }
        }
        // The lower end of the frequency slider derives from the pulse duration, so the row has to
        // be rebuilt with it: going from 500 to 250 moves that end from 2 to 4.
        if (changed(getValueP("pulseDuration"))) {
            viewSettings(this, root, VIEW_TYPE_FULL, DECODER_TYPE_UNKNOWN, 0, ac, pulseDuration);
        }
    }
    viewSettings(this, root, viewtype, decoder, 0, ac, pulseDuration);
    return 0;
}

// Builds the setup rows on a full view or when the decoder protocol has changed, and otherwise
// returns without touching root. If obj is null or not a TurnoutView, a decoder change cannot be
// detected and only a full view produces rows.
int TurnoutView::viewSettings(RailroadObject* obj, Json::Value& root, parameter::view_type_t viewtype,
                              decoder_type_t digitalProtocol, int setupGroup, bool ac, int pulseDuration)
{
    TurnoutView* turnout = dynamic_cast<TurnoutView*>(obj);
    const bool decoderChanged = turnout != nullptr && changed(turnout->getValueP("digitalProtocol"));
    if (viewtype != VIEW_TYPE_FULL && !decoderChanged) {
        return 0;
    }
    FormRows::select(root, "invert", setupGroup, 10);
    yesNo(root, "invert");
    if (digitalProtocol == DECODER_TYPE_DCC_ACCESSORY) {
        viewSetupType(root, "pulseDuration", "none", setupGroup, -1, 0, -1);
    } else {
        FormRows::pulseDuration(root, setupGroup);
    }
    // The ac choice exists only without a decoder, and the two pulse sliders only if ac is also
    // on.
    if (digitalProtocol == DECODER_TYPE_UNKNOWN) {
        viewSetupType(root, "ac", "select", setupGroup, 1, 50, -1);
        yesNo(root, "ac");
        if (ac) {
            FormRows::slider(root, "pulseFrequency", setupGroup, 55, lowestFrequency(pulseDuration), 500, 1);
            FormRows::slider(root, "pulsePercentage", setupGroup, 60, 0, 100, 5);
        }
    }
    return 0;
}

// Converts in both directions, since period and frequency are reciprocal: 100 gives 10 and 10
// gives 100. The division truncates, so 300 gives 3, and anything above 1000 gives 0. Zero and
// negative input also give 0 instead of dividing.
int TurnoutView::calculateFreqOrDuration(int value)
{
    return value > 0 ? 1000 / value : 0;
}

// The base class receives the result of the check, not the raw request.
int TurnoutView::unview(Json::Value& root)
{
    Json::Value request = BrowserValues::checked(root, *this, {}, BrowserValues::VALUE_FORM);
    return ConDigiExtension::unview(request);
}

NewObjectStatement TurnoutView::buildNewObjectStatement()
{
    NewObjectStatement statement(NewObjectStatement::PROCEDURE_NEW_TURNOUT);
    statement.add(getValueP("name")->asChar())
        .add(intValue_("subtype"))
        .add(static_cast<int>(Settings::getInstance()->getTrackType()));
    // The order of the add calls matters and differs from the constructor's list: here the
    // protocol precedes slot and address. The two arrays are not interchangeable.
    const char* const numbers[] = {"state",       "plugID",         "pulseDuration", "poles",
                                   "invert",      "digitalProtocol", "digitalSlot",  "digitalAddress",
                                   "elementID",   "ac",             "pulsePercentage", "pulseFrequency"};
    for (const char* name : numbers) {
        statement.add(intValue_(name));
    }
    return statement;
}

void TurnoutView::lock()
{
    locked__()->getP("value")->set(1);
}

void TurnoutView::unlock()
{
    locked__()->getP("value")->set(0);
}

// With always set, every value in the table is passed; otherwise only those with a pending
// request. Throws std::runtime_error if no model is attached, which both callers in this class
// rule out beforehand.
void TurnoutView::setViewObjectModelParameters(bool always)
{
    if (!hasViewObjectModel()) {
        LOGGER(NO_MODEL, LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        throw std::runtime_error(NO_MODEL);
    }
    for (const ModelSetter& setter : MODEL_SETTERS) {
        IProp* value = getValueP(setter.name);
        if (value != nullptr && (always || value->requested())) {
            setter.set(*viewObjectModel(), value->ReqAsInt());
        }
    }
}

int TurnoutView::initViewObjectModel()
{
    if (!hasViewObjectModel()) {
        return -1;
    }
    try {
        Turnout* model = viewObjectModel();
        model->setID(getID());
        model->requestState(statemachine::State(intValue_("state")));
        setViewObjectModelParameters(true);
        // Observation starts last, once the model has its ID, state and hardware values.
        observeViewObjectModel_();
    } catch (...) {
        LOGGER("exception happened", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    }
    return 0;
}

// The result reports on the state alone: 0 if a state request was passed on, -1 if there was none
// or no model is attached. Hardware values are passed in either case and do not affect it.
int TurnoutView::updateViewObjectModel()
{
    if (!hasViewObjectModel()) {
        return -1;
    }
    int result = -1;
    IProp* state = state__()->getP("value");
    if (state->requested()) {
        viewObjectModel()->requestState(statemachine::State(state->ReqAsInt()));
        result = 0;
    }
    setViewObjectModelParameters(false);
    return result;
}

// Closes the loop that a request opens: the model reports what happened, and the parameter takes
// the value read from the model. Observables of another type and a missing event are ignored.
void TurnoutView::processUpdate(Observable* observable)
{
    Turnout* turnout = dynamic_cast<Turnout*>(observable);
    if (turnout == nullptr) {
        return;
    }
    trackplan::ActingEvent* event = turnout->getLastEvent(0);
    if (event == nullptr) {
        return;
    }
    switch (event->get()) {
    case trackplan::ACTING_EVENT_LOCK_STATE_CHANGED:
        locked__()->getP("value")->set(turnout->locked() ? 1 : 0);
        break;
    case trackplan::ACTING_EVENT_HARDWARE_PARAMETER_CHANGED:
        break;
    case trackplan::ACTING_EVENT_ACTIVE_STATUS_CHANGED:
        getValueP("active")->set(turnout->getActive());
        break;
    // Every event without its own case refreshes the state, so a new event type that has nothing
    // to do with the state needs a case above.
    default:
        state__()->getP("value")->set(turnout->getState());
        break;
    }
}

IPar* TurnoutView::state__()
{
    return getPar("state");
}

IPar* TurnoutView::locked__()
{
    return getPar("locked");
}

bool TurnoutView::admitsBrowserNumber_(const std::string& name, double number)
{
    return admitsItemNumber_(*TurnoutCatalogue::getInstance(), turnoutTypeDescriptionMap, name, number);
}

} // namespace railroadcontrol
} // namespace norvane
