/*
 * Collects the state ids each subtype can take, from dataset rows or catalogue JSON, and answers
 * queries on them. Both sources end in addState__, which drops repeats and leaves ownership of the
 * State with states__ while the entry gets a bare pointer. Rows add to what is there, whereas
 * deruvoize empties the entries first.
 */
#include "railroad/railroadobjects/catalogues/StateCatalogue.h"

#include "tools/CLogger.h"

namespace norvane {
namespace railroadcontrol {

using parameter::FIND_CRITERIA_NAME;
using parameter::IProp;
using statemachine::State;
using statemachine::Statemachine;
using tools::LOG_LEVEL_BASIC;

StateCatalogue::StateCatalogue(catalogue_types_t type) : RoCatalogue(type), states__() {}

StateCatalogue::~StateCatalogue() = default;

int StateCatalogue::readFromDataset(database::CDataset* dataSet)
{
    IProp* type = dataSet != nullptr ? dataSet->find("type", FIND_CRITERIA_NAME) : nullptr;
    IProp* state = dataSet != nullptr ? dataSet->find("state", FIND_CRITERIA_NAME) : nullptr;
    if (type == nullptr || state == nullptr) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "%s: row without \"type\" or \"state\" skipped", name());
        return 0;
    }
    addState__(entry_(type->asInt()), state->asInt());
    return 0;
}

int StateCatalogue::ruvoize(Json::Value& root, ruvoize_type_t)
{
    ruvoizeElements_(root, [](Json::Value& element, Statemachine& entry) {
        entry.statelist()->ruvoize(element["values"]);
    });
    return 0;
}

int StateCatalogue::deruvoize(Json::Value& root)
{
    // Only the entries go. states__ is left alone, so State pointers handed out earlier stay
    // valid, and the vector grows with each refill.
    clear_();
    const Json::Value elements = elementsOf_(root);
    for (const Json::Value& element : elements) {
        // An element without an int "type" is filed under key 0, not skipped.
        Statemachine* entry = entry_(keyOf_(element, 0));
        const Json::Value& values = element.isObject() ? element["values"] : Json::Value::nullSingleton();
        if (!values.isArray()) {
            continue;
        }
        for (Json::ArrayIndex i = 0; i < values.size(); ++i) {
            if (values[i].isInt()) {
                addState__(entry, values[i].asInt());
            } else {
                LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "%s: state id that is no integer skipped",
                       name());
            }
        }
    }
    deruvoizeId_(root);
    return 0;
}

void StateCatalogue::view(Json::Value& root, int key, parameter::view_type_t)
{
    Statemachine* entry = get(key);
    if (entry != nullptr) {
        entry->statelist()->ruvoize(root);
    }
}

bool StateCatalogue::admits(int key, int id)
{
    Statemachine* entry = get(key);
    if (entry == nullptr) {
        return true;
    }
    State probe(id);
    return entry->statelist()->count(&probe) != 0;
}

void StateCatalogue::addState__(Statemachine* entry, int id)
{
    // The list compares by id, not by address, so a temporary State is enough to look one up.
    State probe(id);
    if (entry->statelist()->count(&probe) != 0) {
        return;
    }
    // Owned before it is shared: the entry's pointer relies on states__ keeping the object.
    states__.emplace_back(new State(id));
    entry->addState(states__.back().get());
}

} // namespace railroadcontrol
} // namespace norvane
