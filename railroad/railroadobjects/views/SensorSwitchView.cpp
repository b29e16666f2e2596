/*
 * Links the parameters of a switch sensor to the browser, the database statement for a new sensor,
 * and a model object. unview() takes checked browser values, updateViewObjectModel() passes
 * changes on to the model, and processUpdate() stores what the model reports for view() to show.
 * Throughout, "state" is the model's pressed value plus one, so 1 stands for not pressed. A model
 * must be set before initViewObjectModel() or updateViewObjectModel() can do anything; both return
 * -1 without one.
 */
#include "railroad/railroadobjects/views/SensorSwitchView.h"

#include "railroad/railroadobjects/views/BrowserRanges.h"
#include "railroad/railroadobjects/views/BrowserValues.h"
#include "railroad/railroadobjects/views/FormRows.h"
#include "tools/CLogger.h"

namespace norvane {
namespace railroadcontrol {

using parameter::IPar;
using parameter::NORVANE_PAR_NUMBER;
using parameter::NORVANE_PAR_VISIBILITY_VISIBLE;
using parameter::VIEW_TYPE_FULL;
using tools::LOG_LEVEL_BASIC;
using trackplan::SensorSwitch;

namespace {

// Takes the function name from the caller, because __FUNCTION__ in here would name this helper.
// The logged line number is the one below, whoever calls.
void logEmpty(const char* function)
{
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, function, "%s", "");
}

} // namespace

SensorSwitchView::SensorSwitchView()
    : RailroadObject(OBJECT_TYPE_SENSOR), Subtyped(), ViewObject<SensorSwitch>()
{
    for (const char* name : {"plugID", "pressed", "pulseBreak", "channel"}) {
        addPar(name, NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    }
    addPar("name", parameter::NORVANE_PAR_TEXT, NORVANE_PAR_VISIBILITY_VISIBLE);
    for (const char* name : {"state", "direction", "elementID"}) {
        addPar(name, NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    }
    setPar("pulseBreak", 20);
    setPar("subtype", trackplan::SENSOR_TYPE_SWITCH);
    setPar("channel", 2);
    // Starts as not pressed, the same value that processUpdate() stores for an unpressed event.
    setPar("state", 1);
    setPar("name", "Neuer Sensor");
    setPar("active", true);
}

SensorSwitchView::~SensorSwitchView() = default;

// The first model set is kept. Setting the same one again is harmless and gives 0, while a
// different one, or null while a model is held, is refused with -1 and changes nothing.
int SensorSwitchView::setViewObjectModel(SensorSwitch* model)
{
    if (viewObjectModel() == nullptr) {
        LOGGER("set viewObjectModel", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return ViewObject<SensorSwitch>::setViewObjectModel(model);
    }
    if (viewObjectModel() == model) {
        LOGGER("viewObjectModel already set", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return 0;
    }
    LOGGER("some other viewObjectModel already set", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    return -1;
}

// Creates nothing and still reports 0; the model comes in through setViewObjectModel().
int SensorSwitchView::createViewObjectModel()
{
    logEmpty(__FUNCTION__);
    return 0;
}

int SensorSwitchView::initViewObjectModel()
{
    SensorSwitch* model = viewObjectModel();
    if (model == nullptr) {
        return -1;
    }
    // The subtype goes the other way from the values below: the model decides it and the view
    // follows.
    setPar("subtype", model->getType());
    IPar* pressed = getPar("pressed");
    // Accepted before it is read, so that a pending request reaches the model.
    pressed->acceptChange();
    model->setPressed(pressed->getP("value")->asInt());
    model->setChannel(intValue_("channel"));
    // The plan manager registers the view as well; a second registration
    // changes nothing, and the holder's own one ends when it lets go.
    observeViewObjectModel_();
    return 0;
}

int SensorSwitchView::updateViewObjectModel()
{
    SensorSwitch* model = viewObjectModel();
    if (model == nullptr) {
        return -1;
    }
    struct Passed {
        const char* name;
        // Used as a format string with one int argument, so each entry needs exactly one %d.
        const char* log;
        void (*set)(SensorSwitch&, int);
    };
    // "pressed" and "state" both end in setPressed(), and the later entry wins. If pressed is 1
    // and state is 1, the model first gets 1 and then 1 - 1 = 0.
    static const Passed passed[] = {
        {"pressed", "pressed: %d", [](SensorSwitch& s, int v) { s.setPressed(v); }},
        {"channel", "channel: %d", [](SensorSwitch& s, int v) { s.setChannel(v); }},
        {"state", "state: %d", [](SensorSwitch& s, int v) { s.setPressed(v - 1); }},
    };
    for (const Passed& value : passed) {
        IPar* par = getPar(value.name);
        // Changes made with setPar() count here too, not only requests.
        if (!par->undeployed() && !par->requested()) {
            continue;
        }
        par->acceptChange();
        const int number = par->getP("value")->asInt();
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, value.log, number);
        value.set(*model, number);
    }
    return 0;
}

void SensorSwitchView::processUpdate(Observable* observable)
{
    SensorSwitch* sensor = dynamic_cast<SensorSwitch*>(observable);
    if (sensor == nullptr) {
        LOGGER("observable is not sensor", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return;
    }
    trackplan::SensorEvent* event = sensor->getLastEvent(0);
    if (event == nullptr) {
        return;
    }
    switch (event->get()) {
    case trackplan::SENSOR_EVENT_PRESSED:
        // Shifts the model's value by one to match the parameter: a pressed value of 1 becomes
        // state 2. updateViewObjectModel() subtracts the one again.
        setPar("state", static_cast<int>(sensor->getPressed()) + 1);
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "%s: Klemme: %d, plugID: %d, ID: %d", name(),
               intValue_("channel") - 1, intValue_("plugID"), getID());
        break;
    case trackplan::SENSOR_EVENT_UNPRESSED:
        setPar("state", 1);
        break;
    case trackplan::SENSOR_EVENT_ACTIVE_CHANGED:
        LOGGER("SENSOR_EVENT_ACTIVE_CHANGED", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        setPar("active", sensor->getActive());
        break;
    default:
        break;
    }
}

int SensorSwitchView::view(Json::Value& root, parameter::view_type_t viewtype, IWebObject*)
{
    logEmpty(__FUNCTION__);
    root["id"] = getID();
    root["target"] = "items";
    root["type"] = "sensor";
    viewValue("subtype", "type", viewtype, root);
    viewValue("state", "state", viewtype, root);
    if (viewtype == VIEW_TYPE_FULL) {
        // The slider's setup is needed only when the whole form is built; the value itself follows
        // below for other views too.
        FormRows::slider(root, "pulseBreak", 0, 10, 20, 2500, 20);
    }
    viewValue("name", "name", viewtype, root);
    viewSetupType(root, "name", "text", 0, 0, 2, -1);
    viewValue("pulseBreak", "pulseBreak", viewtype, root);
    // Reduced to 0 or 1 and written in partial views as well, whether or not it changed.
    const int active = getValueP("active")->asBool() ? 1 : 0;
    LOGGER(active, LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    root["active"] = active;
    return 0;
}

int SensorSwitchView::unview(Json::Value& root)
{
    logEmpty(__FUNCTION__);
    // The values are read from the checked result and not from root. "pressed" is not among the
    // names taken, so the browser switches the sensor through "state".
    Json::Value request = BrowserValues::checked(root, *this, {}, BrowserValues::VALUE_FORM);
    for (const char* name : {"name", "pulseBreak", "channel", "plugID", "state"}) {
        unviewValue(name, nullptr, request);
    }
    return 0;
}

NewObjectStatement SensorSwitchView::buildNewObjectStatement()
{
    NewObjectStatement statement(NewObjectStatement::PROCEDURE_NEW_SENSOR);
    // Values are added without names, so the name must stay first and the six numbers in this
    // order.
    statement.add(getValueP("name")->asChar());
    for (const char* name : {"direction", "subtype", "pulseBreak", "plugID", "channel", "elementID"}) {
        statement.add(intValue_(name));
    }
    LOGGER(statement.text(), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    return statement;
}

int SensorSwitchView::setPnp(int pnpID)
{
    logEmpty(__FUNCTION__);
    setPar("plugID", pnpID);
    return 0;
}

bool SensorSwitchView::admitsBrowserNumber_(const std::string& name, double number)
{
    // Built once, on the first call. The range for "state" matches the shift in
    // updateViewObjectModel(): 1, 2 and 3 become 0, 1 and 2, whereas a 0 would reach setPressed()
    // as -1.
    static const BrowserRanges::table_t RANGES = {{"state", BrowserRanges::oneOf({1, 2, 3})}};
    return BrowserRanges::admits(RANGES, name, number);
}

} // namespace railroadcontrol
} // namespace norvane
