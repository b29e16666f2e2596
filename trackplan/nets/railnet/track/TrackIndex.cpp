/*
 * Turns a track's graph into hash lookups and one ordered list, so that later queries need no
 * search. The constructor first copies the vertices and segments, then chain__ follows the
 * adjacency lists from the start to the end, and last each point gets its place number. After that
 * the queries only read, so a change of the graph calls for a new index.
 */
#include "trackplan/nets/railnet/track/TrackIndex.h"

#include "trackplan/nets/railnet/track/Track.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// The vertices go in first because chain__ checks each point against them. emplace keeps the entry
// already there, so a loop with the points A B C A gives A the place 0, not 3.
TrackIndex::TrackIndex(Track& track)
    : vertices__(), startingAt__(), endingAt__(), points__(), places__(), problem__(nullptr)
{
    for (TrackPoint* point : track.vertices()) {
        vertices__.insert(point);
    }
    for (TrackSegment* segment : track.edges()) {
        startingAt__.emplace(segment->getVertex(EDGE_POINT_START), segment);
        endingAt__.emplace(segment->getVertex(EDGE_POINT_END), segment);
    }
    chain__(track);
    for (size_t i = 0; i < points__.size(); ++i) {
        places__.emplace(points__[i], i);
    }
}

void TrackIndex::chain__(Track& track)
{
    TrackPoint* end = track.getVertex(EDGE_POINT_END);
    const auto following = track.adjacencyLists();
    std::unordered_set<const TrackPoint*> listed;
    points__.push_back(track.getVertex(EDGE_POINT_START));
    listed.insert(points__.back());
    // The test stands at the bottom because on a loop track the start is already the end, and a
    // test at the top would stop before the first step.
    do {
        TrackPoint* last = points__.back();
        if (!hasVertex(last)) {
            problem__ = "trackpoint is not in the list of trackpoints, the list is corrupt";
            points__.clear();
            return;
        }
        const auto candidates = following.find(last);
        if (candidates == following.end() || candidates->second.empty()) {
            problem__ = "no adjacent vertex found, the list is corrupt";
            points__.clear();
            return;
        }
        // A point is listed once; only the end may close a loop back to the
        // start. Anything else would be a broken chain.
        TrackPoint* next = nullptr;
        for (TrackPoint* candidate : candidates->second) {
            if (candidate == end || listed.count(candidate) == 0) {
                next = candidate;
                break;
            }
        }
        if (next == nullptr) {
            problem__ = "unerwartetes Ende";
            return;
        }
        points__.push_back(next);
        listed.insert(next);
    } while (points__.back() != end);
}

const TrackIndex::track_point_list_t& TrackIndex::points() const
{
    return points__;
}

const char* TrackIndex::problem() const
{
    return problem__;
}

size_t TrackIndex::placeOf(const TrackPoint* tp) const
{
    const auto found = places__.find(tp);
    return found == places__.end() ? points__.size() : found->second;
}

bool TrackIndex::hasVertex(const TrackPoint* tp) const
{
    return vertices__.count(tp) != 0;
}

TrackSegment* TrackIndex::segmentLeaving(const TrackPoint* tp, bool forward) const
{
    // A walk against the chain leaves a point over the segment that ends there.
    const segment_by_point_t& segments = forward ? startingAt__ : endingAt__;
    const auto found = segments.find(tp);
    return found == segments.end() ? nullptr : found->second;
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
