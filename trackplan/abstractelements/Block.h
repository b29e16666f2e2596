#ifndef NORVANE_TRACKPLAN_ABSTRACTELEMENTS_BLOCK_H
#define NORVANE_TRACKPLAN_ABSTRACTELEMENTS_BLOCK_H

#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "physics/si/Length.h"
#include "physics/timing/TimeStepper.h"
#include "template/connection/TSocket.h"
#include "template/event/TEventGenerator.h"
#include "template/observer/IObserver.h"
#include "trackplan/abstractelements/LineDistanceProperties.h"
#include "trackplan/events/BlockEvent.h"
#include "trackplan/microelements/specifications/PowerSupply.h"
#include "trackplan/position/TrackplanPosition.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

class Blocknet;
class Element;
class IBlockTracker;
class ITrackplanManager;
class Isolator;
class MicroElement;

enum block_state_t {
    BLOCK_STATE_UNKNOWN = 0,
    BLOCK_STATE_FREE = 1,
    BLOCK_STATE_OCCUPIED = 2,
    BLOCK_STATE_RESERVED = 3,
    BLOCK_STATE_COUNT = 4
};

// How long, in seconds, a tracking state waits before the block decides on
// its own.
const double BLOCK_APPEAR_TIME = 0.5;
const double BLOCK_DISCONNECT_TIME = 0.5;
const double BLOCK_DISAPPEAR_TIME = 1.0;
const double BLOCK_RELEASE_TIME = 1.0;

// blockDirectionIfStartsAt: a train entering through an in-delimiter runs in
// the block's positive direction, one entering through an out-delimiter in
// the negative one.
const int BLOCK_DIRECTION_FORWARD = 0;
const int BLOCK_DIRECTION_INVERSE = 1;

// A stretch of track between block delimiters (isolators, or sensor switches
// on a purely digital layout), fed by at most one power supply. It debounces
// the supply's occupancy reports into a block state, lets trackers confirm
// what they expected, queues their reservations, keeps the block's direction
// and the supply's polarity, and stores what is known about the lengths
// inside it. It owns its line-distance records only; elements, delimiters,
// supply and trackers belong to others. Delimiters are listed in the order
// they were added, so walks over them are repeatable.
class Block : public TEventGenerator<BlockEvent, block_event_t>,
              public IObserver,
              public TSocket<PowerSupply> {
public:
    enum block_tracking_state_t {
        BLOCK_TRACKING_STATE_IDLE = 0,
        BLOCK_TRACKING_STATE_WAITING_FOR_OCCUPY_BY_TRAIN = 1,
        BLOCK_TRACKING_STATE_WAITING_FOR_OCCUPY_BY_TRAIN_BUT_RECEIVED_FREE_SIGNAL = 2,
        BLOCK_TRACKING_STATE_WAITING_FOR_FREE_BY_TRAIN = 3,
        BLOCK_TRACKING_STATE_WAITING_FOR_FREE_BY_PLUG = 4,
        BLOCK_TRACKING_STATE_WAITING_FOR_TRAIN_TO_DRIVE = 5,
        BLOCK_TRACKING_STATE_JUST_RELEASED = 6
    };

    // Best first.
    enum length_quality_t {
        LENGTH_QUALITY_MANUAL = 1,
        LENGTH_QUALITY_CALCULATED = 2,
        LENGTH_QUALITY_ESTIMATED = 3,
        LENGTH_QUALITY_NUM_OF_ELEMS = 4,
        LENGTH_QUALITY_INVALID = 5
    };

    struct get_line_distance_length_result_t {
        get_line_distance_length_result_t();
        physics::Length lineDistanceLength;
        length_quality_t qualityOfLength;
    };

    typedef std::vector<Isolator*> isolator_list_t;
    typedef std::vector<std::pair<Isolator*, Isolator*>> delimiter_combinations_t;

    Block();
    ~Block() override;

    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    // Set by a tracker for a train that disappeared while stopped.
    bool trainDisappearedInStop;
    // The decoder protocol and address last announced on the block.
    int acquiredDigitalProtocol;
    int acquiredDigitalAddress;

    // --- Occupancy ---

    // One debouncing step; called once per turn.
    void task();
    // Whether the block waits out a debouncing time, which task() steps.
    bool waits() const;
    // The net that steps the block while it waits.
    void steppedBy(Blocknet* net);
    // An event of the plugged-in power supply.
    void processUpdate(Observable* observable) override;
    // Plugs the supply in and takes over its state: 0, or -1 for null or when
    // a supply is plugged in already.
    int plugIn(PowerSupply* ps);
    int plugIn(TConnector<PowerSupply>* connector) override;
    // The supply that was plugged in, or null; the block turns UNKNOWN.
    PowerSupply* unplug() override;

    block_state_t getBlockState() const;
    void setBlockState(block_state_t state);
    block_tracking_state_t getTrackingState() const;
    // The user put a train on the block.
    void placeTrain(int trainId);
    int getPlacedTrainId() const;
    // The supply's train id and plug id; 0 without a supply.
    int getTrainId() const;
    int plugID() const;
    // Takes the train off the supply and undoes a temporary inversion.
    void removeTrain();
    // Feeds a power state as if the supply had reported it.
    void simulatePowerSupplyState(power_supply_power_state_t state);
    void resetSimulatedPowerSupplyState();
    int getTimeStamp() const;
    bool isTimeStampPresent() const;

    // A tracker claims the occupancy before it is announced as a train that
    // appeared.
    void commitTrainEnter(IBlockTracker* tracker);
    // The tracker's train is still in the block, which reported free.
    void commitTrainStay();
    // The tracker's train has left; a new occupancy within
    // BLOCK_RELEASE_TIME is the same train coming back, told to it alone.
    void release(IBlockTracker* tracker);
    void commitTrainLeave();
    void commitTrainDrivesElsewhere();
    bool isWaitingForFree() const;

    // Registers an observer; a tracker registered here is forgotten by the
    // block when it is deleted.
    void registerObserver(IObserver* observer);

    // --- Elements and bookkeeping ---

    int getLocalId() const;
    void setLocalId(int localId);
    int getSegmentId() const;
    void setSegmentId(int segmentId);

    // 0 when newly inserted, -1 when it is there already.
    int addElement(Element* element);
    bool hasElement(Element* element) const;
    // Some element of the block sits in the cell.
    bool hasElementAt(const TrackplanPosition& cell) const;
    std::set<int> getElementIds() const;
    const std::set<Element*>& elements() const;
    // A cell that stands for the block: the supply's, else a middle element's.
    TrackplanPosition getCentralPosition() const;
    // Tells the signals on the block's elements their block.
    void registerAtSignals();
    std::string print() const;

    // --- Reservations and occupation ---

    // Queues the tracker; true when it now holds the reservation of a free
    // block.
    bool askForReservation(IBlockTracker* tracker);
    // Removes every queue entry of the tracker; the next one takes over, or
    // an empty queue frees a reserved block.
    void releaseReservation(IBlockTracker* tracker);
    // The tracker is at the front of the queue.
    bool isReservedFor(IBlockTracker* tracker) const;
    bool occupy(IBlockTracker* tracker);
    bool releaseOccupation(IBlockTracker* tracker);
    bool occupiedBy(IBlockTracker* tracker) const;
    bool occupiable(IBlockTracker* tracker) const;

    // --- Delimiters, direction and polarity ---

    // Adds a delimiter through which a train enters (start) or leaves; -1 for
    // null. A delimiter that the block has on the other side already is
    // logged and thrown as text.
    int addIsolator(Isolator* iso, bool start);
    // Makes iso an in- (addAsInDelimiter) or out-delimiter only.
    void removeAddDelimiter(Isolator* iso, bool addAsInDelimiter);
    bool isDelimiterABlockDelim(Isolator* iso) const;
    // BLOCK_DIRECTION_FORWARD for an in-delimiter, BLOCK_DIRECTION_INVERSE for
    // an out-delimiter, -1 for one that does not delimit the block.
    int blockDirectionIfStartsAt(Isolator* iso) const;
    isolator_list_t isolators() const;
    isolator_list_t inIsolators() const;
    isolator_list_t outIsolators() const;

    // Fixes the polarity of the positive direction once: 0, -1 when fixed
    // already.
    int setPolarityInvert(bool invert);
    // Fixes the polarity so that the remembered delimiter keeps its meaning
    // however the block was oriented: -2 when fixed already, -3 when iso is
    // no delimiter of the block.
    int defineBlockDirectionWithAnInpoint(Isolator* iso);
    int defineBlockDirectionWithAnOutpoint(Isolator* iso);
    bool polarityInverted() const;
    bool blockDirectionDefined() const;
    // Sets the supply's polarity for a train running that way.
    int applyPositiveDirection();
    int applyNegativeDirection();
    // The next train enters through iso: -2 for null, -3 when iso does not
    // delimit the block. Throws when a needed inversion fails.
    int setNextEntryIsolator(Isolator* iso);
    // Requests the terminal-loop inversion, performed now or when the train
    // enters: -2 when the block is no purely digital terminal loop. Throws
    // "NOT DIGITAL" without a digital train.
    int temporaryDigitalInvert(bool now);
    // The tracker reports its whole train inside the block, resp. gone.
    void trainEntered();
    void trainLeft();
    bool isTrainCompleteInside() const;
    void resetInvertions();
    // Flips the polarity under a DC train that reverses.
    void reverse();
    bool isPureDigitalTerminalLoop() const;
    bool isPutOnBlock() const;
    bool getDigitalPolarityInvertedMixedMode() const;
    // Every delimiter at which this block and its neighbour are oriented
    // against each other, and whether there is one.
    std::pair<std::set<Isolator*>, bool> hasConflicts();
    // Orients this block and, depth first, every block reachable from it so
    // that each shared delimiter leads out of one and into the other; iso is
    // the delimiter the walk arrived through (null at the start), inIsolator
    // the side this block should have it on. The number of delimiters where
    // an oriented block was met from the wrong side.
    int checkConflicts_2(Isolator* iso, bool inIsolator);

    // --- Line distances ---

    // Stores p as the record of the pair, started at startID.
    void setLDPs(int startID, int endID, const LineDistanceProperties& p);
    // The record of the pair turned to the asked direction (the stored
    // record turns), or null.
    LineDistanceProperties* getLDPs(int startID, int endID) const;
    bool hasLDPsStored() const;
    bool hasLDPsForID(int id) const;
    // Removes the records, and through the plan manager their measure
    // objects: every record involving the micro element id, resp. the
    // records of the delimiter combinations.
    void removeAllLDPsForMelID(int id, ITrackplanManager* tpm);
    void removeLDPsFromEG(ITrackplanManager* tpm);
    // Forgets the records the measure object stands behind, without asking
    // for its removal: the measure object is on its way out already.
    void dropLDPsOfMeasure(const IMeasureObject* measure);
    std::string printStoredLDPs() const;
    // The best known length of the pair; 0 without one.
    physics::Length getLineLength(int startDelimiterId, int endDelimiterId) const;
    // The distance between a delimiter of the block and a micro element in
    // it; startEndDelimiter are the delimiters starting and ending the line
    // in the direction of travel.
    physics::Length getDistanceLength(MicroElement* startMel, MicroElement* endMel,
                                      std::pair<Isolator*, Isolator*> startEndDelimiter) const;
    void generateDelimiterCombinations();
    delimiter_combinations_t getDelimiterCombinations() const;
    bool isCombiValidInOutDelim(Isolator* a, Isolator* b) const;

private:
    friend class IBlockTracker;

    // The store's key of an unordered id pair. Unsigned, so that every pair
    // of ints has its own key.
    static uint64_t generateKeyUnorderedMap__(int a, int b);

    void feedPowerState__(power_supply_power_state_t state);
    void setTrackingState__(block_tracking_state_t state);
    double elapsed__();
    // After a train left: the supply gets the train of the front reservation,
    // or loses its train when nobody queues.
    void handOverTrain__();
    void giveTrainOf__(IBlockTracker* tracker);
    // Pure digital layout on which the supply's reports are not occupancy.
    bool ignoresPowerSupplyState__() const;
    void hold__(IBlockTracker* tracker);
    void forgetTracker__(IBlockTracker* tracker);

    bool isDigital__() const;
    bool isDC__() const;
    bool isMixedMode__() const;
    int applyDirection__(bool positive);
    // Undoes a temporary inversion for a train that is not digital.
    void undoAnalogInversion__();
    // The two blocks at iso are oriented against each other.
    bool checkConflict__(Isolator* iso);

    LineDistanceProperties* getOrCreateLDPs__(int a, int b);
    get_line_distance_length_result_t getLineDistanceLengthAndQuality__(const LineDistanceProperties* p) const;
    void removeLDPs__(uint64_t key, ITrackplanManager* tpm);

    physics::TimeStepper timer__;
    std::set<Element*> elements__;
    isolator_list_t isolators__;
    isolator_list_t inIsolators__;
    isolator_list_t outIsolators__;
    std::deque<IBlockTracker*> reservations__;
    delimiter_combinations_t delimiterCombinations__;
    std::unordered_map<uint64_t, std::unique_ptr<LineDistanceProperties>> lineDistancePropertiesUoMap__;
    // Every tracker the block keeps a pointer to or has registered.
    std::set<IBlockTracker*> trackers__;
    block_tracking_state_t trackingState__;
    int tempPlacedTrainId__;
    int localId__;
    int segmentId__;
    bool blockDirectionIsDefined__;
    bool invertPolarity__;
    bool terminalLoop__;
    bool putOnBlock__;
    block_state_t blockState__;
    IBlockTracker* myTracker__;
    IBlockTracker* tempTracker__;
    bool polarityTemporaryInverted__;
    bool polarityInvertRequested__;
    bool reversed__;
    bool conflictVisited__;
    bool trainCompleteInside__;
    bool lastDirectionAppliedIsPositive__;
    bool digiPolarityInvertedMixedMode__;
    int timeStamp__;
    bool timeStampPresent__;
    Blocknet* net__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
