#ifndef NORVANE_TRACKPLAN_TESTS_SUPPORT_SIGNALLEDPLAN_H
#define NORVANE_TRACKPLAN_TESTS_SUPPORT_SIGNALLEDPLAN_H

#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "trackplan/abstractelements/Block.h"
#include "trackplan/actions/Signal.h"
#include "trackplan/tests/support/AnalysedTrackplan.h"
#include "trackplan/tests/support/RecordingTrackplanManager.h"
#include "trackplan/tests/support/ReferenceLayout.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {
namespace testsupport {

// A layout with signals, its micro elements numbered from 1 in the order
// they were added, put into a plan, and what the plan manager runs on it
// after an analysis. The signals let go of an analysis before it goes.
struct SignalledPlan {
    explicit SignalledPlan(std::unique_ptr<ReferenceLayout> built) : layout(std::move(built))
    {
        int id = 1;
        for (MicroElement* m : layout->microElements()) {
            m->setId(id++);
            if (Signal* signal = dynamic_cast<Signal*>(m)) {
                signals.push_back(signal);
            }
        }
        layout->fill(plan);
    }
    ~SignalledPlan() { letGo(); }
    SignalledPlan(const SignalledPlan&) = delete;
    SignalledPlan& operator=(const SignalledPlan&) = delete;

    void letGo()
    {
        for (Signal* signal : signals) {
            signal->resetAnalysisLinks();
        }
    }

    // Analyses the plan afresh; false when save() fails.
    bool save()
    {
        letGo();
        return plan.save() == 0;
    }

    // Every signal finds its next signal and the block it protects.
    void setUpSignals()
    {
        for (Signal* signal : signals) {
            signal->initNextSignal();
            signal->initNextBlock();
        }
    }

    // The line counts asked of the plan manager for the lines between the
    // delimiters of each block and from each signal to them; the signals
    // found in no block are left in *uncounted when given.
    RecordingTrackplanManager counted(std::list<Signal*>* uncounted = nullptr)
    {
        std::list<Signal*> listed(signals.begin(), signals.end());
        std::list<Accessory*> uncouplingTracks;
        RecordingTrackplanManager tpm;
        plan.determineStoreNumOfElements_(listed, uncouplingTracks, &tpm);
        if (uncounted != nullptr) {
            *uncounted = listed;
        }
        return tpm;
    }

    // "<signal>><next signal or ->[<delimiters of the block ahead>,] " per
    // signal.
    std::string chains() const
    {
        std::string text;
        for (Signal* signal : signals) {
            Signal* next = signal->getNextSignal();
            text += std::to_string(signal->getId()) + ">" + (next == nullptr ? "-" : std::to_string(next->getId())) +
                    "[";
            if (Block* ahead = dynamic_cast<Block*>(signal->getNextBlock())) {
                for (Isolator* delimiter : ahead->isolators()) {
                    text += std::to_string(delimiter->getId()) + ",";
                }
            }
            text += "] ";
        }
        return text;
    }

    std::unique_ptr<ReferenceLayout> layout;
    AnalysedTrackplan plan;
    std::vector<Signal*> signals;
};

} // namespace testsupport
} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
