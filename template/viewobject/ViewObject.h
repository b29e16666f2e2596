#ifndef NORVANE_TEMPLATE_VIEWOBJECT_VIEWOBJECT_H
#define NORVANE_TEMPLATE_VIEWOBJECT_VIEWOBJECT_H

#include <type_traits>

#include "template/observer/IObserver.h"
#include "template/observer/Observable.h"
#include "template/viewobject/IViewObject.h"

namespace norvane {

// Holds the model object behind a view and observes it. The holder does not
// own the model: only deleteViewObjectModel() deletes it. A view that
// observes its model does so through observeViewObjectModel_(); whenever the
// holder then lets go of the model (cleared, deleted, or the holder goes), it
// stops observing it, so a model that lives on never calls back a view that
// no longer holds it. An observed model must therefore outlive its holder or
// be cleared first.
template <typename T>
class ViewObject : public IObserver, public virtual IViewObject {
public:
    ViewObject() : viewObjectModel__(nullptr), observing__(false) {}
    ~ViewObject() override
    {
        if (viewObjectModel__ != nullptr) {
            stopObserving__();
        }
    }

    ViewObject(const ViewObject&) = delete;
    ViewObject& operator=(const ViewObject&) = delete;

    bool hasViewObjectModel() override { return viewObjectModel__ != nullptr; }

    // A new model from T's default constructor, initialised by the view; -1
    // when the view already has one.
    int createViewObjectModel() override
    {
        if (hasViewObjectModel()) {
            return -1;
        }
        viewObjectModel__ = new T();
        initViewObjectModel();
        return 0;
    }

    T* viewObjectModel() const { return viewObjectModel__; }

    // -1 when a model is bound already.
    int setViewObjectModel(T* model)
    {
        if (viewObjectModel__ != nullptr) {
            return -1;
        }
        viewObjectModel__ = model;
        return 0;
    }

    // Unbinds the model without deleting it; -1 when none is bound.
    int clearViewObjectModel()
    {
        if (viewObjectModel__ == nullptr) {
            return -1;
        }
        stopObserving__();
        viewObjectModel__ = nullptr;
        return 0;
    }

    // -1 when none is bound.
    int deleteViewObjectModel()
    {
        if (viewObjectModel__ == nullptr) {
            return -1;
        }
        stopObserving__();
        delete viewObjectModel__;
        viewObjectModel__ = nullptr;
        return 0;
    }

protected:
    // The bound model tells this view of its changes until the holder lets
    // go of it.
    void observeViewObjectModel_()
    {
        static_assert(std::is_base_of<Observable, T>::value, "the model is not observable");
        viewObjectModel__->registerObserver(this);
        observing__ = true;
    }

private:
    void stopObserving__()
    {
        if constexpr (std::is_base_of<Observable, T>::value) {
            if (observing__) {
                viewObjectModel__->unregisterObserver(this);
            }
        }
        observing__ = false;
    }

    T* viewObjectModel__;
    bool observing__;
};

} // namespace norvane

#endif
