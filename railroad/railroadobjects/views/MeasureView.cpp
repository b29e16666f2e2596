/*
 * Keeps a measured distance as seven parameters and carries them between the browser's form and
 * the statement that creates the object. One table pairs each parameter with its web name, and
 * view and unview both walk it, so a value goes out and comes back under the same name. Values
 * from the form become requests, while the statement reads the parameters themselves. As there is
 * no model behind the object, the three model hooks just answer -1.
 */
#include "railroad/railroadobjects/views/MeasureView.h"

#include "parameter/JsonConverter.h"
#include "railroad/railroadobjects/views/BrowserInput.h"
#include "railroad/railroadobjects/views/BrowserValues.h"

namespace norvane {
namespace railroadcontrol {

namespace {

// A parameter and the name the browser knows it by; only the two ends and "manLength" are renamed.
struct MeasureField {
    const char* parameter;
    const char* webName;
};

const MeasureField FIELDS[] = {
    {"startElem", "start"},        {"endElem", "end"},         {"manLength", "length"},
    {"calcLength", "calcLength"},  {"estLength", "estLength"}, {"vHeight", "vHeight"},
    {"numElems", "numElems"},
};

} // namespace

MeasureView::MeasureView() : RailroadObject(OBJECT_TYPE_MEASURE)
{
    using parameter::NORVANE_PAR_DECIMAL;
    using parameter::NORVANE_PAR_VISIBILITY_INVISIBLE;
    addPar("startElem", parameter::NORVANE_PAR_ID, NORVANE_PAR_VISIBILITY_INVISIBLE);
    addPar("endElem", parameter::NORVANE_PAR_ID, NORVANE_PAR_VISIBILITY_INVISIBLE);
    addPar("manLength", NORVANE_PAR_DECIMAL, NORVANE_PAR_VISIBILITY_INVISIBLE);
    addPar("calcLength", NORVANE_PAR_DECIMAL, NORVANE_PAR_VISIBILITY_INVISIBLE);
    addPar("estLength", NORVANE_PAR_DECIMAL, NORVANE_PAR_VISIBILITY_INVISIBLE);
    addPar("vHeight", NORVANE_PAR_DECIMAL, NORVANE_PAR_VISIBILITY_INVISIBLE);
    // A count, yet held as a decimal like the lengths, which is why the statement passes it as a
    // real.
    addPar("numElems", NORVANE_PAR_DECIMAL, NORVANE_PAR_VISIBILITY_INVISIBLE);
}

MeasureView::~MeasureView() = default;

NewObjectStatement MeasureView::buildNewObjectStatement()
{
    // The adds follow the procedure's argument order, with the ends last, not the order of FIELDS.
    NewObjectStatement statement(NewObjectStatement::PROCEDURE_NEW_TRACK_MEASUREMENT);
    statement.add(getValueP("manLength")->asDouble())
        .add(getValueP("calcLength")->asDouble())
        .add(getValueP("estLength")->asDouble())
        .add(getValueP("vHeight")->asDouble())
        .add(getValueP("numElems")->asDouble())
        .add(intValue_("startElem"))
        .add(intValue_("endElem"));
    return statement;
}

int MeasureView::view(Json::Value& root, parameter::view_type_t type, IWebObject*)
{
    for (const MeasureField& field : FIELDS) {
        viewDirect(field.parameter, field.webName, type, root);
    }
    return 0;
}

int MeasureView::unview(Json::Value& root)
{
    const Json::Value* parameters = parameter::JsonConverter::member(root, "parameter");
    // A request without "parameter" is no error: nothing is requested and the result is 0.
    if (parameters == nullptr) {
        return 0;
    }
    for (const MeasureField& field : FIELDS) {
        const Json::Value* given = parameter::JsonConverter::member(*parameters, field.webName);
        if (given == nullptr) {
            continue;
        }
        Json::Value read;
        parameter::IProp* value = getValueP(field.parameter);
        if (BrowserValues::inTypeOf(value, *given, read)) {
            // Both arms of the choice take their common type double, so a whole 250 is requested
            // as 250.0, which is exact for every int.
            value->request(read.isInt() ? read.asInt() : read.asDouble());
        } else {
            // A value of a wrong type costs only itself; the loop goes on with the next field.
            BrowserInput::skipped("measure value of a wrong type skipped:", field.webName);
        }
    }
    return 0;
}

int MeasureView::updateViewObjectModel()
{
    return -1;
}

int MeasureView::initViewObjectModel()
{
    return -1;
}

int MeasureView::createViewObjectModel()
{
    return -1;
}

// The parameter look-up is not const, reading the id changes nothing.
int MeasureView::measureId() const
{
    return const_cast<MeasureView*>(this)->getID();
}

} // namespace railroadcontrol
} // namespace norvane
