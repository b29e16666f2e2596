#ifndef NORVANE_TRACKPLAN_TESTS_SUPPORT_FAKEITEMMODEL_H
#define NORVANE_TRACKPLAN_TESTS_SUPPORT_FAKEITEMMODEL_H

#include "trackplan/elements/IItemModel.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {
namespace testsupport {

// A switchable item whose state the test sets by hand.
class FakeItemModel : public IItemModel {
public:
    explicit FakeItemModel(int state = 0) : state_(state) {}

    void set(int state)
    {
        state_ = state;
    }

    statemachine::State state() override
    {
        return statemachine::State(state_);
    }

private:
    int state_;
};

} // namespace testsupport
} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
