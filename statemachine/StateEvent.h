#ifndef NORVANE_STATEMACHINE_STATEEVENT_H
#define NORVANE_STATEMACHINE_STATEEVENT_H

namespace norvane {
namespace statemachine {

// An event that may move a state machine, known by its id. A null pointer is
// never equal to an event and never below it.
class StateEvent {
public:
    StateEvent(int id);
    StateEvent(const StateEvent& other) = default;
    StateEvent& operator=(const StateEvent& other) = default;
    virtual ~StateEvent();

    virtual bool operator==(StateEvent other) const;
    virtual bool operator==(StateEvent* other) const;
    virtual bool operator<(StateEvent other) const;
    virtual bool operator<(StateEvent* other) const;

    int getId() const;

private:
    int id__;
};

} // namespace statemachine
} // namespace norvane

#endif
