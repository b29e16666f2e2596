#ifndef NORVANE_TRACKPLAN_TRACKPLAN_H
#define NORVANE_TRACKPLAN_TRACKPLAN_H

#include <list>
#include <set>
#include <tuple>
#include <vector>

#include "grid/T3DGrid.h"
#include "parameter/Parameterisable.h"
#include "trackplan/elements/Element.h"
#include "trackplan/position/TrackplanDirection.h"
#include "trackplan/position/TrackplanMicroPosition.h"
#include "trackplan/position/TrackplanPosition.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

class Accessory;
class Block;
class ITrackplanAnalysisUser;
class IMeasureObject;
class ITrackplanManager;
class MicroElement;
class Railnet;
class Segment;
class Signal;
class Track;
class TrackPoint;
struct LineDistanceProperties;
template <typename T>
class ListedPointsByBlock;

// The result of filing a line-distance record for two micro elements. The
// bumper cases (1 to 7) are the control-side trackplan's own.
enum rv_add_ldp_t {
    RV_ADD_LDP_SUCCESS = 0,
    RV_ADD_LDP_SUCCESS_BUMPER = 1,
    RV_ADD_LDP_ERROR_INTERNAL_NO_START_END = 2,
    RV_ADD_LDP_ERROR_START_END_NOT_VALID = 3,
    RV_ADD_LDP_ERROR_START_END_BUMPER = 4,
    RV_ADD_LDP_ERROR_BUMPER_NO_DELIMITER = 5,
    RV_ADD_LDP_ERROR_INTERNAL_BUMPER_NO_CONNECTED_ELEMENT = 6,
    RV_ADD_LDP_ERROR_INTERNAL_NO_START_END_MEV_ME = 7,
    RV_ADD_LDP_ERROR_NULLPTR_NO_DELIMITER_NO_BLOCK = 8,
    RV_ADD_LDP_ERROR_DELIMITERS_NOT_SAME_BLOCK = 9,
    RV_ADD_LDP_ERROR_DELIMITER_MELEM_NOT_SAME_BLOCK = 10,
    RV_ADD_LDP_ERROR_DELIMITERS_NOT_BLOCK_START_END = 11,
    RV_ADD_LDP_ERROR_START_END_NO_DELIMITER = 12,
};

// The root of the layout model: the placed elements by grid cell, the micro
// elements, and after an analysis one segment per connected part of the plan,
// each with its rail net and block net. The plan manager fills it, analyses
// it with save() and steps it with task() every turn. Elements and micro
// elements belong to the plan manager; the segments belong to the root.
class Trackplan {
public:
    // Elements by id, then by cell (z, then y, then x).
    struct cmpElemColl {
        bool operator()(const Element* lhs, const Element* rhs) const;
    };
    typedef std::set<Element*, cmpElemColl> element_collection_t;
    typedef std::set<MicroElement*> microelement_collection_t;
    typedef std::vector<Segment*> segment_collection_t;

    // The result of one element count.
    struct find_num_elem_start_end_result_t {
        find_num_elem_start_end_result_t();
        find_num_elem_start_end_result_t(int numOfElements, bool endTpFound, bool maxNumVTReached);
        int numOfElements;
        bool endTpFound;
        bool maxNumVTReached;
    };
    // Counts stored when none was found: the end delimiter was never met, or
    // the walk gave up after the track limit.
    static const int NUM_ELEMS_CAUSE_END_NOT_FOUND_ONLY_OTHER = -1;
    static const int NUM_ELEMS_CAUSE_MAX_TRACKS_VISITED = -2;

    Trackplan();
    virtual ~Trackplan();

    Trackplan(const Trackplan&) = delete;
    Trackplan& operator=(const Trackplan&) = delete;

    // False for null, for an element added already and for an occupied cell;
    // a refused element is not kept.
    bool add(Element* element);
    // True when it was not there yet; it is bound to its element in save().
    bool add(MicroElement* microElement);
    // Removes the element and its own grid entry; false when it was not added.
    bool remove(Element* element);
    bool remove(MicroElement* microElement);
    // Empties the plan and deletes the segments, after every analysis user
    // let go of them. Signals still linked to them must be deleted or reset
    // (Signal::resetAnalysisLinks) first: the root cannot know whether its
    // micro elements still live. Power supplies and delimiters must still
    // live: the segments let go of them.
    void clear();

    // Binds the micro elements to the elements of their cells and analyses
    // every connected part into a segment, replacing the segments of an
    // earlier analysis: 0 when at least one segment is valid and every part
    // could be analysed, else -1. Every analysis user, then its signals drop
    // every link into the earlier analysis first. Throws the message string
    // of a plan without elements or of a layout the net builder cannot
    // analyse.
    int save();

    // Not owned. A user is registered with one trackplan at a time: adding
    // it here takes it from another.
    void addAnalysisUser(ITrackplanAnalysisUser* user);
    void removeAnalysisUser(ITrackplanAnalysisUser* user);
    // Steps every segment.
    void task();

    Element* getElement(const TrackplanPosition& position);
    // The element across a border point of el (plan orientation) and its
    // contact point facing back; (null, null, false) when there is none.
    std::tuple<Element*, ContactPoint*, bool> getNeighbour(Element* el, TrackplanMicroPosition p);
    // The first segment whose block net holds the block, or null.
    Segment* getSegmentOf(Block* block) const;
    bool hasAnyBlockLineDistPropsStored() const;

    // Files the record, entered for two micro elements, into the block both
    // belong to: two of its delimiters, or a delimiter and a micro element
    // inside.
    rv_add_ldp_t addLineDistanceProperties_(MicroElement* start, MicroElement* end,
                                             const LineDistanceProperties& ldp);
    // Counts the plan elements between the delimiters of every block, and
    // from the listed signals and uncoupling tracks to the delimiters of
    // their block, for every pair without a count, and hands each count to
    // the plan manager as a new measure. Segments of fewer than three blocks
    // are left out. The lists keep only what no block holds.
    void determineStoreNumOfElements_(std::list<Signal*>& signalList, std::list<Accessory*>& uncouplingTrackList,
                                      ITrackplanManager* tpm) const;
    // Removes the records, and their measure objects, of every block holding
    // the cell of an edited or removed element view (its parameters "x1",
    // "y1" and "z1"), then tells whether any record is left.
    void removeAllLDPsForElV_(parameter::Parameterisable* elementView, ITrackplanManager* tpm);
    // Removes every record that involves the micro element, then tells
    // whether any record is left.
    void removeAllLDPsForMel_(MicroElement* microElement, ITrackplanManager* tpm);
    // Forgets every record the measure object stands behind, without asking
    // for its removal, then tells whether any record is left.
    void dropLDPsOfMeasure_(const IMeasureObject* measure);

    // Gives every track segment of the rail net the elements it covers and
    // its estimated length. Throws "GLEISPLAN KANN NICHT ANALYSIERT WERDEN"
    // when a track cannot be walked from its start.
    void analyseTrackSegments(Railnet* railnet);

    microelement_collection_t microelements;

protected:
    // Every analysis user lets go of what it holds of the segments.
    void releaseAnalysisUsers_();

    segment_collection_t segments_;
    element_collection_t elements_;

private:
    void resetSignals__();
    void clearMicroElements__();
    int connectMicroElements__();
    int analyse__();
    void deleteSegments__();
    std::vector<Block*> blocks__() const;
    void recomputeLdpFlag__();
    Element* getUnprocessedElement__(element_collection_t* processedElementList);
    void fileLDPs__(Block* block, MicroElement* start, MicroElement* end, const LineDistanceProperties& ldp);
    rv_add_ldp_t addLDPsBetweenDelimiters__(MicroElement* start, MicroElement* end, const LineDistanceProperties& ldp);
    rv_add_ldp_t addLDPsFromDelimiter__(MicroElement* start, MicroElement* end, const LineDistanceProperties& ldp);
    // Stores, for every listed micro element the rail net finds inside the
    // block, its counts to the block's delimiters, and takes it off the list.
    template <typename T>
    void determineStoreNumOfElemsOfListed__(ListedPointsByBlock<T>& listed, Block* block, Railnet* railnet,
                                            ITrackplanManager* tpm) const;
    void determineStoreNumOfElemFromMicroElementToBlockDelimiters__(MicroElement* me, Block* block,
                                                                    Railnet* railnet,
                                                                    ITrackplanManager* tpm) const;
    // Counts from startTp to endTp in dir. The walk starts on track, or on
    // the track of startTp when track is null: an intersection lies on more
    // than one track.
    find_num_elem_start_end_result_t findNumberOfElementsFromStartToEnd__(TrackPoint* startTp, TrackPoint* endTp,
                                                                         Railnet* railnet, Track* track,
                                                                         const TrackplanDirection& dir,
                                                                         std::set<Track*>& visitedTracks,
                                                                         int maxTracksToVisit) const;
    void storeNumOfElements__(Block* block, int startId, int endId, int numOfElements, ITrackplanManager* tpm) const;

    grid::T3DGrid<Element> grid__;
    bool anyBlockStoreLineDistProps__;
    std::set<ITrackplanAnalysisUser*> analysisUsers__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
