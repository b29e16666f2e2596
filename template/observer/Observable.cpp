#include "template/observer/Observable.h"

namespace norvane {

Observable::Observable() : observers_() {}

Observable::~Observable()
{
    observers_.clear();
}

void Observable::registerObserver(IObserver* observer)
{
    // A null observer could never be called.
    if (observer != nullptr) {
        observers_.insert(observer);
    }
}

void Observable::unregisterObserver(IObserver* observer)
{
    observers_.erase(observer);
}

void Observable::notify()
{
    // A single observer is called as the walk below would call it, without
    // the copy: whatever it changes, no other is left to call.
    if (observers_.size() == 1) {
        (*observers_.begin())->processUpdate(this);
        return;
    }
    // Observers may register and unregister (themselves or others) while they
    // are called: walk a copy and skip those that left in the meantime.
    const observable_container_t snapshot(observers_);
    for (IObserver* observer : snapshot) {
        if (observers_.count(observer) != 0) {
            observer->processUpdate(this);
        }
    }
}

observable_container_t* Observable::getObserver()
{
    return &observers_;
}

} // namespace norvane
