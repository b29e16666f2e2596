/*
 * Links the parameters of a track power supply to the browser and to a model object. Browser input
 * arrives in unview() as a request on "occupied"; updateViewObjectModel() accepts requested
 * settings and hands them to the model through tables of setters. In the other direction
 * processUpdate() copies the model's state into the parameters, and view() writes them out as
 * JSON. initViewObjectModel() has to run once a model is attached, since it hands over the
 * starting values and begins observing.
 */
#include "railroad/railroadobjects/views/PowerSupplyView.h"

#include "parameter/JsonConverter.h"
#include "railroad/railroadobjects/views/BrowserValues.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "template/Settings.h"
#include "tools/CLogger.h"

namespace norvane {
namespace railroadcontrol {

using parameter::IProp;
using parameter::NORVANE_PAR_NUMBER;
using parameter::NORVANE_PAR_TEXT;
using parameter::NORVANE_PAR_VISIBILITY_INVISIBLE;
using parameter::NORVANE_PAR_VISIBILITY_VISIBLE;
using parameter::VIEW_TYPE_FULL;
using tools::LOG_LEVEL_BASIC;
using trackplan::PowerSupply;

namespace {

const char* const DEFAULT_NAME = "Gleisstrom";
const char* const IN_ISOLATOR = "inIsolatorIdIfDirectionPositive";
const char* const OUT_ISOLATOR = "outIsolatorIdIfDirectionPositive";
const int OCCUPANCY_CHANGED = 12;

// One setting the model takes, by the parameter that holds it.
struct ModelSetter {
    const char* name;
    // A plain function pointer is enough, since the lambdas below capture nothing; the tables can
    // then hold addresses of constants.
    void (*set)(PowerSupply&, int);
};

// Parameters are numbers while the model takes a bool here, so 0 means off and any other value on.
const ModelSetter ACTIVE{"active", [](PowerSupply& p, int v) { p.setActive(v != 0); }};
const ModelSetter VOLTAGE{"voltage", [](PowerSupply& p, int v) { p.setVoltage(v); }};
const ModelSetter INVERT{"invert", [](PowerSupply& p, int v) { p.setInvert(v); }};
const ModelSetter TERMINAL_LOOP{"terminalLoop", [](PowerSupply& p, int v) { p.setTerminalLoop(v); }};
const ModelSetter PUT_ON_BLOCK{"putOnBlock", [](PowerSupply& p, int v) { p.setPutOnBlock(v); }};
const ModelSetter DIGITAL_FORMAT{"digitalFormat", [](PowerSupply& p, int v) { p.setDigitalProtocol(v); }};
const ModelSetter OCCUPIED{"occupied", [](PowerSupply& p, int v) {
                               p.setConsumptionState(static_cast<trackplan::power_supply_consumption_t>(v));
                           }};
const ModelSetter CHANNEL{"channel", [](PowerSupply& p, int v) { p.setChannel(v); }};
const ModelSetter START_CALIBRATION{"startCalibration", [](PowerSupply& p, int v) { p.setStartCalibration(v != 0); }};

// Binding hands over every setting in this order; updates hand over the
// requested ones in the second.
const ModelSetter* const INIT_ORDER[] = {&ACTIVE,        &VOLTAGE,  &INVERT,  &TERMINAL_LOOP,    &PUT_ON_BLOCK,
                                         &DIGITAL_FORMAT, &OCCUPIED, &CHANNEL, &START_CALIBRATION};
// Differs from INIT_ORDER in one place: digitalFormat goes before terminalLoop and putOnBlock
// instead of after them. A new setting has to be entered in both tables, or it reaches the model
// on only one of the two paths.
const ModelSetter* const UPDATE_ORDER[] = {&ACTIVE,       &VOLTAGE,  &INVERT,  &DIGITAL_FORMAT,   &TERMINAL_LOOP,
                                           &PUT_ON_BLOCK, &OCCUPIED, &CHANNEL, &START_CALIBRATION};

void selectSetup(Json::Value& root, const char* field, int group, int live, int index)
{
    parameter::Parameterisable::viewSetupType(root, field, "select", group, live, index, -1);
}

} // namespace

PowerSupplyView::PowerSupplyView() : RailroadObject(OBJECT_TYPE_POWERSUPPLY), ViewObject<PowerSupply>()
{
    addPar("occupied", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("channel", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_INVISIBLE);
    addPar("voltage", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("invert", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("digitalFormat", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("plugID", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("name", NORVANE_PAR_TEXT, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("terminalLoop", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("putOnBlock", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("elementID", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar(IN_ISOLATOR, NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_INVISIBLE);
    addPar(OUT_ISOLATOR, NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_INVISIBLE);
    addPar("startCalibration", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_INVISIBLE);
    // Each number declared above starts at 0, so a new number parameter belongs in this list as
    // well as among the addPar() calls. The name and "active" get their own defaults below.
    for (const char* name : {"terminalLoop", "putOnBlock", "occupied", "channel", "voltage", "invert", "plugID",
                             "digitalFormat", "elementID", IN_ISOLATOR, OUT_ISOLATOR, "startCalibration"}) {
        setPar(name, 0);
    }
    setPar("active", 1);
    setPar("name", DEFAULT_NAME);
}

NewObjectStatement PowerSupplyView::buildNewObjectStatement()
{
    NewObjectStatement statement(NewObjectStatement::PROCEDURE_NEW_POWERSUPPLY);
    // The values are added without names, so their order alone tells the procedure which is which.
    // Voltage and digital format are not part of the statement.
    statement.add(intValue_("plugID"))
        .add(intValue_("elementID"))
        .add(getValueP("name")->asChar())
        .add(intValue_("invert"))
        .add(intValue_("terminalLoop"))
        .add(intValue_("putOnBlock"))
        .add(intValue_("channel"));
    // Passed through "%s" so that a percent sign in the text is not read as a format.
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "%s", statement.text().c_str());
    return statement;
}

int PowerSupplyView::view(Json::Value& root, parameter::view_type_t type, IWebObject*)
{
    const bool full = type == VIEW_TYPE_FULL;
    viewHeader(root);
    viewValue("plugID", "plugID", type, root);
    viewValue("name", "name", type, root);
    viewSetupType(root, "name", "text", 1, 0, 2, -1);
    for (const char* name : {"invert", "terminalLoop", "putOnBlock", "digitalFormat", "startCalibration"}) {
        viewValue(name, name, type, root);
    }
    Json::Value& parameters = root["parameter"];
    parameters["type"]["value"] = "power";

    int result = 0;
    IProp* occupied = getValueP("occupied");
    // A partial view writes the occupancy only while a change to it is still undeployed; a full
    // view writes it regardless.
    if (full || occupied->undeployed()) {
        const int consumption = occupied->asInt();
        // One occupancy value is split over two fields. An overload puts its own constant into
        // shortCircuit and 0 into state, a very high consumption does the reverse, and any other
        // consumption leaves 0 in both, so the browser sees the earlier condition end.
        parameters["states"]["shortCircuit"]["value"] =
            consumption == trackplan::POWER_SUPPLY_CONSUMPTION_OVERLOAD ? trackplan::POWER_SUPPLY_CONSUMPTION_OVERLOAD
                                                                        : 0;
        parameters["state"]["value"] = consumption == trackplan::POWER_SUPPLY_CONSUMPTION_VERYHIGH
                                           ? trackplan::POWER_SUPPLY_CONSUMPTION_VERYHIGH
                                           : 0;
        result = OCCUPANCY_CHANGED;
    }
    viewSettings(this, root, type, 0);
    if (full) {
        // Lists the two values each field can take: 0, or the constant written above. They are
        // appended only in a full view, which starts both arrays.
        parameters["state"]["values"].append(0);
        parameters["state"]["values"].append(trackplan::POWER_SUPPLY_CONSUMPTION_VERYHIGH);
        parameters["states"]["shortCircuit"]["values"].append(0);
        parameters["states"]["shortCircuit"]["values"].append(trackplan::POWER_SUPPLY_CONSUMPTION_OVERLOAD);
    }
    return result;
}

// Works on the object passed in rather than on a view of its own, which is why it is static. Which
// rows appear depends on the layout settings: a pure digital layout with middle rail gets invert
// and putOnBlock, a pure digital one without it gets terminalLoop too, and a layout that is
// neither gets invert alone.
int PowerSupplyView::viewSettings(RailroadObject* object, Json::Value& root, parameter::view_type_t type, int group)
{
    if (type != VIEW_TYPE_FULL) {
        return 0;
    }
    Settings* settings = Settings::getInstance();
    const bool pureDigital = settings->isPureDigital();
    const bool middleRail = settings->isMiddleRail();
    Json::Value& parameters = root["parameter"];

    selectSetup(root, "invert", group, 1, 40);
    parameters["invert"]["values"]["1"] = "sel_yes";
    parameters["invert"]["values"]["0"] = "sel_no";
    if (pureDigital && !middleRail) {
        selectSetup(root, "terminalLoop", group, 0, 50);
        parameters["terminalLoop"]["values"]["0"] = "Normal";
        parameters["terminalLoop"]["values"]["1"] = "sel_terminalLoop";
    }
    if (pureDigital) {
        selectSetup(root, "putOnBlock", group, 0, 60);
        parameters["putOnBlock"]["values"]["0"] = "Normal";
        parameters["putOnBlock"]["values"]["1"] = "sel_putOnBlock";
    }
    // Calibration needs a layout that is not pure digital, so this row never appears together with
    // terminalLoop or putOnBlock.
    if (!pureDigital && middleRail && settings->getTrackType() == TRACK_TYPE_H0) {
        selectSetup(root, "startCalibration", group, 1, 70);
        parameters["startCalibration"]["values"]["0"] = "sel_ready";
        parameters["startCalibration"]["values"]["1"] = "sel_start";
        IProp* connected = object->getValueP("connectedPlug");
        trackplan::PlugView* plug = dynamic_cast<trackplan::PlugView*>(object);
        // The object may lack a connectedPlug parameter or be no PlugView at all, so both pointers
        // are tested before use. The row is offered only when a plug is connected, that is the
        // value is not 0, and the plug reports no notification.
        if (connected != nullptr && connected->asInt() != 0 && plug != nullptr && !plug->getNotification()) {
            selectSetup(root, "connectedPlug", group, 1, 100);
        }
    }
    return 0;
}

int PowerSupplyView::unview(Json::Value& root)
{
    RailroadObject::unview(root);
    const Json::Value* parameters = parameter::JsonConverter::member(root, "parameter");
    // Input without a parameter object is no error: the base class has already read its share, and
    // the occupancy is left alone.
    if (parameters == nullptr || !parameters->isObject()) {
        return 0;
    }
    IProp* occupied = getValueP("occupied");
    // Accepts a null holder, so the calls below can pass on the result of a member lookup
    // unchecked. A missing value requests nothing, and one that is no number is logged and skipped
    // without stopping the remaining lookups.
    auto request = [this, occupied](const Json::Value* holder) {
        const Json::Value* value = holder != nullptr ? parameter::JsonConverter::member(*holder, "value") : nullptr;
        if (value == nullptr) {
            return;
        }
        Json::Value number;
        if (!BrowserValues::inTypeOf(occupied, *value, number)) {
            LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "ID %d: occupancy is no number, skipped",
                   getID());
            return;
        }
        // Only requested, not set: the value takes effect when updateViewObjectModel() accepts it
        // and passes it to the model.
        occupied->request(number.asInt());
    };
    // Members in name order: "state" comes after "states" and wins.
    const Json::Value* states = parameter::JsonConverter::member(*parameters, "states");
    if (states != nullptr && states->isObject()) {
        request(parameter::JsonConverter::member(*states, "def"));
        request(parameter::JsonConverter::member(*states, "shortCircuit"));
    }
    // Without a value in "state", a request made from "states" above stands.
    request(parameter::JsonConverter::member(*parameters, "state"));
    return 0;
}

int PowerSupplyView::initViewObjectModel()
{
    if (!hasViewObjectModel()) {
        return -1;
    }
    PowerSupply& model = *viewObjectModel();
    for (const ModelSetter* setter : INIT_ORDER) {
        IProp* value = getValueP(setter->name);
        if (value != nullptr) {
            // Accepting comes first, so that a value still waiting as a request is the one the
            // model receives.
            value->acceptChange();
            setter->set(model, value->asInt());
        }
    }
    applyIsolators__(false);
    // Observing begins after the settings are in the model, so this registration brings no events
    // for the setters called above.
    observeViewObjectModel_();
    return 0;
}

int PowerSupplyView::updateViewObjectModel()
{
    if (!hasViewObjectModel()) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "powersupply has no viewobjectmodel");
        return -1;
    }
    PowerSupply& model = *viewObjectModel();
    for (const ModelSetter* setter : UPDATE_ORDER) {
        IProp* value = getValueP(setter->name);
        // Only requests go out. Values that processUpdate() stores with setPar() come from the
        // model and need not be sent back to it.
        if (value == nullptr || !value->requested()) {
            continue;
        }
        value->acceptChange();
        // Comparing addresses works because the table points at these very constants; a copied
        // ModelSetter would not match.
        if (setter == &TERMINAL_LOOP) {
            LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "TERMINAL LOOP STATUS IS CHANGED FROM OUTSIDE");
        } else if (setter == &PUT_ON_BLOCK) {
            LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "PUT-ON BLOCK STATUS IS CHANGED FROM OUTSIDE");
        }
        setter->set(model, value->asInt());
        if (setter == &OCCUPIED) {
            // The occupancy is marked as deployed once the model has it, so this change alone does
            // not make a later partial view write it again. The other settings stay undeployed
            // here.
            value->deployChange();
        }
    }
    applyIsolators__(true);
    return -1;
}

void PowerSupplyView::applyIsolators__(bool onlyRequested)
{
    IProp* in = getValueP(IN_ISOLATOR);
    IProp* out = getValueP(OUT_ISOLATOR);
    // Reads the model without a check further down, so callers must have made sure that there is
    // one, as both do.
    if (in == nullptr || out == nullptr || (onlyRequested && !in->requested() && !out->requested())) {
        return;
    }
    // The model takes the two ids in one call, so both are accepted even if only one was
    // requested. With a request of 7 for the in isolator and 4 already held for the out isolator,
    // the model gets 7 and 4.
    in->acceptChange();
    out->acceptChange();
    if (onlyRequested) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "in isolator %d", in->asInt());
    }
    viewObjectModel()->setInAndOutIsolatorIdIfDirectionPositive(in->asInt(), out->asInt());
}

void PowerSupplyView::processUpdate(Observable* observable)
{
    // Notifications from anything but a power supply, or without an event, are ignored.
    PowerSupply* supply = dynamic_cast<PowerSupply*>(observable);
    if (supply == nullptr) {
        return;
    }
    trackplan::PowerSupplyEvent* event = supply->getLastEvent(0);
    if (event == nullptr) {
        return;
    }
    switch (event->get()) {
    case trackplan::POWER_SUPPLY_EVENT_CONSUMPTION_UP:
    case trackplan::POWER_SUPPLY_EVENT_CONSUMPTION_DOWN:
    case trackplan::POWER_SUPPLY_EVENT_TRAIN_ID_CHANGED:
    case trackplan::POWER_SUPPLY_EVENT_OVERLOAD:
        // These events only say that something changed; the state itself is read from the model,
        // so one line serves all four.
        setPar("occupied", static_cast<int>(supply->getConsumptionState()));
        break;
    case trackplan::POWER_SUPPLY_EVENT_HARDWARE_PARAMETER_CHANGED:
        setPar("startCalibration", supply->startCalibration() ? 1 : 0);
        break;
    case trackplan::POWER_SUPPLY_EVENT_ISOLATOR_DEFINED:
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "POWER_SUPPLY_EVENT_ISOLATOR_DEFINED: %d %d",
               supply->getInIsolatorIdIfDirectionPositive(), supply->getOutIsolatorIdIfDirectionPositive());
        // Both ids are stored together, since the event does not tell which of them is new.
        setPar(IN_ISOLATOR, supply->getInIsolatorIdIfDirectionPositive());
        setPar(OUT_ISOLATOR, supply->getOutIsolatorIdIfDirectionPositive());
        break;
    case trackplan::POWER_SUPPLY_EVENT_ACTIVE_CHANGED:
        setPar("active", supply->getActive() ? 1 : 0);
        break;
    default:
        break;
    }
}

} // namespace railroadcontrol
} // namespace norvane
