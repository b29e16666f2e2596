/*
 * Gives an object its named parameters and carries their values to and from the JSON of a web
 * form. ParameterFactory makes the parameters, parameter_ keeps them, and getPar() is the way to
 * them; values are then read and written through the property from getValueP(), which may be null.
 * The view methods write below the "parameter" member of the root, and the unview methods look
 * there for the same fields. What comes from the form is only requested, not set, and an absent
 * field leaves its property alone.
 */
#include "parameter/Parameterisable.h"

#include <cstring>

#include "parameter/JsonConverter.h"
#include "parameter/ParameterFactory.h"
#include "parameter/PasswordField.h"
#include "parameter/ValueConversion.h"
#include "tools/CLogger.h"

namespace norvane {
namespace parameter {

namespace {

// The member of a form entry that holds its value. Writers and readers share it, so a change here
// alters the form's JSON in both directions.
const char* const VALUE = "value";

// The output settings that a plug's item and its railroad object share.
const char* const RELEVANT_PARAMETERS[] = {
    "current",      "voltage",      "brightness", "brightnessUpper", "brightnessLower", "mode",
    "period",       "pulse",        "fadeUpOnce", "fadeDownOnce",    "fadeUpPer",       "fadeDownPer",
    "pwm",          "invert",       "terminalLoop", "putOnBlock",    "pulseBreak",      "pulseDuration",
    "lightType",    "state",        "ac",         "pulseFrequency",  "pulsePercentage",
};

// Names the field and the JSON type but not the value, so what was typed into a form, perhaps a
// password, does not reach the log with this message.
void logUnreadable(const char* field, const Json::Value& value, const char* wanted)
{
    tools::CLogger::getInstance()->warning(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                           "web form field \"%s\": JSON %s cannot be read as %s, skipped", field,
                                           JsonConverter::typeName(value), wanted);
}

// Writes a property's value as the JSON value of its type; an integer shows
// its name from the table where the table has one.
void writeValue(Json::Value& target, IProp* value, const translation_table_t* translationTable)
{
    switch (value->propType()) {
    case NORVANE_PROP_TYPE_STRING:
        target = Json::Value(value->asChar());
        break;
    case NORVANE_PROP_TYPE_INTEGER: {
        int number = value->asInt();
        // With a table that has only 2 as "on", the number 2 is written as "on" and 5 as the
        // number 5. Without a table this is a default iterator that must not be compared, so the
        // test below asks for the table first.
        translation_table_t::const_iterator named =
            translationTable == nullptr ? translation_table_t::const_iterator() : translationTable->find(number);
        if (translationTable != nullptr && named != translationTable->end()) {
            target = Json::Value(named->second);
        } else {
            target = Json::Value(number);
        }
        break;
    }
    case NORVANE_PROP_TYPE_DOUBLE:
        target = Json::Value(value->asDouble());
        break;
    case NORVANE_PROP_TYPE_BOOL:
        target = Json::Value(value->asBool());
        break;
    // Other types leave the target as it was: null, if the caller's operator[] has only just
    // created it.
    default:
        break;
    }
}

// A full view takes every value; the other view types take just those that are still undeployed.
bool emits(view_type_t viewType, IProp* value)
{
    return viewType == VIEW_TYPE_FULL || value->undeployed();
}

// The rules shared by the readers for text, double and bool parameters.
void requestText(IProp* value, const Json::Value& v, const char* field)
{
    const char* text = nullptr;
    if (JsonConverter::toText(v, text)) {
        value->request(text);
    } else {
        logUnreadable(field, v, "a text");
    }
}

void requestDouble(IProp* value, const Json::Value& v, const char* field)
{
    double number = 0.0;
    if (v.isString()) {
        if (ValueConversion::finiteDecimal(v.asCString(), number)) {
            value->request(number);
        } else {
            logUnreadable(field, v, "a decimal number");
        }
    } else if (JsonConverter::toDouble(v, number)) {
        value->request(number);
    } else {
        logUnreadable(field, v, "a number");
    }
}

void requestBool(IProp* value, const Json::Value& v, const char* field)
{
    bool flag = false;
    // A text is never refused here: it counts as true exactly when leadingInt() gives something
    // other than 0.
    if (v.isString()) {
        value->request(ValueConversion::leadingInt(v.asCString()) != 0);
    } else if (JsonConverter::toBool(v, flag)) {
        value->request(flag);
    } else {
        logUnreadable(field, v, "a bool");
    }
}

} // namespace

Parameterisable::Parameterisable() : parameter_() {}

Parameterisable::~Parameterisable() {}

// This and the four methods after it leave the handling of changes to the container, which answers
// and acts for the parameters together.
bool Parameterisable::requested()
{
    return parameter_.requested();
}

bool Parameterisable::undeployed()
{
    return parameter_.undeployed();
}

void Parameterisable::acceptChange()
{
    parameter_.acceptChange();
}

void Parameterisable::refuseChange()
{
    parameter_.refuseChange();
}

void Parameterisable::deployChange()
{
    parameter_.deployChange();
}

// When the factory gives no parameter, the container stays as it was and the caller gets null, so
// the result needs a test before use.
IPar* Parameterisable::addPar(const char* name, norvane_par_t type, norvane_par_visibility_t visibility)
{
    IPar* par = ParameterFactory::getInstance(name, type, visibility);
    if (par != nullptr) {
        parameter_.add(par);
    }
    return par;
}

IPar* Parameterisable::addPar(const std::string& name, norvane_par_t type, norvane_par_visibility_t visibility)
{
    return addPar(name.c_str(), type, visibility);
}

// Makes the parameters in one factory call and adds them in one container call, through an array
// that lives only as long as this method. With a count of 0 its data() may be null.
void Parameterisable::addPars(const ParameterDefinition* definitions, size_t count)
{
    std::vector<IPar*> made(count, nullptr);
    ParameterFactory::getInstances(definitions, count, made.data());
    parameter_.add(made.data(), count);
}

IPar* Parameterisable::getPar(const char* name)
{
    return parameter_.find(name, FIND_CRITERIA_NAME);
}

IPar* Parameterisable::getPar(const std::string& name)
{
    return getPar(name.c_str());
}

// An index at or past countPar() gives null, so a loop over the parameters may also stop at the
// first null.
IPar* Parameterisable::getPar(size_t index)
{
    if (index >= parameter_.elements.size()) {
        return nullptr;
    }
    return parameter_.elements[index];
}

// Taking an int makes getPar(0) an index: with only the size_t and const char* forms, the literal
// 0 would fit both equally well and the call would be ambiguous.
IPar* Parameterisable::getPar(int index)
{
    return index < 0 ? nullptr : getPar(static_cast<size_t>(index));
}

size_t Parameterisable::countPar() const
{
    return parameter_.elements.size();
}

// Null stands for two cases, a missing parameter and a parameter without a value property.
IProp* Parameterisable::getValueP(const char* name)
{
    IPar* par = getPar(name);
    return par == nullptr ? nullptr : par->getValueP();
}

// All setPar() forms end here. V keeps the caller's type, so it selects the overload of
// IProp::set() that is called. The result is 0 once the value was handed over, and -1 when the
// parameter or its property is missing.
template <typename V>
int Parameterisable::setValue__(const char* par, V val)
{
    IPar* found = getPar(par);
    if (found == nullptr) {
        // A null name must not reach %s, whose behaviour is undefined for a null pointer.
        LOGGER(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "ERROR: parameter %s is missing",
               par == nullptr ? "" : par);
        return -1;
    }
    IProp* value = found->getValueP();
    if (value == nullptr) {
        return -1;
    }
    value->set(val);
    return 0;
}

int Parameterisable::setPar(const char* par, int val)
{
    return setValue__(par, val);
}

int Parameterisable::setPar(const char* par, bool val)
{
    return setValue__(par, val);
}

int Parameterisable::setPar(const char* par, double val)
{
    return setValue__(par, val);
}

int Parameterisable::setPar(const char* par, long val)
{
    return setValue__(par, val);
}

int Parameterisable::setPar(const char* par, const std::string& val)
{
    return setValue__(par, val.c_str());
}

// Needed beside the std::string form: without it a text literal would go to the bool overload,
// since the language prefers the built-in conversion of a pointer to bool over making a
// std::string.
int Parameterisable::setPar(const char* par, const char* val)
{
    return setValue__(par, val);
}

// Hands each named property its own current value again through forceRequest(), in the type the
// property has. A name that cannot be served is logged and skipped, and the rest are still
// handled.
void Parameterisable::setParametersPropValueForceRequested(const std::vector<std::string>& namesOfParametersToChange)
{
    tools::CLogger* logger = tools::CLogger::getInstance();
    for (const std::string& name : namesOfParametersToChange) {
        IPar* par = getPar(name.c_str());
        if (par == nullptr) {
            logger->warning(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                            "Parameter mit Name \"%s\" nicht vorhanden", name.c_str());
            continue;
        }
        IProp* value = par->getValueP();
        if (value == nullptr) {
            logger->warning(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                            "Property \"value\" NICHT bei ParameterName \"%s\" vorhanden", name.c_str());
            continue;
        }
        // A request that is already pending stays; the current value is not forced over it.
        if (value->requested()) {
            continue;
        }
        switch (value->propType()) {
        case NORVANE_PROP_TYPE_STRING:
            value->forceRequest(value->asChar());
            break;
        case NORVANE_PROP_TYPE_INTEGER:
            value->forceRequest(value->asInt());
            break;
        case NORVANE_PROP_TYPE_DOUBLE:
            value->forceRequest(value->asDouble());
            break;
        case NORVANE_PROP_TYPE_BOOL:
            value->forceRequest(value->asBool());
            break;
        default:
            logger->warning(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                            "norvane_prop_t %d bei ParameterName \"%s\" wird nicht unterstützt",
                            static_cast<int>(value->propType()), name.c_str());
            break;
        }
    }
}

// Copies one value between two objects, as a request or as a set value depending on requestOnly.
// It gives -1 when an object, the parameter on either side or one of the value properties is
// missing.
int Parameterisable::copyPar(IParameterisable* source, IParameterisable* target, const char* name, bool requestOnly,
                             bool requestedValues)
{
    if (source == nullptr || target == nullptr) {
        return -1;
    }
    IPar* parT = target->getPar(name);
    if (parT == nullptr) {
        return -1;
    }
    IPar* parS = source->getPar(name);
    if (parS == nullptr) {
        return -1;
    }
    IProp* from = parS->getValueP();
    IProp* to = parT->getValueP();
    if (from == nullptr || to == nullptr) {
        return -1;
    }
    // Here the whole property is passed on, and any difference in type is left to the target's
    // request() or set(). The typed switch below serves only the copying of requested values.
    if (!requestedValues) {
        if (requestOnly) {
            to->request(from);
        } else {
            to->set(from);
        }
        return 0;
    }
    // Requested values are not converted between types: from an integer to a text property nothing
    // is copied, and the result is still 0.
    if (from->propType() != to->propType()) {
        return 0;
    }
    switch (from->propType()) {
    case NORVANE_PROP_TYPE_STRING: {
        // The target may be the source itself; keep the text while it is taken.
        std::string text(from->ReqAsChar());
        requestOnly ? to->request(text.c_str()) : to->set(text.c_str());
        break;
    }
    case NORVANE_PROP_TYPE_INTEGER:
        requestOnly ? to->request(from->ReqAsLong()) : to->set(from->ReqAsLong());
        break;
    case NORVANE_PROP_TYPE_DOUBLE:
        requestOnly ? to->request(from->ReqAsDouble()) : to->set(from->ReqAsDouble());
        break;
    case NORVANE_PROP_TYPE_BOOL:
        requestOnly ? to->request(from->ReqAsBool()) : to->set(from->ReqAsBool());
        break;
    default:
        break;
    }
    return 0;
}

void Parameterisable::copyRelevantParameters(IParameterisable* source, IParameterisable* target, bool requestOnly,
                                             bool requestedValues)
{
    // The results are dropped on purpose of the list's breadth: a name that either side lacks is
    // passed over, and the remaining ones are still copied.
    for (const char* name : RELEVANT_PARAMETERS) {
        copyPar(source, target, name, requestOnly, requestedValues);
    }
}

// Finds the "parameter" object and adds it when absent: operator[] inserts a null member, which
// turns into an object on its first named access. Any other kind of value gives null, because
// JsonCpp does not allow named access on an array, text or number. The pointer leads into root, so
// it must not outlive it.
Json::Value* Parameterisable::formFields__(Json::Value& root)
{
    if (!root.isObject() && !root.isNull()) {
        return nullptr;
    }
    Json::Value& fields = root["parameter"];
    if (!fields.isObject() && !fields.isNull()) {
        return nullptr;
    }
    return &fields;
}

// Writes the value to parameter.alias.sub and gives 0, or -1 when nothing was written. With alias
// "mode", sub "value" and the number 3 the result is {"parameter": {"mode": {"value": 3}}}.
int Parameterisable::viewSub(const char* name, const char* alias, const char* sub, view_type_t viewType,
                             Json::Value& root, const translation_table_t* translationTable, int group,
                             const char* setup)
{
    IPar* par = getPar(name);
    if (par == nullptr) {
        LOGGER("Parameter not found!", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        LOGGER(name == nullptr ? "" : name, tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return -1;
    }
    IProp* value = par->getValueP();
    if (value == nullptr || !emits(viewType, value)) {
        return -1;
    }
    Json::Value* fields = formFields__(root);
    if (fields == nullptr || alias == nullptr || sub == nullptr) {
        return -1;
    }
    // operator[] adds a missing alias, so the tests of the parameter and the view type stand
    // before it: a value that is not shown leaves no empty entry behind.
    Json::Value& entry = (*fields)[alias];
    if (!entry.isObject() && !entry.isNull()) {
        return -1;
    }
    // An entry already marked as a password gets an empty text instead of the value. The opposite
    // order, value first and mark later, is dealt with in viewSetupType().
    if (PasswordField::isMarked(entry)) {
        entry[sub] = Json::Value("");
    } else {
        writeValue(entry[sub], value, translationTable);
    }
    if (setup != nullptr) {
        // The values -1, 0 and -1 leave live, index and password as they are in the entry, so a
        // mark made earlier is kept.
        viewSetupType(root, alias, setup, group, -1, 0, -1);
    }
    return 0;
}

// Gives 0 even when viewSub() wrote nothing; a caller that has to know the difference calls
// viewSub() itself.
int Parameterisable::viewValue(const char* name, const char* alias, view_type_t viewType, Json::Value& root,
                               const translation_table_t* translationTable, int group, const char* setup)
{
    viewSub(name, alias, VALUE, viewType, root, translationTable, group, setup);
    return 0;
}

// Writes the value as the entry itself, {"mode": 3}, without a "value" member around it, and
// replaces what stood there. The table and the group are not used, so an integer appears as a
// number. Only a missing parameter gives -1.
int Parameterisable::viewDirect(const char* name, const char* alias, view_type_t viewType, Json::Value& root,
                                const translation_table_t*, int)
{
    IPar* par = getPar(name);
    if (par == nullptr) {
        return -1;
    }
    IProp* value = par->getValueP();
    if (value == nullptr || alias == nullptr || !emits(viewType, value)) {
        return 0;
    }
    Json::Value* fields = formFields__(root);
    if (fields == nullptr) {
        return 0;
    }
    Json::Value& entry = (*fields)[alias];
    if (PasswordField::isMarked(entry)) {
        entry = Json::Value("");
    } else {
        writeValue(entry, value, nullptr);
    }
    return 0;
}

// Appends to the array at parameter.next.alias, so calls for several parameters with one alias
// build a list in the order of the calls: values 4 and 7 give [4, 7].
int Parameterisable::viewNext(const char* name, const char* alias, view_type_t viewType, Json::Value& root)
{
    IPar* par = getPar(name);
    IProp* value = par == nullptr ? nullptr : par->getValueP();
    if (value == nullptr || !emits(viewType, value)) {
        return -1;
    }
    Json::Value* fields = formFields__(root);
    if (fields == nullptr || alias == nullptr) {
        return -1;
    }
    Json::Value& next = (*fields)["next"];
    if (!next.isObject() && !next.isNull()) {
        return -1;
    }
    Json::Value& list = next[alias];
    if (!list.isArray() && !list.isNull()) {
        return -1;
    }
    list.append(Json::Value(value->asInt()));
    return 0;
}

// Puts the state at parameter.states.alias. A missing parameter or property gives -1, while a
// value not shown, or JSON of another shape in the way, gives 0.
int Parameterisable::viewSwitch(const char* name, const char* alias, view_type_t viewType, Json::Value& root,
                                Json::Value& type)
{
    IPar* par = getPar(name);
    IProp* value = par == nullptr ? nullptr : par->getValueP();
    if (value == nullptr) {
        return -1;
    }
    if (!emits(viewType, value)) {
        return 0;
    }
    Json::Value* fields = formFields__(root);
    if (fields == nullptr || alias == nullptr) {
        return 0;
    }
    Json::Value& states = (*fields)["states"];
    if (!states.isObject() && !states.isNull()) {
        return 0;
    }
    Json::Value& entry = states[alias];
    if (!entry.isObject() && !entry.isNull()) {
        return 0;
    }
    entry[VALUE] = Json::Value(value->asInt());
    // Only a full view lists the selectable values, 0 and the given type; a view of changes
    // carries the state alone.
    if (viewType == VIEW_TYPE_FULL) {
        Json::Value& values = entry["values"];
        if (values.isArray() || values.isNull()) {
            values.append(Json::Value(0));
            values.append(type);
        }
    }
    return 0;
}

// Fills the entry's "setup" object. For live and password, -1 means not to write the member, 0
// writes false and a positive number true; an index of 0 is not written either. The result is 0 in
// every case, also when the JSON has another shape and nothing is written.
int Parameterisable::viewSetupType(Json::Value& root, const std::string& alias, const std::string& type, int group,
                                   int live, int index, int password)
{
    Json::Value* fields = formFields__(root);
    if (fields == nullptr) {
        return 0;
    }
    Json::Value& entry = (*fields)[alias];
    if (!entry.isObject() && !entry.isNull()) {
        return 0;
    }
    Json::Value& setup = entry["setup"];
    if (!setup.isObject() && !setup.isNull()) {
        return 0;
    }
    if (type == "none") {
        // Only the type becomes null; group and other settings written earlier stay in the object.
        setup["type"] = Json::Value();
        return 0;
    }
    setup["type"] = Json::Value(type);
    setup["group"] = Json::Value(group);
    if (live >= 0) {
        setup["live"] = Json::Value(live != 0);
    }
    if (index != 0) {
        setup["index"] = Json::Value(index);
    }
    if (password >= 0) {
        setup["password"] = Json::Value(password != 0);
    }
    // Meant for a value that was written before its entry became a password; later writes are
    // caught by the isMarked() tests.
    if (password > 0) {
        PasswordField::blank(entry);
    }
    return 0;
}

int Parameterisable::viewRemoveFormParameter(Json::Value& root, const std::string& alias)
{
    // The "none" branch returns before it reads the group or the other numbers, so the 1 has no
    // effect.
    return viewSetupType(root, alias, "none", 1, -1, 0, -1);
}

// Accepts everything at this level. Each unview method asks it before it makes a request, and
// false leaves the property untouched.
bool Parameterisable::acceptsBrowserValue_(IPar*, const Json::Value&)
{
    return true;
}

// Reads parameter.key.value and requests it from the property, where key is the alias or, without
// one, the name. If any of the three levels is absent, the parameter stays as it is.
void Parameterisable::unviewValue(const char* name, const char* alias, Json::Value& root,
                                  const translation_table_t* translationTable)
{
    if (name == nullptr) {
        return;
    }
    const char* key = alias == nullptr ? name : alias;
    const Json::Value* fields = JsonConverter::member(root, "parameter");
    const Json::Value* entry = fields == nullptr ? nullptr : JsonConverter::member(*fields, key);
    const Json::Value* found = entry == nullptr ? nullptr : JsonConverter::member(*entry, VALUE);
    if (found == nullptr) {
        return;
    }
    const Json::Value& v = *found;
    // The field "type" is kept in the parameter "subtype". Only the lookup is redirected: key was
    // set before and still names the form's field.
    IPar* par = getPar(std::strcmp(name, "type") == 0 ? "subtype" : name);
    if (par == nullptr) {
        LOGGER(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Parameter \"%s\" does not exist", name);
        return;
    }
    IProp* value = par->getValueP();
    if (value == nullptr || !acceptsBrowserValue_(par, v)) {
        return;
    }
    switch (value->propType()) {
    case NORVANE_PROP_TYPE_STRING:
        requestText(value, v, key);
        break;
    case NORVANE_PROP_TYPE_INTEGER: {
        int number = 0;
        if (translationTable != nullptr) {
            std::string text;
            if (v.isString()) {
                text = v.asString();
            } else if (JsonConverter::toInt(v, number)) {
                // A number is compared as text with the names in the table, not with its keys: 3
                // matches an entry named "3", whatever number that entry stands for.
                text = std::to_string(number);
            } else {
                logUnreadable(key, v, "an integer");
                break;
            }
            for (const translation_table_t::value_type& entryOfTable : *translationTable) {
                if (entryOfTable.second == text) {
                    value->request(entryOfTable.first);
                    // A break would only leave the loop and go on to the request of 0 below.
                    return;
                }
            }
            LOGGER(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Translation value not found for %s ",
                   text.c_str());
            value->request(0);
        } else if (v.isString()) {
            value->request(ValueConversion::leadingInt(v.asCString()));
        } else if (v.isNumeric()) {
            if (JsonConverter::toInt(v, number)) {
                value->request(number);
            } else {
                logUnreadable(key, v, "an integer");
            }
        } else {
            // Without a table, a bool, null, array or object requests 0, whereas a number that
            // toInt() cannot take is skipped.
            LOGGER("JSon parameter of incompatible type", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            value->request(0);
        }
        break;
    }
    case NORVANE_PROP_TYPE_DOUBLE:
        requestDouble(value, v, key);
        break;
    case NORVANE_PROP_TYPE_BOOL:
        requestBool(value, v, key);
        break;
    default:
        break;
    }
}

// Counterpart of viewDirect(): the field itself is the value. Unlike unviewValue() it does not
// redirect the name "type".
void Parameterisable::unviewDirect(const char* name, const char* alias, Json::Value& root,
                                   const translation_table_t* translationTable)
{
    if (name == nullptr) {
        return;
    }
    const char* key = alias == nullptr ? name : alias;
    const Json::Value* fields = JsonConverter::member(root, "parameter");
    const Json::Value* found = fields == nullptr ? nullptr : JsonConverter::member(*fields, key);
    if (found == nullptr) {
        return;
    }
    const Json::Value& v = *found;
    IPar* par = getPar(name);
    IProp* value = par == nullptr ? nullptr : par->getValueP();
    if (value == nullptr || !acceptsBrowserValue_(par, v)) {
        return;
    }
    switch (value->propType()) {
    case NORVANE_PROP_TYPE_STRING:
        requestText(value, v, key);
        break;
    case NORVANE_PROP_TYPE_INTEGER:
        if (v.isString()) {
            if (translationTable != nullptr) {
                // Starts at 0, so a text that the table does not have requests 0, here without a
                // log entry.
                int number = 0;
                for (const translation_table_t::value_type& entryOfTable : *translationTable) {
                    if (entryOfTable.second == v.asString()) {
                        number = entryOfTable.first;
                        break;
                    }
                }
                value->request(number);
            } else {
                LOGGER("no translation table to convert string to int given", tools::LOG_LEVEL_BASIC, __FILE__,
                       __LINE__, __FUNCTION__);
                value->request(ValueConversion::leadingInt(v.asCString()));
            }
        } else if (v.isInt()) {
            // A number is taken as it is even when there is a table; only texts are translated.
            value->request(v.asInt());
        } else {
            LOGGER("JSon parameter of incompatible type, setting integer to 0", tools::LOG_LEVEL_BASIC, __FILE__,
                   __LINE__, __FUNCTION__);
            value->request(0);
        }
        break;
    case NORVANE_PROP_TYPE_DOUBLE:
        requestDouble(value, v, key);
        break;
    case NORVANE_PROP_TYPE_BOOL:
        requestBool(value, v, key);
        break;
    default:
        break;
    }
}

// Reads a switch from parameter.states.key, where viewSwitch() writes it. An entry that is not an
// object is logged and skipped.
void Parameterisable::unviewStates(const char* name, const char* alias, Json::Value& root)
{
    if (name == nullptr) {
        return;
    }
    const char* key = alias == nullptr ? name : alias;
    const Json::Value* fields = JsonConverter::member(root, "parameter");
    const Json::Value* states = fields == nullptr ? nullptr : JsonConverter::member(*fields, "states");
    const Json::Value* entry = states == nullptr ? nullptr : JsonConverter::member(*states, key);
    if (entry == nullptr) {
        return;
    }
    IPar* par = getPar(name);
    IProp* value = par == nullptr ? nullptr : par->getValueP();
    if (value == nullptr) {
        return;
    }
    const Json::Value* found = JsonConverter::member(*entry, VALUE);
    if (!entry->isObject()) {
        logUnreadable(key, *entry, "a switch entry");
        return;
    }
    // An entry without a "value" member counts as 0, so it still leads to a request, unlike an
    // entry that is absent altogether.
    const Json::Value v = found == nullptr ? Json::Value(0) : *found;
    if (!acceptsBrowserValue_(par, v)) {
        return;
    }
    int number = 0;
    switch (value->propType()) {
    case NORVANE_PROP_TYPE_STRING:
        requestText(value, v, key);
        break;
    case NORVANE_PROP_TYPE_INTEGER:
        // An unreadable integer is skipped here, where unviewDirect() would request 0, so the
        // switch keeps its state.
        if (JsonConverter::toInt(v, number)) {
            value->request(number);
        } else {
            logUnreadable(key, v, "an integer");
        }
        break;
    case NORVANE_PROP_TYPE_DOUBLE: {
        double real = 0.0;
        if (JsonConverter::toDouble(v, real)) {
            value->request(real);
        } else {
            logUnreadable(key, v, "a number");
        }
        break;
    }
    case NORVANE_PROP_TYPE_BOOL: {
        bool flag = false;
        if (JsonConverter::toBool(v, flag)) {
            value->request(flag);
        } else {
            logUnreadable(key, v, "a bool");
        }
        break;
    }
    default:
        break;
    }
}

} // namespace parameter
} // namespace norvane
