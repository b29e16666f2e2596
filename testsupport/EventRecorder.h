#ifndef NORVANE_TESTSUPPORT_EVENTRECORDER_H
#define NORVANE_TESTSUPPORT_EVENTRECORDER_H

#include <vector>

#include "template/observer/IObserver.h"
#include "template/observer/Observable.h"

namespace norvane {
namespace testsupport {

// Observes one event generator of class G and keeps the value of every event
// it raises, in order. take() hands them over and starts afresh.
template <class G, typename e_t>
class EventRecorder : public IObserver {
public:
    explicit EventRecorder(G& generator) : generator__(generator) { generator__.registerObserver(this); }
    ~EventRecorder() override { generator__.unregisterObserver(this); }

    void processUpdate(Observable* observable) override
    {
        G* generator = dynamic_cast<G*>(observable);
        if (generator != nullptr && generator->getLastEvent(0) != nullptr) {
            events__.push_back(generator->getLastEvent(0)->get());
        }
    }

    std::vector<e_t> take()
    {
        std::vector<e_t> events;
        events.swap(events__);
        return events;
    }

private:
    G& generator__;
    std::vector<e_t> events__;
};

} // namespace testsupport
} // namespace norvane

#endif
