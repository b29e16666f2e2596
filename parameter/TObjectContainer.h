#ifndef NORVANE_PARAMETER_TOBJECTCONTAINER_H
#define NORVANE_PARAMETER_TOBJECTCONTAINER_H

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>

#include "parameter/ElementList.h"
#include "parameter/TFinder.h"
#include "parameter/ValueConversion.h"

namespace norvane {
namespace parameter {

// Ordered registry of objects with a name index and a finder. It never
// deletes its elements; copies hold the very same objects.
template <typename T>
class TObjectContainer {
public:
    TObjectContainer() : elements(), namedElements(), iterator_(elements.begin()), finder__(nullptr) {}

    TObjectContainer(const TObjectContainer& other)
        : elements(other.elements), namedElements(other.namedElements), iterator_(elements.begin()), finder__(nullptr)
    {
    }

    TObjectContainer& operator=(const TObjectContainer& other)
    {
        if (this != &other) {
            elements = other.elements;
            namedElements = other.namedElements;
            iterator_ = elements.begin();
        }
        return *this;
    }

    virtual ~TObjectContainer() { delete finder__; }

    // An element already held is not added again; under a name already
    // indexed the index keeps the newer element, the list keeps both.
    void add(T element)
    {
        if constexpr (std::is_pointer<T>::value) {
            if (element == nullptr) {
                return;
            }
        }
        changing_();
        iterator_ = find_(element);
        if (iterator_ != elements.end()) {
            return;
        }
        append_(element);
    }

    T find(const char* name, find_criteria_t criterion)
    {
        if (criterion != FIND_CRITERIA_NAME) {
            return lazyFinder__()->find(name, criterion);
        }
        if (name == nullptr) {
            return T();
        }
        return findNamed_(name);
    }

    T find(const std::string& name, find_criteria_t criterion) { return find(name.c_str(), criterion); }

    T find(long number, find_criteria_t criterion)
    {
        return lazyFinder__()->find(ValueConversion::toInt(number), criterion);
    }

    // Takes the element out of list and index; gives the element that now
    // stands at its place, or null.
    T remove(T element)
    {
        if constexpr (std::is_pointer<T>::value) {
            if (element == nullptr) {
                return T();
            }
        }
        changing_();
        const char* name = element->name();
        if (name != nullptr) {
            forgetName_(name);
        }
        typename ElementList<T>::type::iterator held = find_(element);
        if (held == elements.end()) {
            return T();
        }
        iterator_ = elements.erase(held);
        return iterator_ == elements.end() ? T() : *iterator_;
    }

    long size() const { return static_cast<long>(elements.size()); }

    T operator[](long index)
    {
        if (index < 0 || index >= size()) {
            return T();
        }
        iterator_ = elements.begin() + index;
        return *iterator_;
    }

    typename ElementList<T>::type elements;
    std::map<std::string, T, std::less<>> namedElements;

protected:
    // The element the name index holds under `name` (not null).
    virtual T findNamed_(const char* name)
    {
        // A view: the comparisons then know the length instead of measuring the text each time.
        typename std::map<std::string, T, std::less<>>::iterator found = namedElements.find(std::string_view(name));
        return found == namedElements.end() ? T() : found->second;
    }

    // Called before an element is added or removed.
    virtual void changing_() {}

    // Adds an element that the container does not hold.
    void append_(T element)
    {
        elements.push_back(element);
        iterator_ = elements.end() - 1;
        const char* name = element->name();
        if (name != nullptr) {
            nameElement_(name, element);
        }
    }

    // File an element just added under its name in the name index, and take
    // a name out of it. A container with a name index of its own keeps that
    // one instead, and namedElements stays empty.
    virtual void nameElement_(const char* name, T element) { namedElements[name] = element; }
    virtual void forgetName_(const char* name) { namedElements.erase(std::string(name)); }

    typename ElementList<T>::type::iterator find_(T* element) { return find_(*element); }

    typename ElementList<T>::type::iterator find_(T element)
    {
        return std::find_if(elements.begin(), elements.end(), ptrComparator<T>(&element));
    }

    typename ElementList<T>::type::iterator iterator_;

private:
    // Made on the first search by id or type: most containers are only ever
    // searched by name.
    TFinder<T>* lazyFinder__()
    {
        if (finder__ == nullptr) {
            finder__ = new TFinder<T>(&elements);
        }
        return finder__;
    }

    TFinder<T>* finder__;
};

} // namespace parameter
} // namespace norvane

#endif
