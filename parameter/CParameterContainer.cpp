#include "parameter/CParameterContainer.h"

#include "parameter/JsonConverter.h"
#include "parameter/Parameter.h"
#include "tools/CLogger.h"

namespace norvane {
namespace parameter {

CParameterContainer::CParameterContainer() : TObjectContainer<IPar*>(), IJsonizable(), IChangable() {}

CParameterContainer::CParameterContainer(const CParameterContainer& other)
    : TObjectContainer<IPar*>(other), IJsonizable(), IChangable()
{
    holdAll__();
}

CParameterContainer& CParameterContainer::operator=(const CParameterContainer& other)
{
    if (this != &other) {
        // Hold the new ones before letting go of the old, which may be the same.
        CParameterContainer previous(*this);
        releaseAll__();
        TObjectContainer<IPar*>::operator=(other);
        holdAll__();
    }
    return *this;
}

CParameterContainer::~CParameterContainer()
{
    releaseAll__();
}

void CParameterContainer::hold__(IPar* par)
{
    ++par->holders__;
}

void CParameterContainer::release__(IPar* par, bool deleteLast)
{
    if (par->holders__ == 0) {
        return;
    }
    if (--par->holders__ == 0 && deleteLast) {
        delete par;
    }
}

void CParameterContainer::holdAll__()
{
    for (IPar* par : elements) {
        hold__(par);
    }
}

void CParameterContainer::releaseAll__()
{
    for (IPar* par : elements) {
        release__(par, true);
    }
}

void CParameterContainer::add(IPar* par)
{
    long before = size();
    TObjectContainer<IPar*>::add(par);
    if (size() > before) {
        hold__(par);
    }
}

IPar* CParameterContainer::remove(IPar* par)
{
    long before = size();
    IPar* next = TObjectContainer<IPar*>::remove(par);
    if (size() < before) {
        release__(par, false);
    }
    return next;
}

int CParameterContainer::jsonize(Json::Value& root, jsonize_type_t type)
{
    for (iterator_ = elements.begin(); iterator_ != elements.end(); ++iterator_) {
        IPar* par = *iterator_;
        if (isJsonized(type, par->undeployed())) {
            par->jsonize(root[par->name()], type);
        }
    }
    return 0;
}

int CParameterContainer::dejsonize(Json::Value& root)
{
    if (!root.isObject()) {
        if (root.isNull()) {
            return 0;
        }
        tools::CLogger::getInstance()->warning(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                               "parameters: JSON %s instead of an object, skipped",
                                               JsonConverter::typeName(root));
        return -1;
    }
    for (Json::Value::iterator member = root.begin(); member != root.end(); ++member) {
        const char* end = nullptr;
        const char* name = member.memberName(&end);
        IPar* par = find(name, FIND_CRITERIA_NAME);
        if (par == nullptr) {
            const Json::Value* value = JsonConverter::member(*member, "value");
            norvane_prop_t type = value == nullptr ? NORVANE_PROP_TYPE_UNKNOWN : JsonConverter::propTypeOf(*value);
            if (type == NORVANE_PROP_TYPE_UNKNOWN) {
                LOGGER("Parameter not found", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
                continue;
            }
            par = new Parameter(name, type, NORVANE_PAR_VISIBILITY_VISIBLE);
            add(par);
        }
        par->dejsonize(*member);
    }
    return 0;
}

bool CParameterContainer::requested()
{
    for (iterator_ = elements.begin(); iterator_ != elements.end(); ++iterator_) {
        if ((*iterator_)->requested()) {
            return true;
        }
    }
    return false;
}

bool CParameterContainer::undeployed()
{
    for (iterator_ = elements.begin(); iterator_ != elements.end(); ++iterator_) {
        if ((*iterator_)->undeployed()) {
            return true;
        }
    }
    return false;
}

void CParameterContainer::acceptChange()
{
    for (iterator_ = elements.begin(); iterator_ != elements.end(); ++iterator_) {
        (*iterator_)->acceptChange();
    }
}

void CParameterContainer::refuseChange()
{
    for (iterator_ = elements.begin(); iterator_ != elements.end(); ++iterator_) {
        (*iterator_)->refuseChange();
    }
}

void CParameterContainer::deployChange()
{
    for (iterator_ = elements.begin(); iterator_ != elements.end(); ++iterator_) {
        (*iterator_)->deployChange();
    }
}

void CParameterContainer::view(Json::Value& root, view_type_t type)
{
    for (iterator_ = elements.begin(); iterator_ != elements.end(); ++iterator_) {
        if ((*iterator_)->visible()) {
            (*iterator_)->view(root, type);
        }
    }
}

void CParameterContainer::unview(Json::Value& root)
{
    if (!root.isObject()) {
        if (!root.isNull()) {
            tools::CLogger::getInstance()->warning(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                                   "web form: JSON %s instead of an object, skipped",
                                                   JsonConverter::typeName(root));
        }
        return;
    }
    for (Json::Value::iterator member = root.begin(); member != root.end(); ++member) {
        const char* end = nullptr;
        const char* name = member.memberName(&end);
        if (std::string(name, end) == "states") {
            if (!member->isObject()) {
                continue;
            }
            for (Json::Value::iterator state = member->begin(); state != member->end(); ++state) {
                IPar* par = find(state.memberName(&end), FIND_CRITERIA_NAME);
                if (par != nullptr) {
                    par->unview(*state);
                }
            }
            continue;
        }
        IPar* par = find(name, FIND_CRITERIA_NAME);
        if (par == nullptr) {
            LOGGER("Parameter not found..", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            LOGGER(name, tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            continue;
        }
        par->unview(*member);
    }
}

} // namespace parameter
} // namespace norvane
