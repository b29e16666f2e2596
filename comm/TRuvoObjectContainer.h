#ifndef NORVANE_COMM_TRUVOOBJECTCONTAINER_H
#define NORVANE_COMM_TRUVOOBJECTCONTAINER_H

#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "comm/IRuvoizable.h"
#include "parameter/IContainer.h"
#include "parameter/IdentityChanges.h"
#include "parameter/IPar.h"
#include "parameter/TObjectContainer.h"

namespace norvane {
namespace railroadcontrol {

// The objects (or catalogues) a manager keeps, in insertion order, seen
// through its facet T. It does not own them.
//
// Beside the list it keeps an index by id and type, so finding one object
// among thousands takes constant time: a change for signal 12 must not hit
// turnout 12, so an object is found by both. The index follows a change of
// a held element's id or type however it is made: the element's id and
// type values tell IdentityChanges, which this container listens to.
template <typename T>
class TRuvoObjectContainer : public parameter::TObjectContainer<T>,
                             public virtual IRuvoizable,
                             private parameter::IdentityChanges::Listener {
public:
    TRuvoObjectContainer() : index__(), held__(), props__(), indexValid__(true)
    {
        parameter::IdentityChanges::listen(this);
    }
    ~TRuvoObjectContainer() override { parameter::IdentityChanges::stopListening(this); }

    TRuvoObjectContainer(const TRuvoObjectContainer&) = delete;
    TRuvoObjectContainer& operator=(const TRuvoObjectContainer&) = delete;

    void add(T element)
    {
        if (element == nullptr) {
            return;
        }
        bool valid = indexValid__;
        size_t before = this->elements.size();
        parameter::TObjectContainer<T>::add(element);
        indexValid__ = valid;
        if (indexValid__ && this->elements.size() != before) {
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
        typename std::unordered_map<uint64_t, Slot>::iterator found = index__.find(key__(id, type));
        return found == index__.end() ? T() : found->second.first;
    }

    // Re-enters an element whose id or type may have changed. The index
    // follows such changes by itself; this is for callers that want to be sure.
    void reindex(T element)
    {
        typename std::unordered_map<T, Held>::iterator held = held__.find(element);
        long id = 0;
        long type = 0;
        if (held == held__.end() || !identity__(element, id, type)) {
            indexValid__ = false;
            return;
        }
        rekey__(held, key__(id, type));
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
    // The elements of one key: the first in list order, and how many.
    struct Slot {
        T first;
        size_t count;
    };
    // What the index knows of a held element: its key and the properties
    // that tell a change of it.
    struct Held {
        uint64_t key;
        parameter::IProp* id;
        parameter::IProp* type;
    };

    static uint64_t key__(long id, long type)
    {
        return (static_cast<uint64_t>(static_cast<uint32_t>(id)) << 32) | static_cast<uint32_t>(type);
    }

    static parameter::IProp* valueOf__(parameter::IPar* par)
    {
        return par != nullptr ? par->getP("value") : nullptr;
    }

    // The element's id and type; false when it lacks either.
    static bool identity__(T element, long& id, long& type)
    {
        parameter::IProp* idValue = valueOf__(element->id());
        parameter::IProp* typeValue = valueOf__(element->type());
        if (idValue == nullptr || typeValue == nullptr) {
            return false;
        }
        id = idValue->asInt();
        type = typeValue->asInt();
        return true;
    }

    void enter__(T element)
    {
        parameter::IProp* idValue = valueOf__(element->id());
        parameter::IProp* typeValue = valueOf__(element->type());
        if (idValue == nullptr || typeValue == nullptr) {
            return;
        }
        idValue->markAsIdentity();
        typeValue->markAsIdentity();
        uint64_t key = key__(idValue->asInt(), typeValue->asInt());
        held__[element] = Held{key, idValue, typeValue};
        props__[idValue] = element;
        props__[typeValue] = element;
        Slot& slot = index__[key];
        if (slot.count++ == 0) {
            slot.first = element;
        }
    }

    void leave__(T element)
    {
        typename std::unordered_map<T, Held>::iterator held = held__.find(element);
        if (held == held__.end()) {
            return;
        }
        props__.erase(held->second.id);
        props__.erase(held->second.type);
        uint64_t key = held->second.key;
        held__.erase(held);
        unslot__(element, key);
    }

    // Takes the element out of its key's slot; the next element of the key
    // in list order takes its place.
    void unslot__(T element, uint64_t key)
    {
        typename std::unordered_map<uint64_t, Slot>::iterator slot = index__.find(key);
        if (slot == index__.end()) {
            return;
        }
        if (--slot->second.count == 0) {
            index__.erase(slot);
            return;
        }
        if (slot->second.first != element) {
            return;
        }
        for (T other : this->elements) {
            typename std::unordered_map<T, Held>::iterator otherHeld = held__.find(other);
            if (other != element && otherHeld != held__.end() && otherHeld->second.key == key) {
                slot->second.first = other;
                return;
            }
        }
    }

    // Moves a held element to a new key. Where the key has elements already,
    // list order decides which comes first: the index is made anew.
    void rekey__(typename std::unordered_map<T, Held>::iterator held, uint64_t key)
    {
        if (held->second.key == key) {
            return;
        }
        T element = held->first;
        unslot__(element, held->second.key);
        held->second.key = key;
        Slot& slot = index__[key];
        if (slot.count++ == 0) {
            slot.first = element;
        } else {
            indexValid__ = false;
        }
    }

    // A value read from the property alone: the element itself may be gone
    // while a careless owner still lists it.
    void identityChanged(parameter::IProp* value) override
    {
        if (!indexValid__) {
            return;
        }
        typename std::unordered_map<parameter::IProp*, T>::iterator element = props__.find(value);
        if (element == props__.end()) {
            return;
        }
        typename std::unordered_map<T, Held>::iterator held = held__.find(element->second);
        uint64_t key = held->second.key;
        uint64_t changed = static_cast<uint32_t>(value->asInt());
        key = value == held->second.id ? (changed << 32) | (key & 0xffffffffu) : (key & ~0xffffffffull) | changed;
        rekey__(held, key);
    }

    void rebuild__()
    {
        index__.clear();
        held__.clear();
        props__.clear();
        indexValid__ = true;
        for (T element : this->elements) {
            enter__(element);
        }
    }

    std::unordered_map<uint64_t, Slot> index__;
    std::unordered_map<T, Held> held__;
    std::unordered_map<parameter::IProp*, T> props__;
    bool indexValid__;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
