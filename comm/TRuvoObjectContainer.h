#ifndef NORVANE_COMM_TRUVOOBJECTCONTAINER_H
#define NORVANE_COMM_TRUVOOBJECTCONTAINER_H

#include <json/json.h>

#include <cstdint>
#include <unordered_map>

#include "comm/IRuvoizable.h"
#include "parameter/IContainer.h"
#include "parameter/IPar.h"
#include "parameter/TObjectContainer.h"

namespace norvane {
namespace railroadcontrol {

// The objects (or catalogues) a manager keeps, in insertion order, seen
// through its facet T. It does not own them.
//
// Beside the list it keeps an index by id and type, so finding one object
// among thousands takes constant time: a change for signal 12 must not hit
// turnout 12, so an object is found by both. An element whose id or type
// changes while it is held is re-entered with reindex(); a hit whose id or
// type no longer match rebuilds the index as well.
template <typename T>
class TRuvoObjectContainer : public parameter::TObjectContainer<T>, public virtual IRuvoizable {
public:
    TRuvoObjectContainer() : index__(), keys__(), indexValid__(true) {}
    ~TRuvoObjectContainer() override {}

    TRuvoObjectContainer(const TRuvoObjectContainer&) = delete;
    TRuvoObjectContainer& operator=(const TRuvoObjectContainer&) = delete;

    void add(T element)
    {
        if (element == nullptr) {
            return;
        }
        bool valid = indexValid__;
        parameter::TObjectContainer<T>::add(element);
        indexValid__ = valid;
        if (indexValid__) {
            enter__(element);
        }
    }

    T remove(T element)
    {
        if (element == nullptr) {
            return T();
        }
        bool valid = indexValid__;
        T next = parameter::TObjectContainer<T>::remove(element);
        indexValid__ = valid;
        if (indexValid__) {
            leave__(element);
        }
        return next;
    }

    // The first element, in list order, with this id and type; null when none.
    T findObject(long id, long type)
    {
        if (!indexValid__) {
            rebuild__();
        }
        typename std::unordered_map<uint64_t, T>::iterator found = index__.find(key__(id, type));
        if (found == index__.end()) {
            return T();
        }
        long heldId = 0;
        long heldType = 0;
        if (identity__(found->second, heldId, heldType) && heldId == id && heldType == type) {
            return found->second;
        }
        rebuild__();
        found = index__.find(key__(id, type));
        return found == index__.end() ? T() : found->second;
    }

    // Re-enters an element whose id or type may have changed; a changed one
    // leaves the index to be rebuilt on the next search.
    void reindex(T element)
    {
        typename std::unordered_map<T, uint64_t>::iterator held = keys__.find(element);
        long id = 0;
        long type = 0;
        if (held == keys__.end() || !identity__(element, id, type) || held->second != key__(id, type)) {
            indexValid__ = false;
        }
    }

    // A new container, which the caller deletes, with the elements of the
    // type whose container kind is `container_selector` (CONTAINER_TYPE_ALL
    // counts as CONTAINER_TYPE_SINGLE), in list order.
    TRuvoObjectContainer<T>* get(uint8_t object_type_filter, uint8_t container_selector)
    {
        if (container_selector == parameter::CONTAINER_TYPE_ALL) {
            container_selector = parameter::CONTAINER_TYPE_SINGLE;
        }
        TRuvoObjectContainer<T>* copy = new TRuvoObjectContainer<T>();
        copy->indexValid__ = false;
        for (T element : this->elements) {
            long id = 0;
            long type = 0;
            if (identity__(element, id, type) && type == object_type_filter &&
                element->containerType() == container_selector) {
                copy->elements.push_back(element);
            }
        }
        return copy;
    }

    // Appends every element's inter-manager form to `root`, for the full and
    // the update form only.
    int ruvoize(Json::Value& root, ruvoize_type_t type) override
    {
        if (type != RUVOIZE_FULL && type != RUVOIZE_UPDATE) {
            return 0;
        }
        for (T element : this->elements) {
            Json::Value form;
            element->ruvoize(form, type);
            root.append(form);
        }
        return 0;
    }

    int deruvoize(Json::Value&) override { return 0; }

protected:
    // Any change that passes by add() and remove() leaves the index to be
    // rebuilt on the next search.
    void changing_() override { indexValid__ = false; }

private:
    static uint64_t key__(long id, long type)
    {
        return (static_cast<uint64_t>(static_cast<uint32_t>(id)) << 32) | static_cast<uint32_t>(type);
    }

    static bool valueOf__(parameter::IPar* par, long& value)
    {
        parameter::IProp* property = par != nullptr ? par->getP("value") : nullptr;
        if (property == nullptr) {
            return false;
        }
        value = property->asInt();
        return true;
    }

    // The element's id and type; false when it lacks either.
    static bool identity__(T element, long& id, long& type)
    {
        return valueOf__(element->id(), id) && valueOf__(element->type(), type);
    }

    void enter__(T element)
    {
        long id = 0;
        long type = 0;
        if (!identity__(element, id, type)) {
            return;
        }
        uint64_t key = key__(id, type);
        keys__[element] = key;
        index__.emplace(key, element);
    }

    // Drops the element from the index; the next element of its key in list
    // order takes its place.
    void leave__(T element)
    {
        typename std::unordered_map<T, uint64_t>::iterator held = keys__.find(element);
        if (held == keys__.end()) {
            return;
        }
        uint64_t key = held->second;
        keys__.erase(held);
        typename std::unordered_map<uint64_t, T>::iterator entry = index__.find(key);
        if (entry == index__.end() || entry->second != element) {
            return;
        }
        index__.erase(entry);
        for (T other : this->elements) {
            typename std::unordered_map<T, uint64_t>::iterator otherKey = keys__.find(other);
            if (otherKey != keys__.end() && otherKey->second == key) {
                index__.emplace(key, other);
                return;
            }
        }
    }

    void rebuild__()
    {
        index__.clear();
        keys__.clear();
        indexValid__ = true;
        for (T element : this->elements) {
            enter__(element);
        }
    }

    std::unordered_map<uint64_t, T> index__;
    std::unordered_map<T, uint64_t> keys__;
    bool indexValid__;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
