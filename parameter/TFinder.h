/*
 * Finds the first element of a list that matches a name, an id or a type. A search stores the
 * wanted key in one of three comparators, walks the list from the front and returns the first
 * element accepted, or T() when there is none. The comparators stay in the finder and are set anew
 * before each walk, so one finder must not run two searches at once. TObjectContainer makes its
 * finder when first needed but answers name searches itself; ptrComparator serves that container's
 * own lookup of an element.
 */
#ifndef NORVANE_PARAMETER_TFINDER_H
#define NORVANE_PARAMETER_TFINDER_H

#include <cstddef>

#include "parameter/ElementList.h"
#include "parameter/IIdentifiable.h"
#include "parameter/INamed.h"
#include "parameter/IPar.h"
#include "parameter/ITyped.h"
#include "parameter/TVal.h"
#include "tools/CLogger.h"

namespace norvane {
namespace parameter {

// The criterion must fit the argument of find(): a text goes with NAME, a number with ID or TYPE.
// A wrong pairing is logged and finds nothing.
enum find_criteria_t {
    FIND_CRITERIA_NAME = 0,
    FIND_CRITERIA_ID = 1,
    FIND_CRITERIA_TYPE = 2
};

// Accepts an object whose name equals the stored text exactly.
class nameComparator {
public:
    nameComparator() : name__() {}

    // A null text keeps the text set before.
    void set(const char* name) { name__.set(name); }

    // A literal nullptr has no pointee type from which the template below could deduce Named, so
    // it needs an overload of its own.
    bool operator()(std::nullptr_t) { return false; }
    template <typename Named>
    bool operator()(Named* object)
    {
        return object != nullptr && name__ == object->name();
    }

private:
    TVal<const char*> name__;
};

// Accepts an object whose "id" parameter holds the stored id.
class idComparator {
public:
    idComparator() : id__() {}

    void set(long id) { id__.set(id); }

    bool operator()(IIdentifiable* object)
    {
        if (object == nullptr) {
            return false;
        }
        IPar* par = object->id();
        if (par == nullptr) {
            LOGGER("No Parameter 'id' found!", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            return false;
        }
        IProp* value = par->getP("value");
        if (value == nullptr) {
            LOGGER("No Property 'value' found!", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            return false;
        }
        // The "value" property must be numeric, as a text property answers asInt() with stop_().
        // The int is widened to long here, so a stored id beyond int's range matches nothing.
        return value->asInt() == id__.get();
    }

private:
    TVal<long> id__;
};

// Accepts an object whose "type" parameter holds the stored type.
class typeComparator {
public:
    typeComparator() : type__() {}

    void set(long type) { type__.set(type); }

    bool operator()(ITyped* object)
    {
        if (object == nullptr) {
            return false;
        }
        IPar* par = object->type();
        // Unlike idComparator, this one passes over an element without the parameter silently.
        if (par == nullptr) {
            return false;
        }
        IProp* value = par->getP("value");
        return value != nullptr && value->asInt() == type__.get();
    }

private:
    TVal<long> type__;
};

// Accepts the very element given (for pointers: the same object).
template <typename T>
class ptrComparator {
public:
    // Keeps only the address, so the element must outlive the comparator. TObjectContainer::find_
    // passes the address of its own by-value argument, which lives until the search returns.
    explicit ptrComparator(T* element) : ptr__(element) {}

    bool operator()(const T& candidate) const { return candidate == *ptr__; }

private:
    T* ptr__;
};

// Searches a container's list by name, id or type, from the front.
template <typename T>
class TFinder {
public:
    // The list is not owned and must outlive the finder; each search walks its current content.
    explicit TFinder(typename ElementList<T>::type* elements) : elements__(elements), nameC__(), idC__(), typeC__() {}

    T find(const char* text, find_criteria_t criterion)
    {
        switch (criterion) {
        case FIND_CRITERIA_NAME:
            return findByName__(text);
        case FIND_CRITERIA_ID:
            LOGGER("Error! TFinder: Criteria \"ID\" not defined for argument of const char*", tools::LOG_LEVEL_BASIC,
                   __FILE__, __LINE__, __FUNCTION__);
            return T();
        case FIND_CRITERIA_TYPE:
            LOGGER("Error! TFinder: Criteria 'TYPE' not defined for argument of const char*",
                   tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            return T();
        default:
            return T();
        }
    }

    // Both numeric searches are compiled with this method, so T must convert to IIdentifiable* as
    // well as to ITyped*.
    T find(int number, find_criteria_t criterion)
    {
        switch (criterion) {
        case FIND_CRITERIA_ID:
            return findById__(number);
        case FIND_CRITERIA_TYPE:
            return findByType__(number);
        case FIND_CRITERIA_NAME:
            LOGGER("Error! TFinder: Criteria 'NAME' not defined for a numeric argument", tools::LOG_LEVEL_BASIC,
                   __FILE__, __LINE__, __FUNCTION__);
            return T();
        default:
            return T();
        }
    }

private:
    template <typename C>
    T firstAccepted__(C& comparator)
    {
        for (T& element : *elements__) {
            if (comparator(element)) {
                return element;
            }
        }
        return T();
    }

    T findByName__(const char* name)
    {
        // Setting null would keep the name of the previous search, and the walk would then look
        // for that one.
        if (name == nullptr) {
            return T();
        }
        nameC__.set(name);
        return firstAccepted__(nameC__);
    }

    T findById__(long id)
    {
        idC__.set(id);
        return firstAccepted__(idC__);
    }

    T findByType__(long type)
    {
        typeC__.set(type);
        return firstAccepted__(typeC__);
    }

    typename ElementList<T>::type* elements__;
    nameComparator nameC__;
    idComparator idC__;
    typeComparator typeC__;
};

} // namespace parameter
} // namespace norvane

#endif
