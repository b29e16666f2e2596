#ifndef NORVANE_COMM_TRUVOOBJECTCONTAINER_H
#define NORVANE_COMM_TRUVOOBJECTCONTAINER_H

#include <json/json.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "comm/IRuvoizable.h"
#include "comm/TObjectKeyIndex.h"
#include "parameter/IContainer.h"
#include "parameter/IdentityChanges.h"
#include "parameter/IPar.h"
#include "parameter/TObjectContainer.h"
#include "parameter/ValueConversion.h"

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
//
// A second index files the elements by kind: type, "subtype" and the
// leading number of "symbolID", each followed the same way. Dialogs that
// list the items of one kind visit those instead of the whole store.
template <typename T>
class TRuvoObjectContainer : public parameter::TObjectContainer<T>,
                             public virtual IRuvoizable,
                             private parameter::IdentityChanges::Listener {
public:
    // A kind value an element does not have, or one that is not asked for.
    static const long UNFILED = LONG_MIN;

    // An element's type, subtype and symbol; UNFILED where it lacks the value.
    struct Kind {
        long type;
        long subtype;
        long symbol;
        bool operator<(const Kind& other) const
        {
            return std::tie(type, subtype, symbol) < std::tie(other.type, other.subtype, other.symbol);
        }
    };

    // One element of a kind group, with its id when it has one.
    struct Filed {
        T element;
        bool hasId;
        long id;
    };

    TRuvoObjectContainer() : index__(), held__(), props__(), kinds__(), indexValid__(true)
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
        Slot* found = index__.find(key__(id, type));
        return found == nullptr ? T() : found->first;
    }

    // Re-enters an element whose id or type may have changed. The index
    // follows such changes by itself; this is for callers that want to be sure.
    void reindex(T element)
    {
        typename std::unordered_map<T, Held>::iterator held = held__.find(element);
        long id = 0;
        long type = 0;
        if (held == held__.end() || !held->second.keyed || !identity__(element, id, type)) {
            indexValid__ = false;
            return;
        }
        rekey__(held, key__(id, type));
    }

    // Calls visit(kind, group), the group a vector of Filed, for every group
    // of elements that may be of this type and subtype (UNFILED for any):
    // those filed under them, and those whose type or subtype the index
    // cannot tell because they lack the value. Groups come in kind order,
    // the elements of one group in no particular order.
    template <typename Visit>
    void visitKind(long type, long subtype, Visit visit)
    {
        if (!indexValid__) {
            rebuild__();
        }
        visitRange__(Kind{UNFILED, UNFILED, UNFILED}, Kind{UNFILED + 1, UNFILED, UNFILED}, visit);
        if (subtype == UNFILED) {
            visitRange__(Kind{type, UNFILED, UNFILED}, Kind{type + 1, UNFILED, UNFILED}, visit);
            return;
        }
        visitRange__(Kind{type, UNFILED, UNFILED}, Kind{type, UNFILED + 1, UNFILED}, visit);
        visitRange__(Kind{type, subtype, UNFILED}, Kind{type, subtype + 1, UNFILED}, visit);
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
    typedef typename TObjectKeyIndex<T>::Slot Slot;
    // What the indexes know of a held element: its key (when it has an id
    // and a type), its kind and the properties that tell a change of them.
    struct Held {
        bool keyed;
        uint64_t key;
        parameter::IProp* id;
        parameter::IProp* type;
        parameter::IProp* subtype;
        parameter::IProp* symbol;
        Kind kind;
        // Where the element stands in its kind group.
        size_t place;
    };
    typedef std::map<Kind, std::vector<Filed>> kinds_t;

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

    static long symbolOf__(parameter::IProp* symbol)
    {
        return parameter::ValueConversion::leadingInt(symbol->asChar());
    }

    // Marks the property so that its changes are told, and maps it to its element.
    void follow__(parameter::IProp* value, T element)
    {
        if (value != nullptr) {
            value->markAsIdentity();
            props__[value] = element;
        }
    }

    void enter__(T element)
    {
        parameter::IProp* idValue = valueOf__(element->id());
        parameter::IProp* typeValue = valueOf__(element->type());
        parameter::IProp* subtypeValue = valueOf__(element->getPar("subtype"));
        parameter::IProp* symbolValue = valueOf__(element->getPar("symbolID"));
        Kind kind{typeValue != nullptr ? typeValue->asInt() : UNFILED,
                  subtypeValue != nullptr ? subtypeValue->asInt() : UNFILED,
                  symbolValue != nullptr ? symbolOf__(symbolValue) : UNFILED};
        bool keyed = idValue != nullptr && typeValue != nullptr;
        uint64_t key = keyed ? key__(idValue->asInt(), typeValue->asInt()) : 0;
        Held& held = held__[element];
        held = Held{keyed, key, idValue, typeValue, subtypeValue, symbolValue, kind, 0};
        for (parameter::IProp* value : {idValue, typeValue, subtypeValue, symbolValue}) {
            follow__(value, element);
        }
        file__(held, element);
        if (keyed) {
            index__.add(key, element);
        }
    }

    void file__(Held& held, T element)
    {
        std::vector<Filed>& group = kinds__[held.kind];
        held.place = group.size();
        group.push_back(Filed{element, held.id != nullptr, held.id != nullptr ? held.id->asInt() : 0});
    }

    // The last element of the group takes the place of the one that leaves.
    void unfile__(const Held& held)
    {
        typename kinds_t::iterator group = kinds__.find(held.kind);
        if (group == kinds__.end() || held.place >= group->second.size()) {
            return;
        }
        std::vector<Filed>& filed = group->second;
        if (held.place + 1 < filed.size()) {
            filed[held.place] = filed.back();
            held__[filed[held.place].element].place = held.place;
        }
        filed.pop_back();
        if (filed.empty()) {
            kinds__.erase(group);
        }
    }

    void refile__(Held& held, T element, const Kind& kind)
    {
        unfile__(held);
        held.kind = kind;
        file__(held, element);
    }

    template <typename Visit>
    void visitRange__(const Kind& from, const Kind& to, Visit& visit)
    {
        typename kinds_t::iterator end = kinds__.lower_bound(to);
        for (typename kinds_t::iterator group = kinds__.lower_bound(from); group != end; ++group) {
            visit(group->first, group->second);
        }
    }

    void leave__(T element)
    {
        typename std::unordered_map<T, Held>::iterator held = held__.find(element);
        if (held == held__.end()) {
            return;
        }
        for (parameter::IProp* value : {held->second.id, held->second.type, held->second.subtype, held->second.symbol}) {
            props__.erase(value);
        }
        unfile__(held->second);
        bool keyed = held->second.keyed;
        uint64_t key = held->second.key;
        held__.erase(held);
        if (keyed) {
            unslot__(element, key);
        }
    }

    // Takes the element out of its key's slot; the next element of the key
    // in list order takes its place.
    void unslot__(T element, uint64_t key)
    {
        Slot* slot = index__.find(key);
        if (slot == nullptr) {
            return;
        }
        if (--slot->count == 0) {
            index__.erase(slot);
            return;
        }
        if (slot->first != element) {
            return;
        }
        for (T other : this->elements) {
            typename std::unordered_map<T, Held>::iterator otherHeld = held__.find(other);
            if (other != element && otherHeld != held__.end() && otherHeld->second.keyed &&
                otherHeld->second.key == key) {
                slot->first = other;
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
        if (index__.add(key, element) > 1) {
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
        Kind kind = held->second.kind;
        if (value == held->second.subtype) {
            kind.subtype = value->asInt();
        } else if (value == held->second.symbol) {
            kind.symbol = symbolOf__(value);
        } else if (value == held->second.type) {
            kind.type = value->asInt();
        }
        if (kind < held->second.kind || held->second.kind < kind) {
            refile__(held->second, element->second, kind);
        } else if (value == held->second.id) {
            kinds__[kind][held->second.place].id = value->asInt();
        }
        if (!held->second.keyed || (value != held->second.id && value != held->second.type)) {
            return;
        }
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
        kinds__.clear();
        indexValid__ = true;
        for (T element : this->elements) {
            enter__(element);
        }
    }

    TObjectKeyIndex<T> index__;
    std::unordered_map<T, Held> held__;
    std::unordered_map<parameter::IProp*, T> props__;
    kinds_t kinds__;
    bool indexValid__;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
