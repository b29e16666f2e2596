/*
 * Holds an object pointer and the links to both neighbours, from which TList builds its chain. A
 * new element stands alone until the list links it.
 */
#ifndef NORVANE_COMM_ADDRESS_TLISTELEMENT_H
#define NORVANE_COMM_ADDRESS_TLISTELEMENT_H

namespace norvane {
namespace objecttree {

// One link of a `TList`; points to its object without owning it.
template <class T>
class TListElement {
public:
    explicit TListElement(T* element) : next__(nullptr), previous__(nullptr), element__(element) {}
    virtual ~TListElement()
    {
        next__ = nullptr;
        previous__ = nullptr;
        element__ = nullptr;
    }

    virtual T* get() { return element__; }

    TListElement<T>* next() const { return next__; }
    TListElement<T>* previous() const { return previous__; }
    // Sets this side only; the caller must also set the neighbour's `previous`, or the chain
    // differs by direction.
    void next(TListElement<T>* element) { next__ = element; }
    void previous(TListElement<T>* element) { previous__ = element; }

private:
    // A copy would point at neighbours that do not point back to it.
    TListElement(const TListElement&) = delete;
    TListElement& operator=(const TListElement&) = delete;

    TListElement<T>* next__;
    TListElement<T>* previous__;
    T* element__;
};

} // namespace objecttree
} // namespace norvane

#endif
