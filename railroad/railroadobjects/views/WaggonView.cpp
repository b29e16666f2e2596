/*
 * Holds a waggon as named parameters and passes them on to the database statement, the browser's
 * JSON and the range check. The constructor declares the parameters and the other methods fetch
 * them by the same text keys, so a renamed key has to change in all of them. Numbers from the
 * browser are judged against a table of ranges. The model side is a stub: nothing is pushed to a
 * model, and an update from an observed object is only logged.
 */
#include "railroad/railroadobjects/views/WaggonView.h"

#include "railroad/railroadobjects/views/BrowserRanges.h"
#include "tools/CLogger.h"

namespace norvane {
namespace railroadcontrol {

using parameter::VIEW_TYPE_FULL;

namespace {

// The two kinds of waggon the form offers.
const BrowserRanges::table_t RANGES = {
    {"subtype", BrowserRanges::oneOf({4, 5})},
    {"length", BrowserRanges::atLeast(0)},
};

} // namespace

WaggonView::WaggonView() : RailroadObject(OBJECT_TYPE_WAGGON)
{
    using parameter::NORVANE_PAR_VISIBILITY_INVISIBLE;
    using parameter::NORVANE_PAR_VISIBILITY_VISIBLE;
    addPar("name", parameter::NORVANE_PAR_TEXT, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("subtype", parameter::NORVANE_PAR_SUBTYPE, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("decoderType", parameter::NORVANE_PAR_DIRECTION, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("address", parameter::NORVANE_PAR_DIRECTION, NORVANE_PAR_VISIBILITY_VISIBLE);
    // Invisible, and view() below writes no row for it, but its value still goes into the
    // statement for a new waggon.
    addPar("track", parameter::NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_INVISIBLE);
    addPar("length", parameter::NORVANE_PAR_DECIMAL, NORVANE_PAR_VISIBILITY_VISIBLE);
}

WaggonView::~WaggonView() = default;

NewObjectStatement WaggonView::buildNewObjectStatement()
{
    // The arguments are added by position, not by name, so the order of the chain is part of the
    // call.
    NewObjectStatement statement(NewObjectStatement::PROCEDURE_NEW_WAGGON);
    statement.add(getValueP("name")->asChar())
        .add(intValue_("subtype"))
        .add(intValue_("decoderType"))
        .add(intValue_("address"))
        .add(intValue_("track"))
        .add(getValueP("length")->asDouble());
    return statement;
}

int WaggonView::view(Json::Value& root, parameter::view_type_t viewType, IWebObject* catalogue)
{
    RailroadObject::view(root, viewType, catalogue);
    viewValue("name", "name", viewType, root, nullptr, 1, "text");
    viewValue("subtype", "type", viewType, root, nullptr, 0, "select");
    viewValue("length", "length", viewType, root, nullptr, 1, "slider");
    if (viewType == VIEW_TYPE_FULL) {
        viewValue("address", "address", viewType, root, nullptr, 1, "slider");
        // A reference into root, so the limits land beside the values that viewValue() wrote. The
        // subtype sits there under its web name "type".
        Json::Value& parameters = root["parameter"];
        parameters["address"]["max"] = 255;
        parameters["address"]["step"] = 1;
        viewValue("decoderType", "decoderType", viewType, root, nullptr, 1, "text");
        parameters["length"]["max"] = 50;
        parameters["length"]["step"] = 0.1;
        // The keys are the subtypes that RANGES admits. A further kind needs an entry in both
        // places.
        parameters["type"]["values"]["4"] = "Personenwagen";
        parameters["type"]["values"]["5"] = "Güterwagen";
    }
    return 0;
}

int WaggonView::initViewObjectModel()
{
    return hasViewObjectModel() ? 0 : -1;
}

int WaggonView::updateViewObjectModel()
{
    // Reports -1 even when a model is bound, unlike initViewObjectModel().
    return -1;
}

bool WaggonView::admitsBrowserNumber_(const std::string& name, double number)
{
    return BrowserRanges::admits(RANGES, name, number);
}

void WaggonView::processUpdate(Observable*)
{
    LOGGER("", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
}

} // namespace railroadcontrol
} // namespace norvane
