#ifndef NORVANE_TRACKPLAN_ABSTRACTELEMENTS_IMEASUREOBJECT_H
#define NORVANE_TRACKPLAN_ABSTRACTELEMENTS_IMEASUREOBJECT_H

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// The plan manager's stored measure object behind a line-distance record, as
// the trackplan sees it; the plan manager owns it.
class IMeasureObject {
public:
    virtual ~IMeasureObject() {}

    // The measure object's id.
    virtual int measureId() const = 0;

protected:
    IMeasureObject() {}
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
