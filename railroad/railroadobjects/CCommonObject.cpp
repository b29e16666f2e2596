#include "railroad/railroadobjects/CCommonObject.h"

#include <set>
#include <utility>

#include "parameter/JsonConverter.h"
#include "railroad/railroadobjects/TableLookup.h"
#include "tools/CLogger.h"

namespace norvane {
namespace railroadcontrol {

using parameter::IPar;
using parameter::IProp;
using tools::LOG_LEVEL_BASIC;

namespace {

// Track element kinds that switch and so show as turnouts.
const std::set<int> SWITCHING_ELEMENT_TYPES = {1, 2, 3, 4, 11, 12, 13, 14, 20, 21};

// The inter-manager form with its members in place, which a form walks in
// the order of their keys: copying it costs a fraction of making the
// members one at a time, each a search and an insertion into the form's map.
const Json::Value& formSkeleton()
{
    static const Json::Value skeleton = [] {
        Json::Value form;
        form[Json::StaticString("id")] = 0;
        form[Json::StaticString("parameter")] = Json::Value();
        form[Json::StaticString("type")] = 0;
        return form;
    }();
    return skeleton;
}

// A member of the skeleton takes its number: only the value is exchanged,
// the member has no comments to move.
void setNumber(Json::Value& member, int number)
{
    Json::Value value(number);
    member.swapPayload(value);
}

// Micro element kinds that show as the item they stand for.
const std::unordered_map<int, object_types_t> MICRO_ELEMENT_WEB_TYPES = {
    {1, OBJECT_TYPE_POWERSUPPLY}, {3, OBJECT_TYPE_POWERSUPPLY}, {2, OBJECT_TYPE_SIGNAL},
    {4, OBJECT_TYPE_ACCESSORY},   {15, OBJECT_TYPE_SENSOR},
};

} // namespace

CCommonObject::CCommonObject(parameter::container_type_t containerType)
    : CContainer(containerType), id__("id"), type__("type")
{
    addPar("active", parameter::NORVANE_PAR_BOOL, parameter::NORVANE_PAR_VISIBILITY_INVISIBLE);
    addPar("type", parameter::NORVANE_PAR_TYPE, parameter::NORVANE_PAR_VISIBILITY_INVISIBLE);
    addPar("id", parameter::NORVANE_PAR_TYPE, parameter::NORVANE_PAR_VISIBILITY_INVISIBLE);
}

CCommonObject::~CCommonObject() = default;

NewObjectStatement CCommonObject::buildNewObjectStatement()
{
    return NewObjectStatement();
}

IPar* CCommonObject::type()
{
    return getPar("type");
}

IPar* CCommonObject::id()
{
    return getPar("id");
}

int CCommonObject::ruvoize(Json::Value& root, ruvoize_type_t type)
{
    const parameter::jsonize_type_t parameters = static_cast<parameter::jsonize_type_t>(type);
    if (root.isNull()) {
        root.copyPayload(formSkeleton());
        Json::Value::iterator member = root.begin();
        setNumber(*member, intValue_(id__));
        parameter_.jsonize(*++member, parameters);
        setNumber(*++member, intValue_(type__));
        return 0;
    }
    // Keys that are literals are not copied into every form.
    root[Json::StaticString("id")] = intValue_(id__);
    root[Json::StaticString("type")] = intValue_(type__);
    Json::Value written;
    parameter_.jsonize(written, parameters);
    root[Json::StaticString("parameter")] = std::move(written);
    return 0;
}

int CCommonObject::deruvoize(Json::Value& root)
{
    if (!root.isObject()) {
        return 0;
    }
    const Json::Value* idMember = parameter::JsonConverter::member(root, "id");
    IProp* idValue = getValueP("id");
    if (idValue != nullptr) {
        idValue->set(idMember != nullptr && idMember->isInt() ? idMember->asInt() : 0);
    }
    // Looked up once: every update of every object passes here.
    const Json::Value* parameters = parameter::JsonConverter::member(root, "parameter");
    if (parameters != nullptr && parameters->isObject()) {
        parameter_.dejsonize(const_cast<Json::Value&>(*parameters));
    }
    return 0;
}

bool CCommonObject::trainManagerTask()
{
    return false;
}

target_type_t CCommonObject::target()
{
    return static_cast<target_type_t>(intValue_("target"));
}

void CCommonObject::viewHeader(Json::Value& root)
{
    object_types_t type = static_cast<object_types_t>(intValue_("type"));
    root["id"] = intValue_("id");
    root["target"] = lookupOrEmpty(target_type_view_strings, lookupOrEmpty(object_target_map, type));
    object_types_t shownType = type;
    IProp* subtype = getValueP("subtype");
    if (subtype != nullptr && type == OBJECT_TYPE_TRACKPLANELEMENT &&
        SWITCHING_ELEMENT_TYPES.count(subtype->asInt()) == 1) {
        shownType = OBJECT_TYPE_TURNOUT;
    } else if (subtype != nullptr && type == OBJECT_TYPE_TRACKPLANMICROELEMENT) {
        auto found = MICRO_ELEMENT_WEB_TYPES.find(subtype->asInt());
        if (found != MICRO_ELEMENT_WEB_TYPES.end()) {
            shownType = found->second;
        }
    }
    root["type"] = lookupOrEmpty(object_type_view_strings, shownType);
    IProp* active = getValueP("active");
    root["active"] = active != nullptr ? active->asInt() : 1;
}

int CCommonObject::getID()
{
    return intValue_(id__);
}

void CCommonObject::setParValue(const char* name, const char* value)
{
    IProp* property = valueToSet__(name);
    if (property != nullptr) {
        property->set(value);
    }
}

void CCommonObject::setParValue(const char* name, int value)
{
    IProp* property = valueToSet__(name);
    if (property != nullptr) {
        property->set(value);
    }
}

int CCommonObject::intValue_(const char* name)
{
    IProp* property = getValueP(name);
    return property != nullptr ? property->asInt() : 0;
}

int CCommonObject::intValue_(parameter::ParameterHandle& handle)
{
    IProp* property = handle.value(*this);
    return property != nullptr ? property->asInt() : 0;
}

IProp* CCommonObject::valueToSet__(const char* name)
{
    IProp* property = getValueP(name);
    if (property == nullptr) {
        // The value is left out: it may be a secret.
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "parameter not found");
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "%s", name);
    }
    return property;
}

} // namespace railroadcontrol
} // namespace norvane
