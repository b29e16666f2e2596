// Feeds one JSON document from outside (a browser's web form, a queue's
// message, a database's stored form) to every reader of the parameter
// library, then writes the forms back out. Whatever the document holds, the
// process goes on, and a stored form reads back to the same form.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include <json/json.h>

#include "parameter/CParameterContainer.h"
#include "parameter/Identifiable.h"
#include "parameter/Subtyped.h"
#include "parameter/TProp.h"
#include "parameter/Typed.h"
#include "parameter/datatypes/DataTypeColorRgb.h"
#include "testsupport/FuzzInput.h"

using namespace norvane::parameter;
using norvane::objecttree::DataTypeColorRgb;

namespace {

// Keeps results alive so the work is not optimised away.
volatile size_t sink;

const translation_table_t DIRECTIONS = {{0, "forward"}, {1, "backward"}};
const translation_table_t LIGHTS = {{0, "off"}, {1, "on"}, {2, "blink"}, {-1, ""}};

struct Field {
    const char* name;
    norvane_par_t kind;
    const translation_table_t* table;
};

// A parameter of every kind the factory makes; "password" is a text whose
// web form is marked as a password.
const Field FIELDS[] = {
    {"velocity", NORVANE_PAR_VELOCITY, nullptr},
    {"label", NORVANE_PAR_TEXT, nullptr},
    {"direction", NORVANE_PAR_DIRECTION, &DIRECTIONS},
    {"flag", NORVANE_PAR_FLAG, nullptr},
    {"state", NORVANE_PAR_STATE, &LIGHTS},
    {"x", NORVANE_PAR_COORDINATE_ABS, nullptr},
    {"number", NORVANE_PAR_NUMBER, nullptr},
    {"decimal", NORVANE_PAR_DECIMAL, nullptr},
    {"color", NORVANE_PAR_COLOR_RGB, nullptr},
    {"bool", NORVANE_PAR_BOOL, nullptr},
    {"nextTurnout", NORVANE_PAR_NEXT_TURNOUT, nullptr},
    {"nextSignal", NORVANE_PAR_NEXT_SIGNAL, nullptr},
    {"states", NORVANE_PAR_STATES, &LIGHTS},
    {"offset", NORVANE_PAR_COORDINATES_REL, nullptr},
    {"pwm", NORVANE_PAR_PWM, nullptr},
    {"password", NORVANE_PAR_TEXT, nullptr},
};

// An object of every mix-in, holding a parameter of every kind with values set.
class Form : public Typed, public Subtyped, public Identifiable {
public:
    Form()
    {
        for (const Field& field : FIELDS) {
            addPar(field.name, field.kind, NORVANE_PAR_VISIBILITY_VISIBLE);
        }
        setPar("id", 7);
        setPar("type", 3);
        setPar("subtype", 2);
        setPar("velocity", 12.5);
        setPar("label", "W1");
        setPar("state", 1);
        setPar("color", 0x102030);
        setPar("flag", true);
        setPar("password", "secret");
        deployChange();
    }

    CParameterContainer& parameters() { return parameter_; }
};

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "ParameterJsonFuzzer: %s\n", what);
    std::abort();
}

// The storage text of a form and its JSON read back, as the database keeps it.
Json::Value stored(CParameterContainer& container)
{
    Json::Value root;
    container.jsonize(root, JSONIZE_FULL);
    Json::Value back;
    if (!Json::Reader().parse(Json::FastWriter().write(root), back)) {
        fail("the storage form is no JSON");
    }
    return back;
}

// Every writer, so that they meet what the readers let in.
void writeForms(Form& form, Json::Value& document)
{
    for (jsonize_type_t type : {JSONIZE_FULL, JSONIZE_UPDATE}) {
        Json::Value root;
        form.parameters().jsonize(root, type);
        sink = sink + Json::FastWriter().write(root).size();
    }
    for (view_type_t type : {VIEW_TYPE_FULL, VIEW_TYPE_UPDATE, VIEW_TYPE_REPLY}) {
        Json::Value root;
        form.parameters().view(root, type);
        // The web-form helpers also write into the browser's own document.
        for (Json::Value* target : {&root, &document}) {
            Json::Value zero(0);
            for (const Field& field : FIELDS) {
                form.viewValue(field.name, field.name, type, *target, field.table, 1, "text");
                form.viewSub(field.name, field.name, "name", type, *target, field.table);
                form.viewDirect(field.name, (std::string("direct-") + field.name).c_str(), type, *target,
                                field.table);
            }
            form.viewNext("nextSignal", "signals", type, *target);
            form.viewNext("nextTurnout", "signals", type, *target);
            form.viewSwitch("state", "light", type, *target, zero);
            Parameterisable::viewSetupType(*target, "password", "text", 1, -1, 0, 1);
            Parameterisable::viewRemoveFormParameter(*target, "pwm");
        }
        sink = sink + Json::FastWriter().write(root).size();
    }
    for (const Field& field : FIELDS) {
        sink = sink + form.getPar(field.name)->listP().size();
    }
}

// The web form as a browser sends it back.
void unview(Form& form, Json::Value& document)
{
    form.parameters().unview(document);
    for (const Field& field : FIELDS) {
        form.unviewValue(field.name, nullptr, document, field.table);
        form.unviewValue(field.name, "alias", document, field.table);
        form.unviewDirect(field.name, nullptr, document, field.table);
        form.unviewDirect(field.name, (std::string("direct-") + field.name).c_str(), document, field.table);
        form.unviewStates(field.name, nullptr, document);
    }
    form.unviewValue("type", nullptr, document);
    form.unviewValue("id", nullptr, document);
}

// The colour components a browser picked, read from the colour parameter.
void useColour(Form& form)
{
    IProp* value = form.getValueP("color");
    int rgb = value->ReqAsInt();
    DataTypeColorRgb colour;
    colour.red(rgb / 65536);
    colour.green(rgb / 256 % 256);
    colour.blue(rgb % 256);
    DataTypeColorRgb copy(colour);
    sink = sink + (copy == colour) + colour.red() + colour.green() + colour.blue();
}

// A property read on its own, for each value type, from the document and its
// members.
void readProperties(Json::Value& document)
{
    TProp<int> number("n", NORVANE_PROP_TYPE_INTEGER);
    TProp<double> real("r", NORVANE_PROP_TYPE_DOUBLE);
    TProp<bool> flag("b", NORVANE_PROP_TYPE_BOOL);
    TProp<const char*> text("t");
    IProp* properties[] = {&number, &real, &flag, &text};
    for (IProp* property : properties) {
        property->dejsonize(document);
        for (Json::Value& member : document) {
            property->dejsonize(member);
        }
        property->acceptChange();
        Json::Value root;
        property->jsonize(root, JSONIZE_FULL);
        sink = sink + std::string(property->print()).size();
    }
}

// The storage form read into a fresh object and into an empty container; a
// stored form read back must give the same form again.
void restore(Json::Value& document)
{
    Form form;
    form.parameters().dejsonize(document);
    form.acceptChange();
    Json::Value first = stored(form.parameters());
    Form again;
    again.parameters().dejsonize(first);
    again.acceptChange();
    if (stored(again.parameters()) != first) {
        fail("an object's stored form reads back to another form");
    }

    CParameterContainer empty;
    empty.dejsonize(document);
    empty.acceptChange();
    Json::Value created = stored(empty);
    CParameterContainer emptyAgain;
    emptyAgain.dejsonize(created);
    emptyAgain.acceptChange();
    if (stored(emptyAgain) != created) {
        fail("a container's stored form reads back to another form");
    }
    Json::Value view;
    empty.view(view, VIEW_TYPE_FULL);
    sink = sink + view.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    norvane::testsupport::quietLogger();
    Json::Value document;
    if (!norvane::testsupport::fuzzJson(data, size, document)) {
        return 0;
    }
    restore(document);
    readProperties(document);

    // A message form of single parameters and the web form, as changes
    // requested on one object.
    Form form;
    for (const Field& field : FIELDS) {
        form.getPar(field.name)->dejsonize(document);
    }
    unview(form, document);
    useColour(form);
    writeForms(form, document);
    form.acceptChange();
    writeForms(form, document);
    form.deployChange();
    return 0;
}
