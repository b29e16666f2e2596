/*
 * Keeps an accessory's settings as named parameters and moves them between the browser's JSON
 * form, the bound track plan model and the statement that stores a new accessory. Browser input
 * passes a check of its values, and requested values reach the model through
 * updateViewObjectModel(), which finds each setter by name. In the other direction view() writes
 * the values, and viewSettings() the rows that suit kind, decoder and light mode. Without a bound
 * model, updates and events have no effect.
 */
#include "railroad/railroadobjects/views/AccessoryView.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "parameter/JsonConverter.h"
#include "railroad/railroadobjects/catalogues/AccessoryCatalogue.h"
#include "railroad/railroadobjects/trackplan/TrackplanItemTables.h"
#include "railroad/railroadobjects/views/BrowserValues.h"
#include "railroad/railroadobjects/views/FormRows.h"
#include "template/Settings.h"
#include "tools/CLogger.h"

namespace norvane {
namespace railroadcontrol {

using parameter::IProp;
using parameter::NORVANE_PAR_DECIMAL;
using parameter::NORVANE_PAR_NUMBER;
using parameter::NORVANE_PAR_VISIBILITY_VISIBLE;
using parameter::VIEW_TYPE_FULL;
using tools::LOG_LEVEL_BASIC;
using trackplan::Accessory;

namespace {

// What the model takes of each value, in the order the binding passes them.
struct ModelSetter {
    // Both the parameter's name in this view and the key that setterOf() looks up, so a renamed
    // parameter has to change here, in UPDATE_ORDER and in the constructor together.
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing. The value
    // comes by reference, so the caller must have a property to pass.
    void (*set)(Accessory&, IProp&);
};

// Binding runs through this table from top to bottom, while updates use it only for look-up and
// follow UPDATE_ORDER. Parameters without an entry, such as "plugID" or "elementID", are not
// passed to the model by either path.
const ModelSetter MODEL_SETTERS[] = {
    {"state", [](Accessory& a, IProp& v) { a.setState(v.asInt()); }},
    {"pulseDuration", [](Accessory& a, IProp& v) { a.setPulseDuration(v.asInt()); }},
    {"current", [](Accessory& a, IProp& v) { a.setCurrent(v.asInt()); }},
    {"channel", [](Accessory& a, IProp& v) { a.setChannel(v.asInt()); }},
    {"pwm", [](Accessory& a, IProp& v) { a.setPWM(v.asInt()); }},
    {"voltage", [](Accessory& a, IProp& v) { a.setVoltage(v.asInt()); }},
    {"mode", [](Accessory& a, IProp& v) { a.setMode(v.asInt()); }},
    {"fadeUpOnce", [](Accessory& a, IProp& v) { a.setFadeUpOnce(v.asDouble()); }},
    {"fadeDownOnce", [](Accessory& a, IProp& v) { a.setFadeDownOnce(v.asDouble()); }},
    {"period", [](Accessory& a, IProp& v) { a.setPeriod(v.asDouble()); }},
    {"pulse", [](Accessory& a, IProp& v) { a.setPulse(v.asInt()); }},
    {"fadeUpPer", [](Accessory& a, IProp& v) { a.setFadeUpPer(v.asInt()); }},
    {"fadeDownPer", [](Accessory& a, IProp& v) { a.setFadeDownPer(v.asInt()); }},
    {"brightness", [](Accessory& a, IProp& v) { a.setBrightness(v.asInt()); }},
    {"brightnessUpper", [](Accessory& a, IProp& v) { a.setBrightnessUpper(v.asInt()); }},
    {"brightnessLower", [](Accessory& a, IProp& v) { a.setBrightnessLower(v.asInt()); }},
    {"speed", [](Accessory& a, IProp& v) { a.setSpeed(v.asInt()); }},
    {"digitalProtocol", [](Accessory& a, IProp& v) { a.setDigitalProtocol(v.asInt()); }},
    {"digitalSlot", [](Accessory& a, IProp& v) { a.setDigitalSlot(v.asInt()); }},
    {"digitalAddress", [](Accessory& a, IProp& v) { a.setDigitalAddress(v.asInt()); }},
};

// The order in which an update passes the requested values.
const char* const UPDATE_ORDER[] = {
    "state",      "speed",       "brightnessUpper", "brightnessLower", "mode",        "fadeUpOnce",     "fadeDownOnce",
    "period",     "pulse",       "fadeUpPer",       "fadeDownPer",     "brightness",  "current",        "voltage",
    "pulseDuration", "pwm",      "channel",         "digitalProtocol", "digitalSlot", "digitalAddress"};

// Dereferences the search result at once, so the name must be in MODEL_SETTERS. The names in
// UPDATE_ORDER all are; a name added there needs its setter in the table too.
const ModelSetter& setterOf(const char* name)
{
    // The comparison goes through std::string because two char pointers would compare addresses,
    // not text.
    return *std::find_if(std::begin(MODEL_SETTERS), std::end(MODEL_SETTERS),
                         [&](const ModelSetter& setter) { return std::string(setter.name) == name; });
}

// The light values an LED or a bulb shows.
const char* const LIGHT_VALUES[] = {"current",     "brightness",  "brightnessUpper", "brightnessLower",
                                    "mode",        "fadeUpOnce",  "fadeDownOnce",    "fadeUpPer",
                                    "fadeDownPer", "period",      "pulse"};

// Plain ints, because the kind is read with intValue_() and handed on as an int. Being constants,
// they also serve as case labels in viewSettings().
const int LED = trackplan::ACCESSORY_TYPE_LED;
const int BULB = trackplan::ACCESSORY_TYPE_LAMP;
const int MOTOR = trackplan::ACCESSORY_TYPE_MOTOR;
const int UNCOUPLING = trackplan::ACCESSORY_TYPE_ENTKUPPLUNGSGLEIS;

// A missing property counts as unchanged, so callers can pass the result of getValueP() unchecked.
bool changed(IProp* value)
{
    return value != nullptr && value->undeployed();
}

} // namespace

// Adds the parameters first and sets the defaults afterwards, since setPar() addresses a parameter
// by name. Other methods read several of them through getValueP() without a null check, so taking
// one out here breaks more than the form.
AccessoryView::AccessoryView() : ConDigiExtension(OBJECT_TYPE_ACCESSORY), Subtyped(), ViewObject<Accessory>()
{
    addPar("name", parameter::NORVANE_PAR_TEXT, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("state", parameter::NORVANE_PAR_STATE, NORVANE_PAR_VISIBILITY_VISIBLE);
    struct Added {
        const char* name;
        parameter::norvane_par_t kind;
    };
    const Added added[] = {
        {"brightness", NORVANE_PAR_NUMBER},      {"brightnessUpper", NORVANE_PAR_NUMBER},
        {"brightnessLower", NORVANE_PAR_NUMBER}, {"mode", NORVANE_PAR_NUMBER},
        {"fadeUpOnce", NORVANE_PAR_DECIMAL},     {"fadeDownOnce", NORVANE_PAR_DECIMAL},
        {"fadeUpPer", NORVANE_PAR_NUMBER},       {"fadeDownPer", NORVANE_PAR_NUMBER},
        {"period", NORVANE_PAR_DECIMAL},         {"pulse", NORVANE_PAR_NUMBER},
        {"channel", NORVANE_PAR_NUMBER},         {"current", NORVANE_PAR_NUMBER},
        {"voltage", NORVANE_PAR_NUMBER},         {"pwm", NORVANE_PAR_NUMBER},
        {"speed", NORVANE_PAR_DECIMAL},          {"rgb-red", NORVANE_PAR_NUMBER},
        {"rgb-green", NORVANE_PAR_NUMBER},       {"rgb-blue", NORVANE_PAR_NUMBER},
        {"plugID", NORVANE_PAR_NUMBER},          {"digitalAddress", NORVANE_PAR_NUMBER},
        {"digitalSlot", NORVANE_PAR_NUMBER},     {"digitalProtocol", NORVANE_PAR_NUMBER},
        {"notification", NORVANE_PAR_NUMBER},    {"elementID", NORVANE_PAR_NUMBER},
        {"pulseDuration", NORVANE_PAR_NUMBER},
    };
    for (const Added& par : added) {
        addPar(par.name, par.kind, NORVANE_PAR_VISIBILITY_VISIBLE);
    }
    // A new accessory starts as an LED at full brightness, with a pulse share of 50 that leaves up
    // to 50 percent of the period to the two fades.
    setPar("subtype", LED);
    setPar("name", "Neues Zubehör");
    setPar("brightness", 100);
    setPar("brightnessUpper", 100);
    setPar("period", 1.0);
    setPar("pulse", 50);
    setPar("channel", 1);
    setPar("current", 2);
    setPar("voltage", 10);
    setPar("speed", 100.0);
    setPar("digitalAddress", 1);
    setPar("pulseDuration", 500);
}

int AccessoryView::createViewObjectModel()
{
    return -1;
}

// Writes the values first and the setting rows last. With a decoder only the digital parameters go
// out; without one, the kind decides which analog values follow. The result is 0 in every case,
// even when the catalogue cannot be used.
int AccessoryView::view(Json::Value& root, parameter::view_type_t viewtype, IWebObject* catalogue)
{
    const bool full = viewtype == VIEW_TYPE_FULL;
    viewHeader(root);
    const decoder_type_t decoder = static_cast<decoder_type_t>(intValue_("digitalProtocol"));
    LOGGER(getValueP("active")->asInt(), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);

    // An update repeats the choice of kinds only while a change of the notification flag is still
    // undeployed; a full view has it regardless.
    if (full || changed(getValueP("notification"))) {
        FormRows::kindChoice(root, intValue_("notification") != 0, trackplan::accessoryTypeDescriptionMap);
    }
    viewValue("subtype", "subtype", viewtype, root);

    viewSetupType(root, "name", "text", 0, 0, 1, -1);
    viewValue("name", "name", viewtype, root);
    viewValue("state", "state", viewtype, root);
    viewValue("subtype", "type", viewtype, root);
    const int kind = intValue_("subtype");

    // The selectable states depend on the kind, so they come from the catalogue. They are
    // requested as a full view even during an update, and a catalogue of another class is only
    // logged, leaving the form without them.
    if (catalogue != nullptr) {
        AccessoryCatalogue* states = dynamic_cast<AccessoryCatalogue*>(catalogue);
        if (getPar("subtype") == nullptr) {
            LOGGER("no subtype", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        } else if (states == nullptr) {
            LOGGER("ERROR dynamic_cast", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        } else {
            states->view(root["parameter"]["state"]["values"], kind, VIEW_TYPE_FULL);
        }
    }

    if (decoder != DECODER_TYPE_UNKNOWN) {
        viewDigitalParameterForView_(root, viewtype);
        // The one decoder combination that uses a pulse duration. viewSettings() tests the same
        // pair when it keeps or removes the row, so the two conditions have to stay alike.
        if (decoder == DECODER_TYPE_MM_ACCESSORY && kind == UNCOUPLING) {
            viewValue("pulseDuration", "pulseDuration", viewtype, root);
        }
    } else {
        viewValue("speed", "speed", viewtype, root);
        if (kind == LED || kind == BULB) {
            for (const char* name : LIGHT_VALUES) {
                viewValue(name, name, viewtype, root);
            }
        } else if (kind == MOTOR) {
            viewValue("voltage", "voltage", viewtype, root);
            viewValue("pwm", "pwm", viewtype, root);
        } else if (kind == UNCOUPLING) {
            viewValue("current", "current", viewtype, root);
            viewValue("pulseDuration", "pulseDuration", viewtype, root);
        }
        viewValue("channel", "channel", viewtype, root);
        // An update does not get the slider rows from viewSettings() unless the decoder changed,
        // so a new kind has to correct the limits here. Switching from LED to bulb raises the
        // maximum from 100 to 320 and the step from 2 to 10, the same numbers viewSettings() uses.
        if (changed(getValueP("subtype"))) {
            if (kind == LED) {
                root["parameter"]["current"]["max"] = 100;
                root["parameter"]["current"]["step"] = 2;
            } else if (kind == BULB) {
                root["parameter"]["current"]["max"] = 320;
                root["parameter"]["current"]["step"] = 10;
            }
        }
        // A switch between once and periodic needs other rows, even in an update that otherwise
        // sends values only.
        if (changed(getValueP("mode"))) {
            viewModeSettings(this, root);
        }
    }
    // Comes after the values because it takes out rows that do not apply. A full view of an LED in
    // once mode has had "period" written above, and viewModeSettings() then passes that name to
    // FormRows::remove().
    viewSettings(this, kind, decoder, root, viewtype, 0);
    return 0;
}

// Each branch names the rows to remove as well as those to add, so the form is right whichever
// kind or decoder it showed before. A new light or motor parameter therefore belongs in the remove
// lists of the branches that do not use it.
int AccessoryView::viewSettings(RailroadObject* obj, int subtype, decoder_type_t digitalProtocol, Json::Value& root,
                                parameter::view_type_t viewtype, int setupGroup)
{
    // The cast gives null for a null pointer or another class of object; then only a full view
    // writes rows.
    AccessoryView* accessory = dynamic_cast<AccessoryView*>(obj);
    const bool decoderChanged = accessory != nullptr && changed(accessory->getValueP("digitalProtocol"));
    if (viewtype != VIEW_TYPE_FULL && !decoderChanged) {
        return 0;
    }
    // With a decoder the analog rows go, whatever the kind, and the switch on the kind below is
    // not reached.
    if (digitalProtocol != DECODER_TYPE_UNKNOWN) {
        FormRows::remove(root, {"current", "brightness", "brightnessUpper", "brightnessLower", "channel", "mode",
                                "fadeUpOnce", "fadeDownOnce", "fadeUpPer", "fadeDownPer", "period", "pulse",
                                "voltage", "pwm"});
        if (digitalProtocol == DECODER_TYPE_MM_ACCESSORY && subtype == UNCOUPLING) {
            FormRows::pulseDuration(root, setupGroup);
        } else {
            FormRows::remove(root, {"pulseDuration"});
        }
        return 0;
    }
    switch (subtype) {
    case LED:
    case BULB:
        FormRows::remove(root, {"voltage", "pwm", "pulseDuration"});
        // The current runs from 0 to 100 in steps of 2 for an LED and from 0 to 320 in steps of 10
        // for a bulb. Change these together with the limits in view().
        FormRows::slider(root, "current", setupGroup, 20, 0, subtype == LED ? 100 : 320, subtype == LED ? 2 : 10);
        viewModeSettings(obj, root);
        break;
    case MOTOR:
        FormRows::remove(root, {"brightness", "brightnessUpper", "brightnessLower", "mode", "fadeUpOnce",
                                "fadeDownOnce", "fadeUpPer", "fadeDownPer", "period", "pulse", "current",
                                "pulseDuration"});
        FormRows::slider(root, "pwm", 1, 11, 0, 1000, 1);
        FormRows::slider(root, "voltage", setupGroup, 21, 8, 24, 1);
        break;
    case UNCOUPLING:
        FormRows::remove(root, {"brightness", "brightnessUpper", "brightnessLower", "mode", "fadeUpOnce",
                                "fadeDownOnce", "fadeUpPer", "fadeDownPer", "period", "pulse", "current", "voltage",
                                "pwm"});
        FormRows::pulseDuration(root, setupGroup);
        break;
    // Other kinds get no rows and lose none.
    default:
        break;
    }
    return 0;
}

// Offers both modes and then the rows of the selected one, removing those of the other, since the
// form may still show them after a switch.
void AccessoryView::viewModeSettings(RailroadObject* obj, Json::Value& root)
{
    // Only "en" gives English texts; every other language setting gets the German ones.
    const bool english = Settings::getInstance()->getLanguage() == "en";
    FormRows::select(root, "mode", 1, 10);
    root["parameter"]["mode"]["values"]["0"] = english ? "Once" : "Einmalig";
    root["parameter"]["mode"]["values"]["1"] = english ? "Periodically" : "Periodisch";

    IProp* modeValue = obj != nullptr ? obj->getValueP("mode") : nullptr;
    // A missing property counts as mode 0, and any value other than 0 is treated as periodic.
    if (modeValue == nullptr || modeValue->asInt() == 0) {
        FormRows::remove(root, {"brightnessUpper", "brightnessLower", "fadeUpPer", "fadeDownPer", "period", "pulse"});
        FormRows::slider(root, "brightness", 1, 11, 0, 100, 1);
        FormRows::slider(root, "fadeUpOnce", 1, 12, 0, 30, 0.1);
        FormRows::slider(root, "fadeDownOnce", 1, 13, 0, 30, 0.1);
    } else {
        FormRows::remove(root, {"fadeUpOnce", "fadeDownOnce", "brightness"});
        FormRows::slider(root, "brightnessUpper", 1, 11, 0, 100, 1);
        FormRows::slider(root, "brightnessLower", 1, 12, 0, 100, 1);
        // The period starts at 0.1, unlike the once-mode fade times, which may be 0.
        FormRows::slider(root, "period", 1, 13, 0.1, 30, 0.1);
        // Each of the three share sliders reaches 100 on its own. Their sum is not limited by the
        // rows but by limitPeriodValues() when a new share comes in.
        FormRows::slider(root, "fadeUpPer", 1, 14, 0, 100, 1);
        FormRows::slider(root, "pulse", 1, 15, 0, 100, 1);
        FormRows::slider(root, "fadeDownPer", 1, 16, 0, 100, 1);
    }
}

// Works out how far the three shares exceed 100 and takes that from par1, then par2. With a new
// share of 60 and others of 30 and 50 the excess is 40: par1 drops from 30 to 0, and par2 gives
// the remaining 10 and ends at 40, so the sum is 100 again.
void AccessoryView::limitPeriodValues(int value, IProp* par1, IProp* par2)
{
    if (par1 == nullptr || par2 == nullptr) {
        return;
    }
    // A share outside 0..100 (a browser value, say) counts at its nearest bound.
    const int share = std::min(std::max(value, 0), 100);
    int first = std::max(par1->asInt(), 0);
    int second = std::max(par2->asInt(), 0);
    // Wide, since stored values may each reach the top of int.
    const int64_t excess = int64_t{share} + first + second - 100;
    // Shares that already fit are left alone, so no property is set without need.
    if (excess <= 0) {
        return;
    }
    // par1 alone can cover the excess here: a new share of 20 with 50 and 50 exceeds by 20, so
    // par1 becomes 30 and par2 stays 50.
    if (first >= excess) {
        first = static_cast<int>(first - excess);
    } else {
        // Once par1 is used up, par2 ends at exactly 100 minus the new share.
        second = static_cast<int>(std::max<int64_t>(second - (excess - first), 0));
        first = 0;
    }
    par1->set(first);
    par2->set(second);
}

// Handles only the three period shares; other names match no rule and pass without effect. The
// order inside a rule matters, as the first partner gives way before the second: a pulse of 60
// with both fades at 30 lowers "fadeUpPer" to 10 and leaves "fadeDownPer" at 30.
void AccessoryView::unviewSpecificParameterForView_(const Json::Value&, const char* parameterName,
                                                    const Json::Value& jValueOfParameterName)
{
    static const struct {
        const char* changed;
        const char* first;
        const char* second;
    } shares[] = {{"fadeUpPer", "fadeDownPer", "pulse"},
                  {"fadeDownPer", "fadeUpPer", "pulse"},
                  {"pulse", "fadeUpPer", "fadeDownPer"}};
    for (const auto& rule : shares) {
        if (std::string(parameterName) != rule.changed) {
            continue;
        }
        const Json::Value* value = parameter::JsonConverter::member(jValueOfParameterName, "value");
        // A missing value or one that is no integer counts as 0 here, so it takes no room from the
        // other two.
        const int share = value != nullptr && value->isInt() ? value->asInt() : 0;
        limitPeriodValues(share, getValueP(rule.first), getValueP(rule.second));
    }
}

int AccessoryView::unview(Json::Value& root)
{
    // The base class works on the checked result, not on the browser's root, so a value dropped by
    // the check does not get any further.
    Json::Value request = BrowserValues::checked(root, *this, {}, BrowserValues::VALUE_FORM);
    return ConDigiExtension::unview(request);
}

// The values are added without names, so their position alone tells the procedure what they are.
// Inserting, dropping or moving one shifts all that follow and has to match the procedure's
// parameter list.
NewObjectStatement AccessoryView::buildNewObjectStatement()
{
    NewObjectStatement statement(NewObjectStatement::PROCEDURE_NEW_ACCESSORY);
    statement.add(getValueP("name")->asChar())
        .add(intValue_("subtype"))
        .add(static_cast<int>(Settings::getInstance()->getTrackType()));
    for (const char* name : {"plugID", "current", "brightness", "brightnessUpper", "brightnessLower", "mode"}) {
        statement.add(intValue_(name));
    }
    // Fade times and period keep their fractions, while the speed is passed as an integer although
    // its parameter is a decimal: 100.0 goes out as 100.
    statement.add(getValueP("fadeUpOnce")->asDouble())
        .add(getValueP("fadeDownOnce")->asDouble())
        .add(intValue_("fadeUpPer"))
        .add(intValue_("fadeDownPer"))
        .add(getValueP("period")->asDouble())
        .add(intValue_("pulse"))
        .add(intValue_("channel"))
        .add(getValueP("speed")->asInt());
    for (const char* name : {"digitalProtocol", "digitalSlot", "digitalAddress", "elementID", "voltage", "pwm",
                             "pulseDuration"}) {
        statement.add(intValue_(name));
    }
    return statement;
}

// The kind is the model's to decide, whereas the other settings are the view's and overwrite what
// the model held.
int AccessoryView::initViewObjectModel()
{
    Accessory* model = viewObjectModel();
    if (model == nullptr) {
        return 0;
    }
    setPar("subtype", model->getType());
    model->setID(getID());
    for (const ModelSetter& setter : MODEL_SETTERS) {
        // Dereferenced unchecked: every name in MODEL_SETTERS has to be a parameter added by the
        // constructor.
        setter.set(*model, *getValueP(setter.name));
    }
    setPar("active", model->getActive());
    // Observing starts after the setters have run, so this registration brings no events from
    // them. That is why the active flag is fetched directly above.
    observeViewObjectModel_();
    return 0;
}

int AccessoryView::updateViewObjectModel()
{
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "%s", "");
    Accessory* model = viewObjectModel();
    if (model == nullptr) {
        return 0;
    }
    // Only requested parameters reach the model: if the browser changed just "pulse", the other
    // names are skipped. The fixed order makes the sequence of setter calls independent of the
    // order of the request.
    for (const char* name : UPDATE_ORDER) {
        parameter::IPar* par = getPar(name);
        if (par == nullptr || !par->requested()) {
            continue;
        }
        // The request has to be accepted before the value property is read for the setter.
        par->acceptChange();
        setterOf(name).set(*model, *par->getP("value"));
    }
    return 0;
}

void AccessoryView::processUpdate(Observable* observable)
{
    LOGGER("ok", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    Accessory* model = viewObjectModel();
    // The model is tested for null first; otherwise a failed cast, also null, would count as a
    // match.
    if (model == nullptr || dynamic_cast<Accessory*>(observable) != model) {
        return;
    }
    trackplan::ActingEvent* event = model->getLastEvent(0);
    // Other events change nothing in the view; the active flag is the only value taken over here.
    if (event != nullptr && event->get() == trackplan::ACTING_EVENT_ACTIVE_STATUS_CHANGED) {
        setPar("active", model->getActive());
        LOGGER(model->getActive() ? 1 : 0, LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    }
}

// Uses the same type map as the choice of kinds in view(), so what is offered and what is admitted
// rest on one table.
bool AccessoryView::admitsBrowserNumber_(const std::string& name, double number)
{
    return admitsItemNumber_(*AccessoryCatalogue::getInstance(), trackplan::accessoryTypeDescriptionMap, name, number);
}

} // namespace railroadcontrol
} // namespace norvane
