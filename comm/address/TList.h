#ifndef NORVANE_COMM_ADDRESS_TLIST_H
#define NORVANE_COMM_ADDRESS_TLIST_H

#include <cstdlib>

#include "comm/address/TListElement.h"
#include "tools/CLogger.h"

namespace norvane {
namespace objecttree {

// Doubly linked list of pointers in order of addition. The list owns its
// links, not the objects they point to. `iterator` is left on the element
// that the last lookup visited.
template <class T>
class TList {
public:
    TList() : iterator(nullptr), begin_(nullptr), end_(nullptr), size_(0) {}
    virtual ~TList() { clear(); }

    void add(T* object)
    {
        TListElement<T>* element = new TListElement<T>(object);
        if (end_ == nullptr) {
            begin_ = element;
            end_ = element;
            iterator = element;
        } else {
            element->previous(end_);
            end_->next(element);
            end_ = element;
        }
        ++size_;
    }

    // Unlinks the element holding exactly this pointer; 0, or -1 when none does.
    int remove(T* object)
    {
        TListElement<T>* element = find__(object);
        if (element == nullptr) {
            return -1;
        }
        TListElement<T>* previous = element->previous();
        TListElement<T>* next = element->next();
        if (previous == nullptr) {
            begin_ = next;
        } else {
            previous->next(next);
        }
        if (next == nullptr) {
            end_ = previous;
        } else {
            next->previous(previous);
        }
        if (iterator == element) {
            iterator = next != nullptr ? next : previous;
        }
        delete element;
        --size_;
        return 0;
    }

    // An index outside the list is a programming error: the process ends.
    T* operator[](int index)
    {
        if (index < 0 || index >= size_) {
            LOGGER("Error! List: Index higher than size", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            std::exit(-1);
        }
        TListElement<T>* element = begin_;
        for (int i = 0; i < index; ++i) {
            element = element->next();
        }
        iterator = element;
        return element->get();
    }

    int clear()
    {
        while (begin_ != nullptr) {
            remove(begin_->get());
        }
        iterator = nullptr;
        return 0;
    }

    TListElement<T>* get(T* object)
    {
        TListElement<T>* element = find__(object);
        if (element != nullptr) {
            iterator = element;
        }
        return element;
    }

    int size() const { return size_; }

    TListElement<T>* iterator;

protected:
    TListElement<T>* begin_;
    TListElement<T>* end_;
    int size_;

private:
    TList(const TList&) = delete;
    TList& operator=(const TList&) = delete;

    TListElement<T>* find__(T* object) const
    {
        for (TListElement<T>* element = begin_; element != nullptr; element = element->next()) {
            if (element->get() == object) {
                return element;
            }
        }
        return nullptr;
    }
};

} // namespace objecttree
} // namespace norvane

#endif
