/*
 * Moves an object's values between database rows, the web form and its parameters. Rows are set
 * directly into the parameter values, while browser messages pass through unviewMembers_(), which
 * hands members on as requests; trackplanManagerTask() accepts what is still pending.
 * acceptsBrowserValue_() judges a single browser value and asks admitsBrowserNumber_() about
 * numbers, which a subclass can narrow. Several manager hooks are plain defaults that do nothing
 * and return a fixed answer.
 */
#include "railroad/railroadobjects/RailroadObject.h"

#include <string>

#include "parameter/JsonConverter.h"
#include "parameter/Parameter.h"
#include "railroad/railroadobjects/views/BrowserInput.h"
#include "railroad/railroadobjects/views/BrowserRanges.h"

namespace norvane {
namespace railroadcontrol {

using parameter::IPar;
using parameter::IProp;

RailroadObject::RailroadObject(object_types_t type) : CCommonObject(parameter::CONTAINER_TYPE_SINGLE)
{
    setParValue("type", static_cast<int>(type));
}

RailroadObject::~RailroadObject() = default;

int RailroadObject::readFromDataset(database::CDataset* dataSet)
{
    if (dataSet == nullptr) {
        return 0;
    }
    for (IProp* column : dataSet->elements) {
        if (column == nullptr || std::string(column->name()) == "id") {
            continue;
        }
        IPar* par = getPar(column->name());
        if (par == nullptr) {
            // A row may bring a column for which the object has no parameter yet; it is then made
            // with the column's own type. A later row finds it through getPar() and adds no second
            // one.
            par = new parameter::Parameter(column->name(), column->propType(), parameter::NORVANE_PAR_VISIBILITY_VISIBLE);
            parameter_.add(par);
        }
        IProp* value = par->getP("value");
        if (value != nullptr) {
            value->set(column);
        }
        par->setDatabasePar(true);
    }
    return 0;
}

bool RailroadObject::managerTask()
{
    return false;
}

void RailroadObject::activate()
{
    setActive__(true);
}

void RailroadObject::inactivate()
{
    setActive__(false);
}

bool RailroadObject::managerInterpreter()
{
    return false;
}

bool RailroadObject::trackplanManagerTask()
{
    // Swept every turn: the container counts its requested parameters, so
    // most objects answer here without visiting any.
    if (!parameter_.requested()) {
        return false;
    }
    parameter_.acceptChange();
    return true;
}

const char* RailroadObject::name()
{
    IProp* value = getValueP("name");
    return value != nullptr ? value->asChar() : "";
}

int RailroadObject::view(Json::Value& root, parameter::view_type_t type, IWebObject*)
{
    viewHeader(root);
    // Written into the member in place, so that fields a view has set up
    // before (a password field, say) keep their setup.
    parameter_.view(root["parameter"], type);
    return 0;
}

int RailroadObject::view(Json::Value& root, IPar* par, parameter::view_type_t type)
{
    viewHeader(root);
    Json::Value one;
    if (par != nullptr) {
        par->view(one, type);
    }
    // The member gains one array entry, a null one when par is null, whereas unviewMembers_()
    // reads "parameter" only as an object.
    root["parameter"].append(one);
    return 0;
}

int RailroadObject::unview(Json::Value& root)
{
    unviewMembers_(root, [](const char*, const Json::Value&) { return true; });
    return 0;
}

void RailroadObject::unviewMembers_(Json::Value& root,
                                    const std::function<bool(const char*, const Json::Value&)>& ownHandling)
{
    const Json::Value* parameters = parameter::JsonConverter::member(root, "parameter");
    // A message without a "parameter" object requests nothing, and unview() still returns 0.
    if (parameters == nullptr || !parameters->isObject()) {
        return;
    }
    for (const std::string& name : parameters->getMemberNames()) {
        const Json::Value& member = (*parameters)[name];
        // A bare member such as "speed": 5, or an object without "value", goes to unviewDirect()
        // and ownHandling never sees it; "speed": {"value": 5} is offered to ownHandling first and
        // reaches unviewValue() only on true.
        if (!member.isObject() || !member.isMember("value")) {
            unviewDirect(name.c_str(), nullptr, root);
        } else if (ownHandling(name.c_str(), member)) {
            unviewValue(name.c_str(), nullptr, root);
        }
    }
}

bool RailroadObject::acceptsBrowserValue_(IPar* par, const Json::Value& value)
{
    const std::string name = par->name();
    if (name == "id" || name == "type") {
        BrowserInput::skipped("identity not to be set from the browser:", name);
        return false;
    }
    double number = 0.0;
    // The range check applies only where numberOf() finds a number. A text must also fit its
    // column, so a text read as a number has to pass both checks.
    if (BrowserRanges::numberOf(value, number) && !admitsBrowserNumber_(name, number)) {
        BrowserInput::skipped("value out of range skipped for", name);
        return false;
    }
    return !value.isString() || BrowserInput::fitsColumn(name, value.asString());
}

bool RailroadObject::admitsBrowserNumber_(const std::string&, double)
{
    return true;
}

int RailroadObject::buildBrickCommand(char*)
{
    return 0;
}

int RailroadObject::updateViewObjectModel()
{
    return -1;
}

int RailroadObject::initViewObjectModel()
{
    return -1;
}

void RailroadObject::setActive__(bool active)
{
    IProp* value = getValueP("active");
    // An object without an "active" value ignores the call. Otherwise the request is accepted at
    // once, so the new state does not wait for trackplanManagerTask().
    if (value != nullptr) {
        value->request(active);
        value->acceptChange();
    }
}

} // namespace railroadcontrol
} // namespace norvane
