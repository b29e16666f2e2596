/*
 * Turns digital item sets into JSON objects and back by walking keys and values side by side. The
 * constructor prepares the object to copy and nameOfMember__, on which append and request both
 * rely. A caller first gets the list of values from valuesOf or newSet and then passes it on, in
 * the order of the names.
 */
#include "railroad/railroadobjects/views/ItemSetForm.h"

#include <cstring>

#include "parameter/IPar.h"
#include "parameter/JsonConverter.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

using parameter::IPar;
using parameter::IProp;

ItemSetForm::ItemSetForm(const std::vector<const char*>& names)
    : names__(names), sharedNames__(names.begin(), names.end()), prepared__(Json::objectValue)
{
    for (const char* name : names__) {
        prepared__[Json::StaticString(name)] = 0;
    }
    // For the names "b", "a" the object runs "a", "b", so nameOfMember__ becomes 1, 0.
    for (Json::Value::const_iterator member = prepared__.begin(); member != prepared__.end(); ++member) {
        nameOfMember__.push_back(position(member.name().c_str()));
    }
}

size_t ItemSetForm::position(const char* name) const
{
    size_t position = 0;
    while (position < names__.size() && std::strcmp(names__[position], name) != 0) {
        ++position;
    }
    return position;
}

ItemSet* ItemSetForm::newSet() const
{
    return new ItemSet(*this, sharedNames__);
}

bool ItemSetForm::valuesOf(parameter::Parameterisable& set, std::vector<IProp*>& values) const
{
    // The count is checked first because the shortcut below looks only at the parameters made with
    // the set; one added later would go unnoticed.
    if (set.countPar() != names__.size()) {
        return false;
    }
    values.clear();
    const ItemSet* own = dynamic_cast<const ItemSet*>(&set);
    if (own != nullptr && &own->form() == this) {
        for (IPar* par : own->parameters()) {
            IProp* value = par != nullptr ? par->getValueP() : nullptr;
            if (value == nullptr) {
                return false;
            }
            values.push_back(value);
        }
        return true;
    }
    for (size_t i = 0; i < names__.size(); ++i) {
        IPar* par = set.getPar(i);
        IProp* value = par != nullptr && std::strcmp(par->name(), names__[i]) == 0 ? par->getValueP() : nullptr;
        if (value == nullptr) {
            return false;
        }
        values.push_back(value);
    }
    return true;
}

void ItemSetForm::append(const std::vector<IProp*>& values, Json::Value& objects) const
{
    Json::Value& object = objects.append(prepared__);
    size_t member = 0;
    // The copy runs in the same key order as prepared__, so a counter finds each value.
    for (Json::Value& value : object) {
        Json::Value number(values[nameOfMember__[member++]]->asInt());
        value.swapPayload(number);
    }
}

void ItemSetForm::request(const Json::Value& object, const std::vector<IProp*>& values) const
{
    // Members come in byte order, and so do their names cut at a NUL: the
    // place in the names only moves on.
    size_t member = 0;
    const Json::Value::const_iterator end = object.end();
    for (Json::Value::const_iterator found = object.begin(); found != end; ++found) {
        const char* nameEnd = nullptr;
        const char* name = found.memberName(&nameEnd);
        int order = -1;
        // With names a, c and members b, c, the member b stops at c with a positive order and is
        // left out; then c matches. The place stays put after a match, so a second key that is
        // equal up to its NUL still reaches the same value.
        while (member < nameOfMember__.size() && (order = std::strcmp(names__[nameOfMember__[member]], name)) < 0) {
            ++member;
        }
        int number = 0;
        if (member < nameOfMember__.size() && order == 0 && parameter::JsonConverter::toInt(*found, number)) {
            values[nameOfMember__[member]]->request(number);
        }
    }
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
