#ifndef NORVANE_TEMPLATE_VIEWOBJECT_VIEWOBJECT_H
#define NORVANE_TEMPLATE_VIEWOBJECT_VIEWOBJECT_H

#include <type_traits>

#include "template/observer/IObserver.h"
#include "template/observer/Observable.h"
#include "template/viewobject/IViewObject.h"

namespace norvane {

// Holds the model object behind a view and observes it. The holder does not
// own the model: only deleteViewObjectModel() deletes it. Whenever the holder
// lets go of an observable model (cleared, deleted, or the holder goes), it
// stops observing it, so a model that lives on never calls a view back that
// no longer holds it. A bound model must therefore outlive its holder or be
// cleared first.
template <typename T>
class ViewObject : public IObserver, public virtual IViewObject {
public:
    ViewObject() : viewObjectModel__(nullptr) {}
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

private:
    void stopObserving__()
    {
        if constexpr (std::is_base_of<Observable, T>::value) {
            viewObjectModel__->unregisterObserver(this);
        }
    }

    T* viewObjectModel__;
};

} // namespace norvane

#endif
