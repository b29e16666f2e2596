#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_SWITCHSIGNALVIEW_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_SWITCHSIGNALVIEW_H

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// Placeholder for a control-side view of a switched signal; signals are
// driven through SignalView, so nothing makes one.
class SwitchSignalView {
public:
    virtual ~SwitchSignalView() {}
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
