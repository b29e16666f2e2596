#ifndef NORVANE_TEMPLATE_OBSERVER_IOBSERVER_H
#define NORVANE_TEMPLATE_OBSERVER_IOBSERVER_H

namespace norvane {

class Observable;

// Told by an observable that it changed; the observer asks it for the details.
class IObserver {
public:
    virtual ~IObserver() {}
    virtual void processUpdate(Observable* observable) = 0;

protected:
    IObserver() {}
};

} // namespace norvane

#endif
