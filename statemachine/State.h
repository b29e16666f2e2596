#ifndef NORVANE_STATEMACHINE_STATE_H
#define NORVANE_STATEMACHINE_STATE_H

namespace norvane {
namespace statemachine {

// A switch state, known by its id. Every comparison taking a pointer goes
// through the by-value one, so a derived state redefines comparison once.
// A null pointer is never equal to a state and never below it.
class State {
public:
    State();
    State(int id);
    State(const State& other) = default;
    State& operator=(const State& other) = default;
    virtual ~State();

    virtual bool operator==(State other) const;
    virtual bool operator!=(State other) const;
    virtual bool operator==(State* other) const;
    virtual bool operator!=(State* other) const;
    virtual bool operator<(State other) const;
    virtual bool operator<(State* other) const;
    // The less-than test, so a state can serve as a comparator.
    virtual bool operator()(State other) const;
    virtual bool operator()(State* other) const;

    int asInt() const;

private:
    int id__;
};

} // namespace statemachine
} // namespace norvane

#endif
