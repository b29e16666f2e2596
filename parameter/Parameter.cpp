/*
 * Keeps the properties of one parameter and sums up their change states for the containers holding
 * it. "value" is built inside the parameter itself, while other properties come from the factory
 * and are filed by name in a map made with the first of them. Properties report back through
 * propertyUndeployed(), propertyRequested() and propertyChanged(), which pass the news on to the
 * holders. Whatever adds or removes a property must also refresh valueAlone__, on which the short
 * ways through acceptChange() and deployChange() rest.
 */
#include "parameter/Parameter.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>

#include "parameter/JsonConverter.h"
#include "parameter/PasswordField.h"
#include "parameter/PropertyClasses.h"
#include "parameter/PropertyFactory.h"
#include "tools/CLogger.h"

namespace norvane {
namespace parameter {

namespace {

const char* const VALUE = "value";
const std::ptrdiff_t VALUE_LENGTH = 5;

} // namespace

// Constructs "value" in valueSpace, so callers first make sure that none lives there; any other
// name gets an instance from the factory. Filing and counting the property is left to adopt__().
// An unknown type gives null and leaves valueMade__ unset.
IProp* Parameter::make__(const char* name, norvane_prop_t type)
{
    if (!isValue__(name)) {
        return PropertyFactory::getInstance(name, type);
    }
    IProp* made = nullptr;
    // `kind` serves for its type alone: it names the class to construct.
    if (!PropertyClasses::with<ValuePlace>(type, [&](auto* kind) {
            made = new (valueSpace) PropertyClasses::ClassOf<decltype(kind)>(VALUE, type);
        })) {
        LOGGER("Propertytype unknown!", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return nullptr;
    }
    valueMade__ = true;
    return made;
}

Parameter::Parameter(const char* name, norvane_prop_t valueType, norvane_par_visibility_t visibility)
    : Parameter(SharedName(name), valueType, visibility)
{
}

Parameter::Parameter(const SharedName& name, norvane_prop_t valueType, norvane_par_visibility_t visibility)
    : name__(name), valueAlone__(false), valueMade__(false), othersMade__(false), databasePar__(false),
      valueType__(static_cast<uint8_t>(valueType)), visibility__(static_cast<uint8_t>(visibility)),
      blockSlot_(0), changedProperties__()
{
    // Adopted without telling holders: a new parameter has none yet.
    make__(VALUE, valueType);
    noteProperties__();
}

Parameter::~Parameter()
{
    // The properties go first, since the walk reads the map that is deleted below. Just one of
    // others__ and name__ is alive, as othersMade__ tells, and just that one is destroyed.
    forEachProperty__([this](const char*, IProp* property) { drop__(property); });
    if (othersMade__) {
        delete others__;
    } else {
        name__.~SharedName();
    }
}

// Moves the name into the new Others before the old one is destroyed; from then on the name is
// kept there and name__ must not be touched.
property_container_t& Parameter::madeProperties__()
{
    if (!othersMade__) {
        Others* others = new Others{name__, property_container_t()};
        name__.~SharedName();
        others__ = others;
        othersMade__ = true;
    }
    return others__->properties;
}

bool Parameter::isValue__(const char* name)
{
    return std::strcmp(name, VALUE) == 0;
}

// Visits "value" once, right before the first other property whose name sorts after it, or last
// when there is none. With "max" and "visible" beside it the order is "max", "value", "visible",
// as if all stood in one map.
template <typename Visit>
void Parameter::forEachProperty__(Visit visit)
{
    IProp* value = value__();
    bool valueDue = value != nullptr;
    property_container_t* others = properties__();
    if (others != nullptr) {
        for (property_container_t::value_type& entry : *others) {
            if (valueDue && entry.first > std::string_view(VALUE)) {
                visit(VALUE, value);
                valueDue = false;
            }
            visit(entry.first.c_str(), entry.second);
        }
    }
    if (valueDue) {
        visit(VALUE, value);
    }
}

// "value" lies in the parameter's own memory, so its destructor is called without freeing
// anything; clearing valueMade__ lets make__() use the place again.
void Parameter::drop__(IProp* property)
{
    if (property != nullptr && property == value__()) {
        property->~IProp();
        valueMade__ = false;
    } else {
        PropertyFactory::deleteInstance(property);
    }
}

const char* Parameter::name()
{
    return text__();
}

// Gives -1 for a null name, a name already taken, a full parameter or an unknown type, and 0 once
// the property is made. Unlike getP() it treats an existing property as a failure.
int Parameter::addP(const char* name, norvane_prop_t type)
{
    if (name == nullptr) {
        return -1;
    }
    if ((isValue__(name) && valueMade__) || other__(name) != nullptr) {
        LOGGER("Property Already exists", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return -1;
    }
    if (full__(name)) {
        return -1;
    }
    IProp* property = make__(name, type);
    if (property == nullptr) {
        return -1;
    }
    adopt__(name, property);
    return 0;
}

int Parameter::delP(const char* name)
{
    if (name == nullptr) {
        return -1;
    }
    const bool value = isValue__(name);
    IProp* property = value ? value__() : other__(name);
    if (property == nullptr) {
        return -1;
    }
    // Uncounted while it still exists, because its states are read from it. Without this the
    // counts would never return to 0 and the holders would go on taking the parameter for changed.
    uncount__(property);
    drop__(property);
    if (!value) {
        properties__()->erase(properties__()->find(name));
    }
    tellHoldersRevised_();
    noteProperties__();
    return 0;
}

// A look-up can add a property: a missing one is made with the type the parameter's value was
// given at creation, so getP("max") on an integer parameter makes an integer "max".
IProp* Parameter::getP(const char* name)
{
    return getP(name, static_cast<norvane_prop_t>(valueType__));
}

// After delP("value") this makes the property anew, by way of getP().
IProp* Parameter::getValueP()
{
    return valueMade__ ? value__() : getP(VALUE);
}

// `type` matters only when the property has to be made; one already held is returned whatever its
// type. Null comes back for a null name, a full parameter or an unknown type.
IProp* Parameter::getP(const char* name, norvane_prop_t type)
{
    if (name == nullptr) {
        return nullptr;
    }
    IProp* held = isValue__(name) ? value__() : other__(name);
    if (held != nullptr) {
        return held;
    }
    if (full__(name)) {
        return nullptr;
    }
    IProp* property = make__(name, type);
    if (property != nullptr) {
        adopt__(name, property);
    }
    return property;
}

// Makes no missing property, unlike getP(), but gives -1 for it.
int Parameter::setP(const char* name, IProp* source)
{
    if (name == nullptr) {
        return -1;
    }
    IProp* property = isValue__(name) ? value__() : other__(name);
    if (property == nullptr) {
        return -1;
    }
    property->set(source);
    return 0;
}

// 32766 others and "value" make 32767 properties, the most an int16_t in ChangeCount can count.
// One more could turn a count negative, and anyUndeployed() would then deny the changes. The
// refusal is logged here, so callers just give up.
bool Parameter::full__(const char* name) const
{
    // The counts of changed properties share a word with the flags.
    const size_t MOST = INT16_MAX - 1;
    const property_container_t* others = properties__();
    if (others == nullptr || others->size() < MOST) {
        return false;
    }
    tools::CLogger::getInstance()->error(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                         "Parameter \"%s\" holds %zu properties: \"%s\" not made", text__(),
                                         MOST, name);
    return true;
}

// To be called after each change to the set of properties: a valueAlone__ left true would make
// acceptChange() and deployChange() pass over the others.
void Parameter::noteProperties__()
{
    valueAlone__ = valueMade__ && (properties__() == nullptr || properties__()->empty());
}

// Never finds "value", which is not filed in the map; callers handle that name themselves.
IProp* Parameter::other__(const char* name) const
{
    const property_container_t* others = properties__();
    if (others == nullptr) {
        return nullptr;
    }
    property_container_t::const_iterator found = others->find(name);
    return found == others->end() ? nullptr : found->second;
}

// Takes the property's states out through the same calls a property uses, so the holders hear of
// it when it was the last changed one.
void Parameter::uncount__(IProp* property)
{
    if (property->undeployed()) {
        propertyUndeployed(-1);
    }
    if (property->requested()) {
        propertyRequested(-1);
    }
}

// Files the property and has it report to this parameter. The holders draw a new revision, since
// forms written earlier lack the property.
void Parameter::adopt__(const char* name, IProp* property)
{
    // "value" is made in its place already.
    if (!isValue__(name)) {
        madeProperties__().emplace(name, property);
    }
    property->countChangesIn(this);
    tellHoldersRevised_();
    noteProperties__();
}

std::string Parameter::listP()
{
    std::string list("Properties: ");
    forEachProperty__([&list](const char* name, IProp* property) {
        list += name;
        list += "=";
        list += property->print();
        list += "; ";
    });
    return list;
}

// Writes "value" alone, under the parameter's name. Every type other than VIEW_TYPE_FULL writes it
// only while it is undeployed.
void Parameter::view(Json::Value& root, view_type_t type)
{
    IProp* value = getP(VALUE);
    if (value == nullptr || (type != VIEW_TYPE_FULL && !value->undeployed())) {
        return;
    }
    // Reached only after the check above, because operator[] creates a missing member: an
    // unchanged parameter leaves no trace in the form.
    Json::Value& entry = root[text__()];
    // For an entry marked in `root` beforehand, the property's own value is not written.
    if (PasswordField::isMarked(entry)) {
        entry[VALUE] = Json::Value("");
        return;
    }
    switch (value->propType()) {
    case NORVANE_PROP_TYPE_STRING:
        entry[VALUE] = Json::Value(value->asChar());
        break;
    case NORVANE_PROP_TYPE_INTEGER:
        entry[VALUE] = Json::Value(value->asInt());
        break;
    case NORVANE_PROP_TYPE_DOUBLE:
        entry[VALUE] = Json::Value(value->asDouble());
        break;
    case NORVANE_PROP_TYPE_BOOL:
        entry[VALUE] = Json::Value(value->asBool());
        break;
    default:
        break;
    }
}

// Browser values reach parameters through the readers of the object.
void Parameter::unview(Json::Value&)
{
}

bool Parameter::visible()
{
    return visibility__ != NORVANE_PAR_VISIBILITY_INVISIBLE;
}

bool Parameter::isDatabasePar()
{
    return databasePar__;
}

// Only stores the flag; the holders are not told and their revision stays.
void Parameter::setDatabasePar(bool databasePar)
{
    databasePar__ = databasePar;
}

// One undeployed property that turns out to be "value" means no other has anything for an update,
// so the map is not walked. With "value" and "max" both undeployed the count is 2 and the general
// way below is taken. An update with nothing undeployed leaves `root` as it was.
int Parameter::jsonize(Json::Value& root, jsonize_type_t type)
{
    IProp* value = value__();
    if (type == JSONIZE_UPDATE && changedProperties__.undeployed() == 1 && value != nullptr && value->undeployed()) {
        if (!root.isNull()) {
            value->jsonize(root[VALUE], type);
            return 0;
        }
        // The common case, a member of its own: copied with the value's
        // member in place, a fraction of a search and an insertion.
        static const Json::Value VALUE_ALONE = [] {
            Json::Value member;
            // StaticString keeps only the pointer to the key, which holds because VALUE lives as
            // long as the program.
            member[Json::StaticString(VALUE)] = Json::Value();
            return member;
        }();
        root.copyPayload(VALUE_ALONE);
        // The copied object has a single member, so begin() is "value".
        value->jsonize(*root.begin(), type);
        return 0;
    }
    if (value != nullptr && isJsonized(type, value->undeployed())) {
        // A literal key is not copied into every form.
        value->jsonize(root[Json::StaticString(VALUE)], type);
    }
    property_container_t* others = properties__();
    if (others == nullptr) {
        return 0;
    }
    for (property_container_t::value_type& entry : *others) {
        IProp* property = entry.second;
        if (isJsonized(type, property->undeployed())) {
            property->jsonize(root[entry.first], type);
        }
    }
    return 0;
}

// Null is taken as nothing to read and gives 0; any other non-object gives -1. From {"value": 5,
// "max": 9} the first member goes to "value" directly, and a missing "max" is made as an integer,
// after its JSON type. A member that gets no property is logged and skipped, and the result is
// still 0.
int Parameter::dejsonize(Json::Value& root)
{
    if (!root.isObject()) {
        if (root.isNull()) {
            return 0;
        }
        tools::CLogger::getInstance()->warning(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                               "Parameter \"%s\": JSON %s instead of an object, skipped",
                                               text__(), JsonConverter::typeName(root));
        return -1;
    }
    const Json::Value::iterator end = root.end();
    for (Json::Value::iterator member = root.begin(); member != end; ++member) {
        const char* keyEnd = nullptr;
        const char* key = member.memberName(&keyEnd);
        // A form mostly carries the value alone: known by its length first.
        bool value = valueMade__ && keyEnd - key == VALUE_LENGTH && std::memcmp(key, VALUE, VALUE_LENGTH) == 0;
        IProp* property = value ? value__() : getP(key, JsonConverter::propTypeOf(*member));
        if (property == nullptr) {
            LOGGER("Property not found", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            continue;
        }
        property->dejsonize(*member);
    }
    return 0;
}

bool Parameter::requested()
{
    return changedProperties__.anyRequested();
}

bool Parameter::undeployed()
{
    return changedProperties__.anyUndeployed();
}

// Returns at once when no property holds a request; otherwise all properties are asked, including
// those without one.
void Parameter::acceptChange()
{
    if (!changedProperties__.anyRequested()) {
        return;
    }
    if (valueAlone__) {
        value__()->acceptChange();
        return;
    }
    forEachProperty__([](const char*, IProp* property) { property->acceptChange(); });
}

void Parameter::refuseChange()
{
    forEachProperty__([](const char*, IProp* property) { property->refuseChange(); });
}

void Parameter::deployChange()
{
    // valueAlone__ is set only while "value" is made, so value__() is not null here.
    if (valueAlone__) {
        value__()->deployChange();
        return;
    }
    forEachProperty__([](const char*, IProp* property) { property->deployChange(); });
}

// Holders count parameters, not properties, so they hear only of the first and the last change:
// with two properties the count goes 0, 1, 2, 1, 0, and they are told true at the first step and
// false at the last.
void Parameter::propertyUndeployed(int delta)
{
    if (changedProperties__.addUndeployed(delta)) {
        tellHolders_(changedProperties__.anyUndeployed());
    }
}

// Works as propertyUndeployed() does; telling the holders of each property would make them count
// this parameter more than once.
void Parameter::propertyRequested(int delta)
{
    if (changedProperties__.addRequested(delta)) {
        tellHoldersRequested_(changedProperties__.anyRequested());
    }
}

// Passed on each time, without counting: every new value makes the forms written by the holders
// out of date.
void Parameter::propertyChanged()
{
    tellHoldersRevised_();
}

} // namespace parameter
} // namespace norvane
