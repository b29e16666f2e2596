/*
 * Moves a placed symbol between its parameters, the browser's JSON and the micro element bound to
 * it. view derives the web type, the connector choices and the measure flag from the subtype;
 * unview lets the base class walk the request and takes back only the type choice, which sets
 * subtype and symbol together. The model steps copy position, rotation and id from the parameters
 * and answer -1 while no micro element is bound, so binding has to come before
 * initViewObjectModel. Later updates leave the id alone.
 */
#include "railroad/railroadobjects/views/MicroElementView.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <set>

#include "parameter/JsonConverter.h"
#include "parameter/ValueConversion.h"
#include "railroad/railroadobjects/TableLookup.h"
#include "railroad/railroadobjects/trackplan/TrackplanItemTables.h"
#include "railroad/railroadobjects/views/BrowserInput.h"
#include "railroad/railroadobjects/views/BrowserValues.h"
#include "railroad/targets.h"
#include "template/Settings.h"
#include "tools/CLogger.h"
#include "tools/TextTools.h"

namespace norvane {
namespace railroadcontrol {

using parameter::IProp;
using parameter::NORVANE_PAR_DECIMAL;
using parameter::NORVANE_PAR_NUMBER;
using parameter::NORVANE_PAR_VISIBILITY_INVISIBLE;
using parameter::NORVANE_PAR_VISIBILITY_VISIBLE;
using parameter::VIEW_TYPE_FULL;
using tools::LOG_LEVEL_BASIC;
using namespace trackplan;

namespace {

// Accessory type of an uncoupling track, the one accessory a measure may end at.
const int UNCOUPLING_TRACK = 14;
// Signal types from here to LAST_SIGN are signs with fixed aspects and no item.
const int FIRST_SIGN = 17;
const int LAST_SIGN = 31;
// Half the width of a cell on the micro grid.
const double HALF_CELL = 120.0;

// Subtypes the browser sees as "signal", with the same connector choices and connection menu. The
// sign test for "itemID" in view looks at MICRO_ELEMENT_SIGNAL alone.
const std::set<int> SIGNAL_SUBTYPES = {MICRO_ELEMENT_SIGNAL, MICRO_ELEMENT_PRESIGN, MICRO_ELEMENT_SIGN2,
                                       MICRO_ELEMENT_SIGN3,  MICRO_ELEMENT_SIGN_STOP, MICRO_ELEMENT_SIGN5,
                                       MICRO_ELEMENT_SIGN6,  MICRO_ELEMENT_SIGN7};


// A missing parameter counts as unchanged, so callers need no null test of their own.
bool changed(IProp* value)
{
    return value != nullptr && value->undeployed();
}

// Keys are counted from 0 in the order of the labels: "Aufheben", "Digital", "Virtuell" get "0",
// "1", "2". A label put in the middle would shift the keys of all that follow.
void connectorChoices(Json::Value& root, std::initializer_list<const char*> labels)
{
    parameter::Parameterisable::viewSetupType(root, "connector", "select", 1, 1, 1, 0);
    Json::Value& values = root["parameter"]["connector"]["values"];
    int key = 0;
    for (const char* label : labels) {
        values[std::to_string(key++)] = label;
    }
}

} // namespace

// Measures from the middle of the cell: 0.5 gives 0, the edges 0.0 and 1.0 give -120 and 120, and
// 0.75 gives 0.25 * 2 * 120 = 60. A place outside the cell is not clamped here.
long MicroElementView::microCoordinate(double place)
{
    return parameter::ValueConversion::toInt((place - 0.5) * 2.0 * HALF_CELL);
}

// Isolator and power feed share the web type "power", so the map tells them apart by the symbol
// the form sends.
MicroElementView::MicroElementView()
    : PlacedElementView(OBJECT_TYPE_TRACKPLANMICROELEMENT),
      ViewObject<MicroElement>(),
      translationMapStringToPowerType__{{"power", MICRO_ELEMENT_POWER}, {"isolator", MICRO_ELEMENT_ISOLATOR}}
{
    addPar("x1", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("y1", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("z1", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    // "x1" and "y1" count whole cells, while "x2" and "y2" are fractions of one and need decimals.
    addPar("x2", NORVANE_PAR_DECIMAL, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("y2", NORVANE_PAR_DECIMAL, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("z2", NORVANE_PAR_DECIMAL, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("x3", NORVANE_PAR_DECIMAL, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("distance", NORVANE_PAR_DECIMAL, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("rotation", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("subtype", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("symbolID", parameter::NORVANE_PAR_TEXT, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("itemID", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("layer", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("connElem", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_INVISIBLE);
}

MicroElementView::~MicroElementView() = default;

NewObjectStatement MicroElementView::buildNewObjectStatement()
{
    // The adds follow the procedure's argument order. The layer goes in twice, once for "z1" and
    // once as itself, so a new element cannot start with the two apart.
    NewObjectStatement statement(NewObjectStatement::PROCEDURE_NEW_TRACKPLAN_MICRO_ELEMENT);
    const int layer = intValue_("layer");
    statement.add(intValue_("subtype"))
        .add(intValue_("x1"))
        .add(intValue_("y1"))
        .add(layer)
        .add(getValueP("x2")->asDouble())
        .add(getValueP("y2")->asDouble())
        .add(getValueP("z2")->asDouble())
        .add(getValueP("x3")->asDouble())
        .add(intValue_("rotation"))
        .add(intValue_("itemID"))
        .add(layer)
        .add(getValueP("symbolID")->asChar())
        .add(intValue_("connElem"));
    return statement;
}

int MicroElementView::view(Json::Value& root, parameter::view_type_t viewType, IWebObject*)
{
    // Whatever root held is replaced by an empty object, and the early return leaves out even the
    // header.
    if (intValue_("connElem") >= 1) {
        root = Json::Value(Json::objectValue);
        return 0;
    }
    const bool full = viewType == VIEW_TYPE_FULL;
    viewHeader(root);
    // Two things are called "type": the symbol, viewed here under that name, and the web type in
    // root["type"], set below from the subtype. unviewType__ reads both again.
    viewValue("symbolID", "type", viewType, root);

    IProp* subtypeValue = getValueP("subtype");
    if (subtypeValue != nullptr) {
        const int subtype = subtypeValue->asInt();
        // A partial view repeats this block only after a change of subtype, because the web type
        // and the connector choices depend on it.
        if (full || changed(subtypeValue)) {
            bool measure = false;
            if (subtype == MICRO_ELEMENT_ISOLATOR || subtype == MICRO_ELEMENT_POWER) {
                root["type"] = "power";
                if (subtype == MICRO_ELEMENT_POWER) {
                    connectorChoices(root, {"Aufheben", "BRIDGE-PEV", "»Belegt« simulieren"});
                }
                // An isolator gets no connector choices, and a measure may end at it only while
                // the settings do not say purely digital.
                measure = subtype == MICRO_ELEMENT_ISOLATOR && !Settings::getInstance()->isPureDigital();
            } else if (SIGNAL_SUBTYPES.count(subtype) == 1) {
                root["type"] = "signal";
                connectorChoices(root, {"Aufheben", "Digital", "Virtuell"});
                measure = true;
            } else if (subtype == MICRO_ELEMENT_ACCESSORY) {
                root["type"] = "accessory";
                connectorChoices(root, {"Aufheben", "Digital", "Virtuell"});
                measure = accessoryType__() == UNCOUPLING_TRACK;
            } else if (subtype == MICRO_ELEMENT_SENSOR) {
                root["type"] = "sensor";
                connectorChoices(root, {"Aufheben", "Konfigurieren"});
                measure = true;
            } else {
                // An unknown subtype goes out as a bare number with no web type chosen, and the
                // log lines record it with the object's id.
                root["parameter"]["type"]["value"] = subtype;
                LOGGER(intValue_("type"), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
                LOGGER("type unknown", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
                LOGGER(subtype, LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
                LOGGER(getID(), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            }
            // Only true is ever written; for other elements the member is left out rather than
            // sent as false.
            if (measure) {
                root["parameter"]["measureSelectable"]["value"] = true;
            }
        }
        if (full || changed(getValueP("itemID"))) {
            // An isolator offers a state in place of an item, starting at 0 with 0 and 1 to choose
            // from.
            if (subtype == MICRO_ELEMENT_ISOLATOR) {
                root["parameter"]["state"]["value"] = 0;
                root["parameter"]["state"]["values"].append(0);
                root["parameter"]["state"]["values"].append(1);
            } else if (subtype != MICRO_ELEMENT_SIGNAL) {
                root["parameter"]["itemID"] = intValue_("itemID");
            } else {
                // The signal kind is the number at the start of the symbol. Both ends of the sign
                // range count as signs: kinds 16 and 32 send their item, 17 and 31 do not.
                const int signalType = parameter::ValueConversion::leadingInt(getValueP("symbolID")->asChar());
                if (signalType < FIRST_SIGN || signalType > LAST_SIGN) {
                    root["parameter"]["itemID"] = intValue_("itemID");
                }
            }
        }
    }
    // "z1" is not sent, since updateModelPosition__ fills it from "layer".
    const char* const directValues[] = {"x1", "y1", "y2", "rotation", "x2", "x3", "layer"};
    for (const char* name : directValues) {
        viewDirect(name, name, viewType, root);
    }
    const int subtype = intValue_("subtype");
    // The menu is written for partial views too, whether or not anything about the connection has
    // changed.
    if (SIGNAL_SUBTYPES.count(subtype) == 1 || subtype == MICRO_ELEMENT_ACCESSORY) {
        viewConnectionMenuTpElTpMEl_(root);
    }
    return 0;
}

int MicroElementView::accessoryType__()
{
    const char* symbol = getValueP("symbolID")->asChar();
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would make
    // a good number fail. The int bounds are tested before the cast because long can be wider than
    // int. Text after the number is accepted: "14b" gives 14, while "b14" gives 0 and a warning.
    errno = 0;
    long number = std::strtol(symbol, &end, 10);
    if (end == symbol || errno == ERANGE || number < INT_MIN || number > INT_MAX) {
        tools::CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                               "ID:%d: String symbolID '%s' nicht in int wandelbar!", getID(),
                                               tools::TextTools::escaped(symbol).c_str());
        return 0;
    }
    return static_cast<int>(number);
}

int MicroElementView::unview(Json::Value& root)
{
    LOGGER("", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    // unviewPlaced_ calls the lambda before it returns, so the captured this outlives its use. The
    // result is 0 even when values were refused.
    unviewPlaced_(root, [this](const Json::Value& request, const Json::Value& member) {
        unviewType__(request, member);
    });
    return 0;
}

void MicroElementView::unviewType__(const Json::Value& request, const Json::Value& member)
{
    LOGGER("", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    std::string symbol;
    // The symbol is stored as it comes: a choice too long for its column is refused whole.
    if (!BrowserValues::typeText(member, symbol) || !BrowserInput::fitsColumn("symbolID", symbol)) {
        // Leaving before any request keeps the old subtype and the old symbol together.
        return;
    }
    LOGGER(tools::TextTools::escaped(symbol), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    // The web type stands beside "parameter" in the request, not inside it.
    const Json::Value* rootType = parameter::JsonConverter::member(request, "type");
    if (rootType != nullptr && rootType->isString()) {
        LOGGER(tools::TextTools::escaped(rootType->asString()), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        IProp* subtype = getValueP("subtype");
        switch (lookupOrEmpty(type_unview_strings, rootType->asString())) {
        case TYPE_POWER:
            // Here the symbol itself decides the subtype: "isolator" requests
            // MICRO_ELEMENT_ISOLATOR. The text is still requested as the symbol below.
            subtype->request(lookupOrEmpty(translationMapStringToPowerType__, symbol));
            break;
        case TYPE_SENSOR:
            subtype->request(static_cast<int>(MICRO_ELEMENT_SENSOR));
            // Sensors are stored by number, so the name from the form is replaced by its number as
            // text before the request below.
            symbol = std::to_string(lookupOrEmpty(translationMapStringToSensorType, symbol));
            break;
        case TYPE_SIGNAL:
            subtype->request(static_cast<int>(MICRO_ELEMENT_SIGNAL));
            break;
        case TYPE_ACCESSORY:
            subtype->request(static_cast<int>(MICRO_ELEMENT_ACCESSORY));
            break;
        default:
            LOGGER("unknown microelement type", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            break;
        }
    } else {
        LOGGER("no object", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    }
    // Reached also when the web type is missing or unknown; then the symbol changes and the
    // subtype stays.
    getValueP("symbolID")->request(symbol.c_str());
}

int MicroElementView::initViewObjectModel()
{
    // Each step runs and keeps its result before they are joined; calls placed directly in the ||
    // chain would stop at the first failure.
    int position = updateModelPosition__();
    int rotation = updateModelRotation__();
    int id = updateId__();
    return position < 0 || rotation < 0 || id < 0 ? -1 : 0;
}

int MicroElementView::updateViewObjectModel()
{
    int position = updateModelPosition__();
    int rotation = updateModelRotation__();
    return position < 0 || rotation < 0 ? -1 : 0;
}

int MicroElementView::updateModelPosition__()
{
    if (!hasViewObjectModel()) {
        return -1;
    }
    const int layer = intValue_("layer");
    // Brings "z1" in line with the layer that goes into the position below.
    getValueP("z1")->set(layer);
    // The cell comes from "x1", "y1" and the layer, the point inside it from "x2" and "y2": 0.5
    // and 1.0 become 0 and 120. The third micro coordinate is fixed at 0, and "z2" has no part in
    // it.
    viewObjectModel()->setPosition(
        TrackplanPosition(intValue_("x1"), intValue_("y1"), layer),
        TrackplanMicroPosition(microCoordinate(getValueP("x2")->asDouble()),
                               microCoordinate(getValueP("y2")->asDouble()), 0));
    return 0;
}

int MicroElementView::updateModelRotation__()
{
    if (!hasViewObjectModel()) {
        return -1;
    }
    viewObjectModel()->setRotation(TrackplanRotation(getValueP("rotation")->asDouble()));
    return 0;
}

int MicroElementView::updateId__()
{
    if (!hasViewObjectModel()) {
        return -1;
    }
    viewObjectModel()->setId(getID());
    return 0;
}

void MicroElementView::processUpdate(Observable* observable)
{
    // The cast gives null both for a null pointer and for an observable of another class, so the
    // log text stands for either. An update from a micro element changes nothing in the view.
    if (dynamic_cast<MicroElement*>(observable) == nullptr) {
        LOGGER("Null-Pointer", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    }
}

} // namespace railroadcontrol
} // namespace norvane
