/*
 * Connects a placed track element's parameters with the browser's form and with its element group
 * in the plan. view writes the parameters as JSON, adding rows that depend on the subtype, and
 * unview turns the browser's input into requests, with the type name mapped back to a subtype.
 * initViewObjectModel and updateViewObjectModel push position and rotation into the group, the
 * latter after rebuilding the geometry of a layer transition. Data flows from the parameters to
 * the group only; processUpdate copies nothing back.
 */
#include "railroad/railroadobjects/views/ElementView.h"

#include <algorithm>
#include <climits>
#include <set>

#include "railroad/railroadobjects/views/BrowserInput.h"
#include "railroad/railroadobjects/views/BrowserValues.h"
#include "tools/CLogger.h"
#include "trackplan/elements/Element.h"

namespace norvane {
namespace railroadcontrol {

using parameter::IProp;
using parameter::NORVANE_PAR_NUMBER;
using parameter::NORVANE_PAR_VISIBILITY_INVISIBLE;
using parameter::NORVANE_PAR_VISIBILITY_VISIBLE;
using parameter::VIEW_TYPE_FULL;
using tools::LOG_LEVEL_BASIC;

namespace {

const int LAYER_TRANSITION = 10;
const int BUMPER = 9;

// Subtypes with an item and the connection menu: the turnouts and the layer transition.
const std::set<int> CONNECTABLE_SUBTYPES = {1, 2, 3, 4, 10, 11, 12, 13, 14, 20, 21};


// Made once: every element reads the same names.
const std::map<int, std::string>& subtypeNames()
{
    // Read in both directions: view finds the name by subtype, unviewType__ the subtype by name.
    // The names must therefore stay distinct; of two equal ones the lower subtype would win.
    static const std::map<int, std::string> NAMES = {{1, "1"},
                                                     {2, "2"},
                                                     {3, "3"},
                                                     {4, "4"},
                                                     {5, "straight"},
                                                     {6, "curve"},
                                                     {7, "curve90"},
                                                     {8, "fixedCrossing"},
                                                     {9, "bumper"},
                                                     {10, "layer"},
                                                     {11, "11"},
                                                     {12, "12"},
                                                     {13, "13"},
                                                     {14, "14"},
                                                     {15, "bridge1"},
                                                     {16, "bridge2"},
                                                     {17, "bridge3"},
                                                     {18, "bridge4"},
                                                     {19, "tunnel1"},
                                                     {20, "20"},
                                                     {21, "21"}};
    return NAMES;
}

bool changed(IProp* value)
{
    // A parameter that does not exist counts as unchanged, so callers can pass the result of
    // getValueP untested.
    return value != nullptr && value->undeployed();
}

} // namespace

const std::map<int, std::string>& ElementView::translationMapSubtype() const
{
    return subtypeNames();
}

ElementView::ElementView()
    : PlacedElementView(OBJECT_TYPE_TRACKPLANELEMENT),
      ViewObject<trackplan::ElementGroup>()
{
    addPar("x1", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("y1", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("z1", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("rotation", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("subtype", parameter::NORVANE_PAR_SUBTYPE, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("occupied", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("itemID", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("layer", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    // These two get no row of their own in view, which reads them only to decide on
    // "measureSelectable" for a bumper.
    addPar("connDelimME", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_INVISIBLE);
    addPar("connSigME", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_INVISIBLE);
}

ElementView::~ElementView() = default;

NewObjectStatement ElementView::buildNewObjectStatement()
{
    NewObjectStatement statement(NewObjectStatement::PROCEDURE_NEW_TRACKPLAN_ELEMENT);
    // The values go in by position. z1 and layer are both sent; updateModelPosition__ sets z1 to
    // the layer once a group is bound.
    statement.add(intValue_("subtype"))
        .add(intValue_("x1"))
        .add(intValue_("y1"))
        .add(intValue_("z1"))
        .add(intValue_("rotation"))
        .add(intValue_("itemID"))
        .add(intValue_("layer"));
    return statement;
}

int ElementView::view(Json::Value& root, parameter::view_type_t viewType, IWebObject*)
{
    const bool full = viewType == VIEW_TYPE_FULL;
    viewHeader(root);
    viewDirect("x1", "x1", viewType, root);
    viewDirect("y1", "y1", viewType, root);
    viewDirect("layer", "layer", viewType, root);
    viewDirect("rotation", "rotation", viewType, root);

    const int subtype = intValue_("subtype");
    const bool connectable = CONNECTABLE_SUBTYPES.count(subtype) == 1;
    // The rows below depend on subtype and item, so a change of either sends them again even when
    // the view is not a full one.
    if (full || changed(getValueP("subtype")) || changed(getValueP("itemID"))) {
        if (connectable) {
            root["parameter"]["itemID"] = intValue_("itemID");
            viewSetupType(root, "connector", "select", 1, 1, 1, 0);
            Json::Value& values = root["parameter"]["connector"]["values"];
            values["0"] = "Aufheben";
            values["1"] = "Digital";
            values["2"] = "Handweiche";
        } else if (subtype == BUMPER && intValue_("connDelimME") >= 1 && intValue_("connSigME") > 0) {
            // Sent only when both micro elements are known: connDelimME 1 with connSigME 0 leaves
            // the key out.
            root["parameter"]["measureSelectable"]["value"] = true;
        }
    }
    if (full || changed(getValueP("subtype"))) {
        auto name = subtypeNames().find(subtype);
        // A subtype outside the table goes out as an empty name, so the key is present in either
        // case.
        root["parameter"]["type"]["value"] = name != subtypeNames().end() ? name->second : std::string();
    }
    if (full) {
        root["parameter"]["x2"] = "";
        root["parameter"]["y2"] = "";
    }
    // Stands outside the change tests above, so a connectable element writes its connection menu
    // whatever the view type.
    if (connectable) {
        viewConnectionMenuTpElTpMEl_(root);
    }
    return 0;
}

int ElementView::unview(Json::Value& root)
{
    // The callback brings the browser's type member to unviewType__, since the names it carries
    // are known only to this class.
    unviewPlaced_(root, [this](const Json::Value&, const Json::Value& member) { unviewType__(member); });
    return 0;
}

void ElementView::unviewType__(const Json::Value& member)
{
    std::string webName;
    if (!BrowserValues::typeText(member, webName)) {
        return;
    }
    // The map is keyed by subtype, so the name is searched entry by entry: "curve90" gives 7.
    // typeText turns the integer 11 into "11", so both forms find subtype 11.
    auto found = std::find_if(
        subtypeNames().begin(), subtypeNames().end(),
        [&](const std::pair<const int, std::string>& entry) { return entry.second == webName; });
    if (found == subtypeNames().end()) {
        BrowserInput::skipped("unknown element type skipped:", webName);
        return;
    }
    getValueP("subtype")->request(found->first);
}

int ElementView::initViewObjectModel()
{
    if (!hasViewObjectModel()) {
        return -1;
    }
    viewObjectModel()->setId(getID());
    // Both updates run before either result is tested, so a failure of one does not keep the other
    // from running.
    int position = updateModelPosition__();
    int rotation = updateModelRotation__();
    return position < 0 || rotation < 0 ? -1 : 0;
}

bool ElementView::layerTransitionDifference(int& difference)
{
    const int layer = intValue_("layer");
    const int nextLayer = intValue_("itemID");
    // An itemID of 0 means that no target layer is set. Here, as in the range failure below,
    // difference keeps the caller's value.
    if (nextLayer == 0) {
        return false;
    }
    // Subtracted in long long because two ints can lie further apart than an int holds: 2000000000
    // less -2000000000 is 4000000000. Ordinary layers give a signed step: from layer 2 to 5 it is
    // 3, from 5 to 2 it is -3.
    const long long wide = static_cast<long long>(nextLayer) - layer;
    if (wide < INT_MIN || wide > INT_MAX) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "layer difference beyond range: %d to %d", layer,
               nextLayer);
        return false;
    }
    difference = static_cast<int>(wide);
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "mylayer %d nextlayer %d diff %d", layer, nextLayer,
           difference);
    return true;
}

int ElementView::updateViewObjectModel()
{
    int difference = 0;
    // Only a layer transition gets new geometry, and it gets it before position and rotation are
    // written to the group. Without a target layer the geometry stays as it is, and the two
    // updates still run.
    if (intValue_("subtype") == LAYER_TRANSITION) {
        LOGGER("layer transition added", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        if (layerTransitionDifference(difference)) {
            if (hasViewObjectModel()) {
                // The group builds and owns the new geometry; the one it
                // replaces stays with the group until the group goes, since
                // the analysed nets may still point at its contact points.
                viewObjectModel()->initLayerTransitionType(difference);
            } else {
                LOGGER("no view object model", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            }
        }
    }
    int position = updateModelPosition__();
    int rotation = updateModelRotation__();
    // Without a group both helpers give -1, which also covers the case logged above.
    return position < 0 || rotation < 0 ? -1 : 0;
}

int ElementView::updateModelPosition__()
{
    if (!hasViewObjectModel()) {
        return -1;
    }
    const int layer = intValue_("layer");
    // The layer serves as the third coordinate of the position; x1 and y1 are the cell.
    viewObjectModel()->setPosition(trackplan::TrackplanPosition(getValueP("x1")->asLong(),
                                                                getValueP("y1")->asLong(), layer));
    // Keeps z1 equal to the layer. It is reached only with a group bound, so without one z1 keeps
    // its former value.
    getValueP("z1")->set(layer);
    return 0;
}

int ElementView::updateModelRotation__()
{
    if (!hasViewObjectModel()) {
        return -1;
    }
    viewObjectModel()->setRotation(trackplan::TrackplanRotation(getValueP("rotation")->asDouble()));
    return 0;
}

void ElementView::processUpdate(Observable* observable)
{
    // The cast gives null for a null observable and also for one that is no Element, so the log
    // line can appear for an object that does exist.
    if (dynamic_cast<trackplan::Element*>(observable) == nullptr) {
        LOGGER("Null-Pointer", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    }
}

} // namespace railroadcontrol
} // namespace norvane
