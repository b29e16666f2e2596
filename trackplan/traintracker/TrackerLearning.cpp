/*
 * Learns from each run between two delimiters how long a train needs per track element and how
 * fast it is. adjustSegments_ walks the rail net from lastIsolator_ to the point reached, collects
 * the segments passed and has them turned into PWM times in pwmTimes_.
 * calculateVelocityLineDistanceLength__ times the same run by the clock, derives a speed or a line
 * length from it and reports new lengths to the trackplan manager. Both share lastIsolator_: the
 * walk moves it to the point reached, and the timing takes it as the end of the run. Each run's
 * end then becomes the start of the next.
 */
#include <string>

#include "physics/si/Time.h"
#include "tools/ClockSource.h"
#include "trackplan/ITrackplanManager.h"
#include "trackplan/TrackplanLog.h"
#include "trackplan/abstractelements/Block.h"
#include "trackplan/abstractelements/LineDistanceProperties.h"
#include "trackplan/actions/Signal.h"
#include "trackplan/microelements/specifications/Isolator.h"
#include "trackplan/nets/Intersection.h"
#include "trackplan/nets/TrackSegment.h"
#include "trackplan/nets/blocknet/Blocknet.h"
#include "trackplan/nets/railnet/track/Track.h"
#include "trackplan/rolling/Train.h"
#include "trackplan/traintracker/Tracker.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

namespace {

// The last PWM-seconds of a run are spent braking at the delimiter and are
// not counted.
const double UNCOUNTED_RUN_END_S = 0.5;
// Bound of the walk over tracks between two delimiters.
const int MAX_TRACKS_CROSSED = 50;
// Travel assumed since the crossing when the brick gave no time stamp.
const double ELAPSED_WITHOUT_TIMESTAMP_S = 0.3;

int64_t steadyNowMs()
{
    return static_cast<int64_t>(tools::ClockSource::getInstance()->microseconds() / 1000);
}

Track* trackOf(Railnet* railnet, TrackPoint* point)
{
    return railnet == nullptr || point == nullptr ? nullptr : railnet->getTrackOf(point);
}

// An invalid length reads as 0, which the learning code treats as "not known".
double millimetres(const physics::Length& length)
{
    return length.isValid() ? length.get(physics::LENGTH_UNIT_MILLIMETER) : 0.0;
}

physics::Length lengthMm(double millimetres)
{
    return physics::Length(millimetres, physics::LENGTH_UNIT_MILLIMETER);
}

// A measure of a line (or a distance to a signal) without manual length.
LineDistanceProperties learntMeasure(int startId, int endId, double numberOfElements, double calculatedMm,
                                     double estimatedMm)
{
    // Callers fill either the calculated or the estimated length and pass 0 for the other, which
    // marks it as not learnt.
    LineDistanceProperties measure;
    measure.startID = startId;
    measure.endID = endId;
    measure.numberOfElements = numberOfElements;
    measure.manualLength = lengthMm(0.0);
    measure.calculatedLength = lengthMm(calculatedMm);
    measure.estimatedLength = lengthMm(estimatedMm);
    measure.verticalHeight = lengthMm(0.0);
    return measure;
}

} // namespace

// Returns 0 when the way to the reached point was found and each of its segments has a time. -1
// means there was no usable start, the same point was reached again, or times are missing; -2 that
// the walk got stuck on the first track; -3 that too many tracks were crossed. Broken connections
// throw a std::string, and lastIsolator_ then stays at the old point.
int Tracker::adjustSegments_(TrackPoint* reached)
{
    Railnet* railnet = railnet_();
    if (reached == nullptr) {
        TRACKPLAN_LOG_LINE("next trackPoint is nullptr");
        // Forgetting the start makes the next call take its point as a fresh start instead of
        // measuring across the gap.
        lastIsolator_ = nullptr;
        return -1;
    }
    if (lastIsolator_ == nullptr) {
        TRACKPLAN_LOG_LINE("no last isolator");
        lastIsolator_ = reached;
        lastTrack__ = trackOf(railnet, reached);
        return -1;
    }
    if (reached == lastIsolator_) {
        TRACKPLAN_LOG_LINE("new and old isolators are same");
        lastTrack__ = trackOf(railnet, reached);
        return -1;
    }
    if (lastTrack__ == nullptr) {
        TRACKPLAN_LOG_LINE("setting lastTrack");
        lastTrack__ = trackOf(railnet, lastIsolator_);
    }

    int result = 0;
    std::set<TrackSegment*> segments;
    // A working copy that the walk changes; the member is updated only after the point has been
    // found.
    TrackplanDirection direction = lastIsolatorDirection__;
    Track* track = lastTrack__;
    TrackPoint* point = lastIsolator_;
    bool reachedFound = false;
    // Along the track of the last delimiter; a track's chain of segments is
    // finite, the bound only guards against a broken one.
    for (size_t step = 0; track != nullptr && step <= track->numEdges(); ++step) {
        TrackSegment* segment = track->getSegment(point, direction);
        if (segment == nullptr) {
            break;
        }
        segments.insert(segment);
        point = getNextTrackPoint__(segment, &direction);
        if (point == reached) {
            reachedFound = true;
            break;
        }
        // An intersection ends the track, so the walk has to go on in a neighbouring one; a null
        // point means the way is lost.
        if (point == nullptr || point->trackPointType() == TRACK_POINT_TYPE_INTERSECTION) {
            break;
        }
    }
    const bool trackEnded = point != nullptr && point->trackPointType() == TRACK_POINT_TYPE_INTERSECTION;
    if (!reachedFound && !trackEnded) {
        result = -2;
    } else if (!reachedFound) {
        // If the reached point lies on no track, this is null and matches none of the tracks
        // crossed; the loop then ends at its bound or with a throw.
        Track* reachedTrack = trackOf(railnet, reached);
        int tracksCrossed = 0;
        while (true) {
            if (tracksCrossed >= MAX_TRACKS_CROSSED) {
                TRACKPLAN_LOG_LINE("error: next isolator not found");
                result = -3;
                break;
            }
            // Directions are relative to the track: running forward leaves it at its end, running
            // backward at its start.
            const edge_point_t exitPoint = direction.isForward() ? EDGE_POINT_END : EDGE_POINT_START;
            Intersection* exit = track->getVertex(exitPoint);
            if (exit == nullptr) {
                TRACKPLAN_LOG_LINE("dynamic cast error: intersection not found");
                throw std::string("intersection not found");
            }
            // The crossing yields the contact on the far side of the intersection's element. That
            // contact identifies both the next track and the intersection at which it is entered.
            ContactPoint* farSide = exit->cross(track, exitPoint, nullptr);
            Track* nextTrack = railnet->getTrackOf(exit->element(), farSide);
            Intersection* entry = railnet->findIntersection(exit->element(), farSide);
            if (entry == nullptr) {
                TRACKPLAN_ERROR_LINE("opposite intersection could not be found");
                throw std::string("opposite intersection could not be found");
            }
            if (nextTrack == nullptr) {
                TRACKPLAN_ERROR_LINE("no track connected");
                throw std::string("no connected track");
            }
            // The next track may be oriented the other way, so the direction is worked out anew
            // from the entry rather than carried over.
            const trackplan_direction_t nextDirection = nextTrack->getDirectionIfStartAt(entry, farSide);
            if (nextDirection == TRACKPLAN_DIRECTION_UNDEFINED) {
                TRACKPLAN_ERROR_LINE("direction could not be determined");
                throw std::string("direction could not be determined");
            }
            direction = TrackplanDirection(nextDirection);
            track = nextTrack;
            ++tracksCrossed;
            // Compared only after a crossing, so a way that leaves a track and comes back to it
            // from another end is followed too.
            if (track != reachedTrack) {
                // Run through completely.
                for (TrackSegment* segment : track->edges()) {
                    segments.insert(segment);
                }
                continue;
            }
            TRACKPLAN_LOG_LINE(track->print());
            point = entry;
            for (size_t step = 0;; ++step) {
                // Going past the number of edges counts as a missing segment, so a broken chain
                // ends in the throw below instead of looping forever.
                TrackSegment* segment = step <= track->numEdges() ? track->getSegment(point, direction) : nullptr;
                if (segment == nullptr) {
                    TRACKPLAN_LOG_LINE("NO TEMP TRACK SEGMENT");
                    throw std::string("NO TEMP TRACK SEGMENT");
                }
                segments.insert(segment);
                point = getNextTrackPoint__(segment, &direction);
                if (point == reached) {
                    break;
                }
                if (point == nullptr || point->trackPointType() == TRACK_POINT_TYPE_INTERSECTION) {
                    TRACKPLAN_LOG_LINE("Track ended before isolator was found");
                    throw std::string("Track ended before isolator was found");
                }
            }
            break;
        }
    }

    if (result == 0) {
        // The next run starts at this delimiter in the direction the walk
        // arrived in, which differs from the start's when tracks were crossed.
        lastIsolatorDirection__ = direction;
        processTrackSegments__(segments);
        // Without times for the segments run through the train cannot be
        // followed element by element.
        for (TrackSegment* segment : segments) {
            const auto learnt = pwmTimes_.find(segment);
            // processTrackSegments__ writes nothing for a run it cannot use, but times from
            // earlier runs stay in the map. A short run over known segments can therefore still
            // return 0.
            if (learnt == pwmTimes_.end() || learnt->second <= 0.0) {
                TRACKPLAN_LOG_LINE("no segment times learnt from the run");
                result = -1;
                break;
            }
        }
    } else {
        TRACKPLAN_LOG_LINE("error during tracking, no update");
    }
    // Also done after -2 and -3, so the next run is measured from the point really reached and not
    // from one further back.
    lastIsolator_ = reached;
    lastTrack__ = trackOf(railnet, reached);
    return result;
}

// Spreads the PWM-seconds of the run evenly over its elements, which gives each segment a time in
// proportion to its length. It returns without touching pwmTimes_ if a segment's length cannot be
// determined or the run is too short.
void Tracker::processTrackSegments__(const std::set<TrackSegment*>& segments)
{
    TRACKPLAN_LOG("segments: %d", static_cast<int>(segments.size()));
    double elements = 0.0;
    for (TrackSegment* segment : segments) {
        // computeEstimatedLength reports failure with a nonzero value. A single segment of unknown
        // length would falsify the sum, so the whole run is given up.
        if (!segment->hasElementLength() && segment->computeEstimatedLength() != 0) {
            TRACKPLAN_LOG_LINE("could not calcluate elementLength");
            return;
        }
        elements += segment->elementLength();
    }
    TRACKPLAN_LOG("elements: %f", elements);

    const double pwmSeconds = train()->pwmAfterPoint();
    const double seconds = train()->timeAfterPoint();
    // A run that is not longer than its uncounted end, or that covered no
    // elements or no PWM, would give negative or infinite times.
    if (seconds <= UNCOUNTED_RUN_END_S || elements <= 0.0 || pwmSeconds <= 0.0) {
        TRACKPLAN_LOG("run of %f s over %f elements with %f pwmSeconds too short to learn from", seconds, elements,
                      pwmSeconds);
        return;
    }
    const double meanPwm = pwmSeconds / seconds;
    // For example, 1000 PWM-seconds in 10 s are a mean PWM of 100. Without the last 0.5 s, 950
    // PWM-seconds remain; over 19 elements that makes 50 per element, and a segment of 3 elements
    // gets 150.
    const double pwmPerElement = (seconds - UNCOUNTED_RUN_END_S) * meanPwm / elements;
    train()->setPWMPerElement(pwmPerElement);
    LOGGER(tools::LOG_LEVEL_DEBUG, __FILE__, __LINE__, __func__,
           "Train does %f pwmSeconds per Element and it did %f seconds total", pwmPerElement, seconds);
    for (TrackSegment* segment : segments) {
        pwmTimes_[segment] = segment->elementLength() * pwmPerElement;
    }
    // Comes after the segments of this run have been written, because the fill leaves existing
    // times alone.
    if (state_ != TRACKER_STATE_EXACT) {
        setPWMTimesForAllSegments__(pwmPerElement);
    }
}

// Gives segments without a time a first value from this train's rate. Nonzero entries stay, so a
// measured time is not overwritten by a projected one.
void Tracker::setPWMTimesForAllSegments__(double pwmPerElement)
{
    TRACKPLAN_LOG_LINE("<--");
    Railnet* railnet = railnet_();
    if (railnet != nullptr) {
        for (Track* track : railnet->edges()) {
            for (TrackSegment* segment : track->edges()) {
                const auto known = pwmTimes_.find(segment);
                if (known != pwmTimes_.end() && known->second != 0.0) {
                    continue;
                }
                const double elements = segment->elementLength();
                if (elements == 0.0) {
                    TRACKPLAN_LOG_LINE("segment has no elements");
                } else {
                    pwmTimes_[segment] = elements * pwmPerElement;
                }
            }
        }
    }
    TRACKPLAN_LOG_LINE("-->");
}

// direction is input and output: the segment may change it to the direction in which the next
// point is reached.
TrackPoint* Tracker::getNextTrackPoint__(TrackSegment* segment, TrackplanDirection* direction) const
{
    if (segment == nullptr || direction == nullptr) {
        return nullptr;
    }
    return segment->getNextTrackPoint(direction);
}

// Called for a delimiter crossing; block becomes the one in which the next run is measured. The
// crossing time is reckoned back from now by the age of the report, so that a late report does not
// lengthen the run.
void Tracker::calculateVelocityLineDistanceLength__(Block* block)
{
    TRACKPLAN_LOG_LINE("<<");
    int64_t delayMs = 0;
    double elapsedS = ELAPSED_WITHOUT_TIMESTAMP_S;
    // Without a board time base (-1) or a brick stamp there is no delay to
    // tell: the crossing counts as now.
    const int boardTimestamp = trackplanManager__ == nullptr ? -1 : trackplanManager__->getBoardTimestamp();
    if (block != nullptr && block->isTimeStampPresent() && block->getTimeStamp() >= 0 &&
        block->getTimeStamp() < PowerSupply::TIME_STAMP_TICKS && boardTimestamp >= 0) {
        // A report read in the tick it was stamped in is no age old; only a
        // stamp from before the board's counter wrapped is greater.
        int ticks = boardTimestamp - block->getTimeStamp();
        if (ticks < 0) {
            // With a stamp 2 ticks before the wrap and the board now at 3, the difference is 5
            // minus TIME_STAMP_TICKS; adding the period gives an age of 5 ticks.
            ticks += PowerSupply::TIME_STAMP_TICKS;
        }
        delayMs = static_cast<int64_t>(ticks) * PowerSupply::TIME_STAMP_TICK_MS;
        elapsedS = static_cast<double>(delayMs) / 1000.0;
    }
    const physics::Time elapsed(elapsedS, physics::TIME_UNIT_SECONDS);
    leaveBlockTimeMs__ = steadyNowMs() - delayMs;
    // An enter time of 0 means no run has begun, and the run time stays 0. Entered at 10000 ms and
    // left at 12500 ms gives 2.5 s.
    const double runS =
        enterBlockTimeMs__ > 0 ? static_cast<double>(leaveBlockTimeMs__ - enterBlockTimeMs__) / 1000.0 : 0.0;
    if (runS == 0.0) {
        // Without a measured run, start and end become the same delimiter, which
        // learnSpeedAndLineLengths__ turns away.
        startDelimiter__ = lastIsolator_;
    }
    endDelimiter__ = lastIsolator_;

    if (train()->hasPwmChanged()) {
        TRACKPLAN_LOG_LINE("Zug hat Fahrstufe geändert, Block war kurz frei oder Kurzschluss. Vref zurückgesetzt");
        // Speeds derived at the old PWM no longer hold, and a run with mixed PWM has no single
        // speed to learn, so both references start again from zero.
        vRefMmPerS__ = 0.0;
        vCalcMmPerS__ = 0.0;
        train()->setTrainPosAfterElapsedTime(elapsed);
    } else {
        learnSpeedAndLineLengths__(runS, elapsed);
    }

    signalsPassedOnLineInBlock__.clear();
    // Has to follow the learning, which still needs the old start delimiter and its block.
    startDelimiter__ = endDelimiter__;
    blockWithStartDelimiter__ = block;
    enterBlockTimeMs__ = leaveBlockTimeMs__;
    TRACKPLAN_LOG_LINE(">>");
}

// Works in two directions: a line of known length gives the speed, and a known speed gives the
// length of a line without one. vRefMmPerS__ comes from manual lengths and takes precedence over
// vCalcMmPerS__, which comes from calculated lengths or the train's top speed. Both outlast the
// run, so a speed found on one line can measure the next.
void Tracker::learnSpeedAndLineLengths__(double runSeconds, const physics::Time& elapsed)
{
    Isolator* start = dynamic_cast<Isolator*>(startDelimiter__);
    Isolator* end = dynamic_cast<Isolator*>(endDelimiter__);
    if (start == nullptr || end == nullptr || start == end) {
        TRACKPLAN_LOG_LINE("In- oder OutDelimiter sind nullptr oder identisch");
        return;
    }
    Block* block = blockWithStartDelimiter__;
    LineDistanceProperties* line = block == nullptr ? nullptr : block->getLDPs(start->getId(), end->getId());
    if (line == nullptr) {
        TRACKPLAN_LOG("LineDistanceProperties für %d und %d nicht bestimmbar", start->getId(), end->getId());
        return;
    }
    if (runSeconds <= 0.0) {
        // Report stamps older than the run: a speed would be infinite or
        // negative.
        TRACKPLAN_LOG("run time %f s between %d and %d not positive, nothing learnt", runSeconds, start->getId(),
                      end->getId());
        return;
    }

    const double manual = millimetres(line->manualLength);
    const double calculated = millimetres(line->calculatedLength);
    const double estimated = millimetres(line->estimatedLength);
    const double elements = line->numberOfElements;
    if (manual > 0.0) {
        // 1000 mm in 4 s give 250 mm/s. If the next line has no manual length and takes 2 s at
        // unchanged PWM, it is learnt below as 500 mm.
        vRefMmPerS__ = manual / runSeconds;
        train()->setVTrainMRwS(vRefMmPerS__, true);
    } else if (vRefMmPerS__ == 0.0) {
        const bool manualLengthPresent = blocknet_() != nullptr && blocknet_()->isManualLengthPresent();
        double speed = 0.0;
        if (calculated > 0.0) {
            vCalcMmPerS__ = calculated / runSeconds;
            speed = vCalcMmPerS__;
        } else if (vCalcMmPerS__ == 0.0) {
            if (train()->isDrivingWithTopSpeed() && train()->isPwmCurrentEqualPwmAtVTrainSpeedTopMRwS() &&
                manualLengthPresent) {
                vCalcMmPerS__ = train()->getVTrainSpeedTopMRwS().get(physics::VELOCITY_UNIT_MILLIMETER_PER_SECOND);
                speed = vCalcMmPerS__;
            } else if (estimated > 0.0) {
                // Goes to the train but not into vCalcMmPerS__, so a speed based on an estimate is
                // never used to derive further lengths.
                speed = estimated / runSeconds;
            } else if (elements <= 0.0) {
                TRACKPLAN_LOG("Anzahl Gleisplan-Elemente für Strecke zwischen %d und %d ist 0 oder negativ. "
                              "Sollte NICHT vorkommen",
                              start->getId(), end->getId());
            }
        }
        if (speed > 0.0) {
            train()->setVTrainMRwS(speed, !manualLengthPresent);
        }
    }
    train()->setTrainPosAfterElapsedTime(elapsed);

    // Without a reference speed there is no length to derive, and without a manager nobody to
    // report it to.
    if ((vRefMmPerS__ <= 0.0 && vCalcMmPerS__ <= 0.0) || trackplanManager__ == nullptr) {
        return;
    }
    // A manual length is never replaced.
    if (manual == 0.0) {
        double learntCalculated = 0.0;
        double learntEstimated = 0.0;
        // The quality of the speed decides the kind of length: vRefMmPerS__ yields a calculated
        // one and replaces an earlier one, vCalcMmPerS__ only an estimated one, and only where no
        // calculated length existed.
        if (vRefMmPerS__ != 0.0) {
            learntCalculated = vRefMmPerS__ * runSeconds;
            line->calculatedLength = lengthMm(learntCalculated);
        } else if (calculated == 0.0) {
            learntEstimated = vCalcMmPerS__ * runSeconds;
            line->estimatedLength = lengthMm(learntEstimated);
        }
        if (learntCalculated != 0.0 || learntEstimated != 0.0) {
            trackplanManager__->requestNewMeasure(
                learntMeasure(start->getId(), end->getId(), elements, learntCalculated, learntEstimated));
        }
    }
    // The element count is the divisor below, so a line without elements cannot be shared out.
    if (signalsPassedOnLineInBlock__.empty() || elements <= 0.0) {
        return;
    }
    // The distance to a passed signal is its share of the line's elements.
    const double lineMm = millimetres(block->getLineLength(start->getId(), end->getId()));
    for (Signal* signal : signalsPassedOnLineInBlock__) {
        const LineDistanceProperties* toSignal = block->getLDPs(start->getId(), signal->getId());
        const LineDistanceProperties* fromSignal = block->getLDPs(signal->getId(), end->getId());
        if (toSignal == nullptr) {
            TRACKPLAN_LOG("LDP vom Eingangs-Begrenzer %d zum Signal %d nicht vorhanden. Sollte NICHT vorkommen.",
                          start->getId(), signal->getId());
            TRACKPLAN_LOG("Gesucht im Block %d mit Ausgangs-Begrenzer %d", block->getLocalId(),
                          end->getId());
            continue;
        }
        // Skips signals whose distance is fixed by a manual length on either side, and those
        // without an element count to share by.
        if (fromSignal == nullptr || millimetres(toSignal->manualLength) != 0.0 ||
            millimetres(fromSignal->manualLength) != 0.0 || toSignal->numberOfElements <= 0.0) {
            continue;
        }
        // On a line of 3000 mm with 30 elements, a signal 10 elements from the start is placed at
        // 1000 mm.
        const double distance = lineMm / elements * toSignal->numberOfElements;
        if (vRefMmPerS__ != 0.0) {
            trackplanManager__->requestNewMeasure(
                learntMeasure(start->getId(), signal->getId(), toSignal->numberOfElements, distance, 0.0));
        } else if (calculated == 0.0) {
            trackplanManager__->requestNewMeasure(
                learntMeasure(start->getId(), signal->getId(), toSignal->numberOfElements, 0.0, distance));
        }
    }
}

// An enter time of 0 makes the next crossing merely start a run instead of ending one. The speeds
// vRefMmPerS__ and vCalcMmPerS__ are kept.
void Tracker::forgetMeasuredRun__()
{
    signalsPassedOnLineInBlock__.clear();
    startDelimiter__ = nullptr;
    endDelimiter__ = nullptr;
    blockWithStartDelimiter__ = nullptr;
    enterBlockTimeMs__ = 0;
    leaveBlockTimeMs__ = 0;
}

// Hands the train the length of the line between the last and the next isolator in lastBlock_. The
// ids of both are needed for the lookup, so a last delimiter that is not an Isolator leaves the
// train's value as it is.
void Tracker::setActualLineLengthAtTrain__(bool initial) const
{
    Isolator* last = dynamic_cast<Isolator*>(lastIsolator_);
    if (last == nullptr || nextIsolator_ == nullptr || lastBlock_ == nullptr) {
        TRACKPLAN_LOG_LINE("lastIsolator_ ist kein Isolator oder nullptr; nextIsolator_ oder lastBlock_ sind nullptr");
        return;
    }
    const physics::Length length = lastBlock_->getLineLength(last->getId(), nextIsolator_->getId());
    // The initial call also passes the id of the isolator ahead; later calls replace just the
    // length.
    if (initial) {
        train()->initializeLengthMRwSSetActLineLengthBlock(nextIsolator_->getId(), length);
    } else {
        train()->setActualLineLengthBlock(length);
    }
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
