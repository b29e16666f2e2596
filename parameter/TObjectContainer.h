#ifndef NORVANE_PARAMETER_TOBJECTCONTAINER_H
#define NORVANE_PARAMETER_TOBJECTCONTAINER_H

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <type_traits>

#include "parameter/TFinder.h"
#include "parameter/ValueConversion.h"

namespace norvane {
namespace parameter {

// Ordered registry of objects with a name index and a finder. It never
// deletes its elements; copies hold the very same objects.
template <typename T>
class TObjectContainer {
public:
    TObjectContainer() : elements(), namedElements(), finder_(new TFinder<T>(&elements)), iterator_(elements.begin())
    {
    }

    TObjectContainer(const TObjectContainer& other)
        : elements(other.elements), namedElements(other.namedElements), finder_(new TFinder<T>(&elements)),
          iterator_(elements.begin())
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

    virtual ~TObjectContainer() { delete finder_; }

    // An element already held is not added again; under a name already
    // indexed the index keeps the newer element, the list keeps both.
    void add(T element)
    {
        if constexpr (std::is_pointer<T>::value) {
            if (element == nullptr) {
                return;
            }
        }
        iterator_ = find_(element);
        if (iterator_ != elements.end()) {
            return;
        }
        elements.push_back(element);
        iterator_ = elements.end() - 1;
        const char* name = element->name();
        if (name != nullptr) {
            namedElements[name] = element;
        }
    }

    T find(const char* name, find_criteria_t criterion)
    {
        if (criterion != FIND_CRITERIA_NAME) {
            return finder_->find(name, criterion);
        }
        if (name == nullptr) {
            return T();
        }
        typename std::map<std::string, T, std::less<>>::iterator found = namedElements.find(name);
        return found == namedElements.end() ? T() : found->second;
    }

    T find(const std::string& name, find_criteria_t criterion) { return find(name.c_str(), criterion); }

    T find(long number, find_criteria_t criterion) { return finder_->find(ValueConversion::toInt(number), criterion); }

    // Takes the element out of list and index; gives the element that now
    // stands at its place, or null.
    T remove(T element)
    {
        if constexpr (std::is_pointer<T>::value) {
            if (element == nullptr) {
                return T();
            }
        }
        const char* name = element->name();
        if (name != nullptr) {
            namedElements.erase(std::string(name));
        }
        typename std::deque<T>::iterator held = find_(element);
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

    std::deque<T> elements;
    std::map<std::string, T, std::less<>> namedElements;

protected:
    typename std::deque<T>::iterator find_(T* element) { return find_(*element); }

    typename std::deque<T>::iterator find_(T element)
    {
        return std::find_if(elements.begin(), elements.end(), ptrComparator<T>(&element));
    }

    TFinder<T>* finder_;
    typename std::deque<T>::iterator iterator_;
};

} // namespace parameter
} // namespace norvane

#endif
