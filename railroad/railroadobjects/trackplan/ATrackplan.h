#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_TRACKPLAN_ATRACKPLAN_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_TRACKPLAN_ATRACKPLAN_H

#include <list>
#include <memory>
#include <set>
#include <vector>

#include "comm/TRuvoObjectContainer.h"
#include "railroad/manager/ITrackplanObject.h"
#include "trackplan/Trackplan.h"

namespace norvane {
namespace railroadcontrol {

class BlockView;
class ElementView;
class MicroElementView;
class PowerSupplyView;
class TrackElementCatalogue;

namespace trackplan {
class Accessory;
class ElementGroup;
class IMeasureObject;
class ITrackplanManager;
class MicroElement;
class Signal;
struct LineDistanceProperties;
} // namespace trackplan

// The plan manager's trackplan: the layout model built from its track and
// micro element views, the block views made after each analysis, and the
// line-distance records kept in step with the measure objects.
//
// It owns the element groups and micro elements it makes. The plan manager
// unbinds its views from them before every clear(), which frees them, and
// before the plan goes; the groups free their elements. Segment numbers are
// 1-based positions in the segment list.
class ATrackplan : public trackplan::Trackplan {
public:
    typedef TRuvoObjectContainer<ITrackplanObject*> object_container_t;

    ATrackplan();
    ~ATrackplan() override;

    // Borrowed: the catalogue of element geometries by subtype.
    void setTrackplanElementCatalogue(TrackElementCatalogue* catalogue);

    // Builds the view's element group, or refreshes the one it has, which
    // may move its elements.
    void add(ElementView* view);
    // Builds the view's micro element, or refreshes the one it has.
    void add(MicroElementView* view);
    // Creates and refreshes the view's power supply; it does not join the plan.
    void add(PowerSupplyView* view);
    using trackplan::Trackplan::add;

    // Deletes the segments and everything made by add(); what was added
    // through the base stays its owner's.
    void clear();

    // One new block view per block of every segment, added to `objects` and
    // to `toSend`; `objects` owns them.
    std::set<BlockView*> buildBlockViews(object_container_t& objects, std::vector<ITrackplanObject*>& toSend);

    // Files a measure between two micro elements, or splits one between a
    // bumper and a block delimiter into two measure requests.
    trackplan::rv_add_ldp_t addLineDistanceProperties(ITrackplanObject* startObj, ITrackplanObject* endObj,
                                                      const trackplan::LineDistanceProperties& ldp,
                                                      trackplan::ITrackplanManager* tpm);
    // Removes every record of a track element or micro element.
    void removeAllLDPsForObject(ITrackplanObject* object, trackplan::ITrackplanManager* tpm);
    // Forgets the records of a measure object that leaves the store; its
    // removal is not asked for again.
    void dropLDPsOfMeasure(const trackplan::IMeasureObject* measure);
    void determineNumOfElemsAndStoreInDB(std::list<trackplan::Signal*>& signals,
                                         std::list<trackplan::Accessory*>& uncouplingTracks,
                                         trackplan::ITrackplanManager* tpm) const;
    // Marks each segment whose blocks hold a record with a manual length.
    void checkExistenceOfManualLineLengthAndSet() const;
    int getNumberOfSegments() const;

    // Diagnostic text dumps into the configured dump folder.
    void printInfoForAllBlocks(bool blockElements, bool blockRecords) const;
    void printInfoForAllSignals(object_container_t& objects) const;
    void printInfoForAllTracks() const;

private:
    void new__(ElementView* view);
    void new__(MicroElementView* view);
    // A new group for the subtype, or null with the reason logged.
    trackplan::ElementGroup* makeGroup__(ElementView* view, int subtype) const;
    // Signals hold links into the segments; they let go before those go.
    void resetSignals__();

    TrackElementCatalogue* trackplanElementCatalogue__;
    std::vector<std::unique_ptr<trackplan::ElementGroup>> groups__;
    std::vector<std::unique_ptr<trackplan::MicroElement>> microElements__;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
