/*
 * Runs one block of the layout as a state machine: reports of the plugged-in power supply, or
 * simulated ones, go through feedPowerState__() and setBlockState() into a block state and a
 * tracking state, and task() ends the timed waits between them. Trackers reserve and occupy the
 * block, answer its events with the commit and release calls, and are linked to it in both
 * directions so that neither side keeps a dangling pointer. The in and out isolators define the
 * forward direction, from which polarity, conflicts with neighbouring blocks and delimiter
 * combinations are derived. Line distances are kept as one record per unordered pair of ids and
 * are read by the best length they hold. Delimiters must be filed before directions, conflicts or
 * combinations are asked for.
 */
#include "trackplan/abstractelements/Block.h"

#include <algorithm>
#include <iterator>
#include <sstream>

#include "template/Settings.h"
#include "trackplan/ITrackplanManager.h"
#include "trackplan/TrackplanLog.h"
#include "trackplan/abstractelements/IBlockTracker.h"
#include "trackplan/abstractelements/IMeasureObject.h"
#include "trackplan/elements/Element.h"
#include "trackplan/microelements/specifications/Isolator.h"
#include "trackplan/nets/blocknet/Blocknet.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

namespace {

// Compares pointers, in a linear search; the isolator lists keep their insertion order, which
// firstId() relies on.
bool holds(const Block::isolator_list_t& list, Isolator* iso)
{
    return std::find(list.begin(), list.end(), iso) != list.end();
}

// Keeps each list free of duplicates, so filing the same isolator twice changes nothing.
void insert(Block::isolator_list_t& list, Isolator* iso)
{
    if (!holds(list, iso)) {
        list.push_back(iso);
    }
}

void erase(Block::isolator_list_t& list, Isolator* iso)
{
    list.erase(std::remove(list.begin(), list.end(), iso), list.end());
}

// The id 0 stands for a side without isolators.
int firstId(const Block::isolator_list_t& list)
{
    return list.empty() ? 0 : list.front()->getId();
}

bool pureDigital()
{
    return Settings::getInstance()->isPureDigital();
}

bool middleRail()
{
    return Settings::getInstance()->isMiddleRail();
}

double millimetres(const physics::Length& length)
{
    return length.get(physics::LENGTH_UNIT_MILLIMETER);
}

physics::Length zeroLength()
{
    return physics::Length(0.0, physics::LENGTH_UNIT_METER);
}

} // namespace

// Zero length with invalid quality is what a missing record yields, so callers can tell "nothing
// known" by the quality alone.
Block::get_line_distance_length_result_t::get_line_distance_length_result_t()
    : lineDistanceLength(zeroLength()), qualityOfLength(LENGTH_QUALITY_INVALID)
{
}

// A new block starts as free, not as unknown. A first supply that reports a train therefore starts
// the wait for its appearance, while a supply plugged in after unplug() does not.
Block::Block()
    : trainDisappearedInStop(false),
      acquiredDigitalProtocol(0),
      acquiredDigitalAddress(-1),
      timer__(),
      elements__(),
      isolators__(),
      inIsolators__(),
      outIsolators__(),
      reservations__(),
      delimiterCombinations__(),
      lineDistancePropertiesUoMap__(10),
      trackers__(),
      trackingState__(BLOCK_TRACKING_STATE_IDLE),
      tempPlacedTrainId__(0),
      localId__(0),
      segmentId__(0),
      blockDirectionIsDefined__(false),
      invertPolarity__(false),
      terminalLoop__(false),
      putOnBlock__(false),
      blockState__(BLOCK_STATE_FREE),
      myTracker__(nullptr),
      tempTracker__(nullptr),
      polarityTemporaryInverted__(false),
      polarityInvertRequested__(false),
      reversed__(false),
      conflictVisited__(false),
      trainCompleteInside__(false),
      lastDirectionAppliedIsPositive__(true),
      digiPolarityInvertedMixedMode__(false),
      timeStamp__(-1),
      timeStampPresent__(false),
      net__(nullptr)
{
    initializeEventHistory_(BLOCK_EVENT_INIT);
}

Block::~Block()
{
    // The supply may outlive the block, so it must stop reporting to it before the members go.
    unplug();
    for (IBlockTracker* tracker : trackers__) {
        // The trackers keep back references in holders__; without this they would point to a
        // deleted block.
        tracker->holders__.erase(this);
    }
}

// --- Occupancy ---

void Block::feedPowerState__(power_supply_power_state_t state)
{
    switch (state) {
    case POWER_SUPPLY_POWER_STATE_FREE:
        // An occupied block is not freed at once: a short loss of contact must not look like a
        // departed train. The free report only starts a wait, which task() ends after
        // BLOCK_DISCONNECT_TIME. A block still waiting for its train to be confirmed keeps that
        // fact in a state of its own, so that a returning signal can resume the right wait.
        if (blockState__ == BLOCK_STATE_OCCUPIED) {
            setTrackingState__(trackingState__ == BLOCK_TRACKING_STATE_WAITING_FOR_OCCUPY_BY_TRAIN
                                   ? BLOCK_TRACKING_STATE_WAITING_FOR_OCCUPY_BY_TRAIN_BUT_RECEIVED_FREE_SIGNAL
                                   : BLOCK_TRACKING_STATE_WAITING_FOR_FREE_BY_PLUG);
        } else if (blockState__ != BLOCK_STATE_RESERVED) {
            setBlockState(BLOCK_STATE_FREE);
        }
        break;
    case POWER_SUPPLY_POWER_STATE_OCCUPIED:
        // The contact came back within the wait. The block state was never changed, so the
        // observers are not told of the gap.
        if (trackingState__ == BLOCK_TRACKING_STATE_WAITING_FOR_FREE_BY_PLUG) {
            setTrackingState__(BLOCK_TRACKING_STATE_IDLE);
        } else if (trackingState__ == BLOCK_TRACKING_STATE_WAITING_FOR_OCCUPY_BY_TRAIN_BUT_RECEIVED_FREE_SIGNAL) {
            setTrackingState__(BLOCK_TRACKING_STATE_WAITING_FOR_OCCUPY_BY_TRAIN);
        } else {
            setBlockState(BLOCK_STATE_OCCUPIED);
        }
        break;
    default:
        break;
    }
}

// Repeating the current state does not touch the timer, so repeated reports from the supply cannot
// prolong a running wait. Each real change restarts it, and elapsed__() then counts from that
// change.
void Block::setTrackingState__(block_tracking_state_t state)
{
    if (state != trackingState__) {
        trackingState__ = state;
        timer__.step(true);
        // The net is told of a block that now needs stepping; states without a time limit are not
        // announced.
        if (net__ != nullptr && waits()) {
            net__->waiting(this);
        }
    }
}

// Lists exactly the states that task() handles by elapsed time. A new timed state must be added to
// both, or the net is not told about it. BLOCK_TRACKING_STATE_WAITING_FOR_TRAIN_TO_DRIVE is left
// out because it has no time limit.
bool Block::waits() const
{
    switch (trackingState__) {
    case BLOCK_TRACKING_STATE_WAITING_FOR_OCCUPY_BY_TRAIN:
    case BLOCK_TRACKING_STATE_WAITING_FOR_OCCUPY_BY_TRAIN_BUT_RECEIVED_FREE_SIGNAL:
    case BLOCK_TRACKING_STATE_WAITING_FOR_FREE_BY_PLUG:
    case BLOCK_TRACKING_STATE_WAITING_FOR_FREE_BY_TRAIN:
    case BLOCK_TRACKING_STATE_JUST_RELEASED:
        return true;
    default:
        return false;
    }
}

// A block may already be waiting when its net is set, and setTrackingState__() could not announce
// that without a net, so it is made up for here.
void Block::steppedBy(Blocknet* net)
{
    net__ = net;
    if (net__ != nullptr && waits()) {
        net__->waiting(this);
    }
}

double Block::elapsed__()
{
    return timer__.step(false).get(physics::TIME_UNIT_SECONDS);
}

// Setting the current state again does nothing and raises no event. A real change first picks the
// wait that belongs to it, then stores the state and only then raises the event, so observers read
// the new block state and tracking state together.
void Block::setBlockState(block_state_t state)
{
    if (state == blockState__) {
        return;
    }
    bool reappeared = false;
    // From unknown the tracking state stays as it is: with no earlier state to compare, neither an
    // arrival nor a departure can be concluded.
    if (blockState__ != BLOCK_STATE_UNKNOWN) {
        if (state == BLOCK_STATE_OCCUPIED) {
            // Must be read before the next line overwrites the tracking state.
            reappeared = trackingState__ == BLOCK_TRACKING_STATE_JUST_RELEASED;
            setTrackingState__(BLOCK_TRACKING_STATE_WAITING_FOR_OCCUPY_BY_TRAIN);
        } else if (state == BLOCK_STATE_RESERVED) {
            if (trackingState__ == BLOCK_TRACKING_STATE_WAITING_FOR_FREE_BY_TRAIN) {
                setTrackingState__(BLOCK_TRACKING_STATE_IDLE);
            }
        } else if (state == BLOCK_STATE_FREE && blockState__ != BLOCK_STATE_RESERVED) {
            setTrackingState__(BLOCK_TRACKING_STATE_WAITING_FOR_FREE_BY_TRAIN);
        }
    }
    blockState__ = state;
    raiseEvent_(BLOCK_EVENT_STATE_CHANGED);
    if (reappeared) {
        TRACKPLAN_LOG("BLOCK REAPPEARED");
        // Only the tracker that released the block learns that its train is
        // back; everybody else saw a state change.
        eventHistory_.push_back(BlockEvent(BLOCK_EVENT_BLOCK_REAPPEARED));
        IBlockTracker* releaser = tempTracker__;
        // Cleared before the call, so that a release() made from within processUpdate() can store
        // its tracker again without losing it afterwards.
        tempTracker__ = nullptr;
        if (releaser != nullptr) {
            releaser->processUpdate(this);
        }
    }
}

// Ends the waits whose time is up and does nothing in the other states. Each branch leaves its
// state, or lets setBlockState() do so, so that the same expiry is not handled again on the next
// step.
void Block::task()
{
    switch (trackingState__) {
    case BLOCK_TRACKING_STATE_WAITING_FOR_OCCUPY_BY_TRAIN:
        // No tracker claimed the train through commitTrainEnter() in time, so the arrival is
        // reported as one nobody expected and the occupation is dropped.
        if (elapsed__() >= BLOCK_APPEAR_TIME) {
            TRACKPLAN_LOG("Appear");
            setTrackingState__(BLOCK_TRACKING_STATE_IDLE);
            myTracker__ = nullptr;
            raiseEvent_(BLOCK_EVENT_TRAIN_APPEARED);
        }
        break;
    case BLOCK_TRACKING_STATE_WAITING_FOR_OCCUPY_BY_TRAIN_BUT_RECEIVED_FREE_SIGNAL:
    case BLOCK_TRACKING_STATE_WAITING_FOR_FREE_BY_PLUG:
        if (elapsed__() >= BLOCK_DISCONNECT_TIME) {
            if (!reservations__.empty()) {
                TRACKPLAN_LOG("Block is really free, but reserved");
                // The block is held for the front tracker now: its train
                // replaces the one that left.
                giveTrainOf__(reservations__.front());
                // The train is handed over first, so observers of the state change already find
                // the new one at the supply. Going from occupied to reserved does not end the wait
                // in setBlockState(), hence the explicit idle state after it.
                setBlockState(BLOCK_STATE_RESERVED);
                setTrackingState__(BLOCK_TRACKING_STATE_IDLE);
            } else {
                TRACKPLAN_LOG("Block is not reserved and really free");
                // From occupied, this moves the tracking state on to
                // BLOCK_TRACKING_STATE_WAITING_FOR_FREE_BY_TRAIN. A departure thus passes two
                // waits: BLOCK_DISCONNECT_TIME for the contact, then BLOCK_DISAPPEAR_TIME for a
                // tracker to claim it.
                setBlockState(BLOCK_STATE_FREE);
            }
        }
        break;
    case BLOCK_TRACKING_STATE_WAITING_FOR_FREE_BY_TRAIN:
        if (elapsed__() >= BLOCK_DISAPPEAR_TIME) {
            TRACKPLAN_LOG("Disappear...");
            setTrackingState__(BLOCK_TRACKING_STATE_IDLE);
            // The train changes hands before the event, so observers of the disappearance already
            // see the supply's next train or none.
            handOverTrain__();
            raiseEvent_(BLOCK_EVENT_TRAIN_DISAPPEARED);
        }
        break;
    case BLOCK_TRACKING_STATE_JUST_RELEASED:
        if (elapsed__() >= BLOCK_RELEASE_TIME) {
            TRACKPLAN_LOG_LINE(std::string());
            setTrackingState__(BLOCK_TRACKING_STATE_IDLE);
            TRACKPLAN_LOG("setting train id = 0");
            handOverTrain__();
            // From here on a new occupation is an ordinary arrival, and the releasing tracker is
            // no longer called for it.
            tempTracker__ = nullptr;
        }
        break;
    default:
        break;
    }
}

// The next train is that of the tracker at the front of the queue. Only without a reservation is
// the train removed, which also undoes the temporary inversions.
void Block::handOverTrain__()
{
    if (reservations__.empty()) {
        removeTrain();
    } else {
        giveTrainOf__(reservations__.front());
    }
}

void Block::giveTrainOf__(IBlockTracker* tracker)
{
    // A tracker whose train is gone has nothing to hand over; the supply
    // refuses a null train.
    PowerSupply* ps = connector();
    if (ps != nullptr && tracker != nullptr && tracker->train() != nullptr) {
        ps->setTrain(tracker->train());
    }
}

// In pure digital operation the supply's consumption counts only for terminal loops and for blocks
// marked as put on block. The other blocks get their state through simulatePowerSupplyState(),
// placeTrain() or setBlockState().
bool Block::ignoresPowerSupplyState__() const
{
    return pureDigital() && !isPureDigitalTerminalLoop() && !putOnBlock__;
}

// Reacts to the supply's latest event only. Changes of the terminal loop and put-on-block flags
// are just stored: they decide how the next consumption event is treated, but do not feed the
// present power state again.
void Block::processUpdate(Observable* observable)
{
    PowerSupply* ps = dynamic_cast<PowerSupply*>(observable);
    if (ps == nullptr) {
        TRACKPLAN_LOG("unbekanntes Observable gemeldet!");
        return;
    }
    const PowerSupplyEvent* event = ps->getLastEvent(0);
    if (event == nullptr) {
        return;
    }
    switch (event->get()) {
    case POWER_SUPPLY_EVENT_CONSUMPTION_UP:
    case POWER_SUPPLY_EVENT_CONSUMPTION_DOWN:
        if (ignoresPowerSupplyState__()) {
            TRACKPLAN_LOG("powersupplystate ignored");
            return;
        }
        TRACKPLAN_LOG("POWER_SUPPLY_EVENT_CONSUMPTION_DOWN or POWER_SUPPLY_EVENT_CONSUMPTION_UP");
        // Stored before the power state is fed, because that may raise events whose observers read
        // the time stamp.
        timeStamp__ = ps->getTimeStamp();
        timeStampPresent__ = ps->isTimeStampPresent();
        feedPowerState__(ps->getPowerState());
        break;
    case POWER_SUPPLY_EVENT_TERMINAL_LOOP_STATUS_CHANGED:
        terminalLoop__ = ps->getTerminalLoop() != 0;
        TRACKPLAN_LOG("POWER_SUPPLY_EVENT_TERMINAL_LOOP_STATUS_CHANGED");
        TRACKPLAN_LOG("%d", terminalLoop__ ? 1 : 0);
        break;
    case POWER_SUPPLY_EVENT_OVERLOAD:
        raiseEvent_(BLOCK_EVENT_OVERLOAD);
        break;
    case POWER_SUPPLY_EVENT_PUTONBLOCK_STATUS_CHANGED:
        putOnBlock__ = ps->getPutOnBlock() != 0;
        TRACKPLAN_LOG("put on block status changed");
        TRACKPLAN_LOG("%d", putOnBlock__ ? 1 : 0);
        break;
    case POWER_SUPPLY_EVENT_DIGITAL_ADDRESS_AQUIRED:
        // Protocol and address are copied before the event, so its observers can read them from
        // the block.
        acquiredDigitalProtocol = ps->getAcquiredDigitalProtocol();
        acquiredDigitalAddress = ps->getAcquiredDigitalAddress();
        raiseEvent_(BLOCK_EVENT_DIGITAL_ADDRESS_ACQUIRED);
        break;
    default:
        break;
    }
}

// Returns -1 for null and while a supply is already connected; the old one must be unplugged
// first. Otherwise returns the socket's result.
int Block::plugIn(PowerSupply* ps)
{
    if (ps == nullptr) {
        TRACKPLAN_LOG("NULL-Pointer");
        return -1;
    }
    if (isConnected()) {
        return -1;
    }
    const int result = TSocket<PowerSupply>::plugIn(ps);
    ps->registerObserver(this);
    // Both flags must be read before ignoresPowerSupplyState__(), which depends on them. With
    // stale flags, the first power state of a terminal loop could be dropped.
    terminalLoop__ = ps->getTerminalLoop() != 0;
    putOnBlock__ = ps->getPutOnBlock() != 0;
    if (ignoresPowerSupplyState__()) {
        TRACKPLAN_LOG("powersupplystate ignored");
    } else {
        feedPowerState__(ps->getPowerState());
    }
    raiseEvent_(BLOCK_EVENT_PLUG_CONNECTED);
    return result;
}

// The cast yields null for null and for a connector that is not a power supply, and the other
// overload answers both with -1.
int Block::plugIn(TConnector<PowerSupply>* connector)
{
    // Every supply comes in through the block's own plug-in, which observes it.
    return plugIn(dynamic_cast<PowerSupply*>(connector));
}

// Returns the supply that was connected, or null. The observer is taken off first, so what the
// supply reports while its train is removed no longer reaches the block.
PowerSupply* Block::unplug()
{
    PowerSupply* ps = connector();
    if (ps != nullptr) {
        ps->unregisterObserver(this);
        TSocket<PowerSupply>::unplug();
        ps->removeTrain();
    }
    // Set directly: no event is raised, and the next state is taken over without starting a wait
    // for a train to appear or disappear.
    blockState__ = BLOCK_STATE_UNKNOWN;
    return ps;
}

block_state_t Block::getBlockState() const
{
    return blockState__;
}

Block::block_tracking_state_t Block::getTrackingState() const
{
    return trackingState__;
}

// A train set by hand needs no confirmation, so the state is written directly instead of through
// setBlockState(), which would start the wait for its appearance. The state event comes first,
// then the placement event, for which the id is already stored.
void Block::placeTrain(int trainId)
{
    blockState__ = BLOCK_STATE_OCCUPIED;
    raiseEvent_(BLOCK_EVENT_STATE_CHANGED);
    TRACKPLAN_LOG("%d", trainId);
    tempPlacedTrainId__ = trainId;
    raiseEvent_(BLOCK_EVENT_TRAIN_PLACED);
}

int Block::getPlacedTrainId() const
{
    return tempPlacedTrainId__;
}

int Block::getTrainId() const
{
    PowerSupply* ps = connector();
    return ps == nullptr ? 0 : ps->getTrainID();
}

int Block::plugID() const
{
    PowerSupply* ps = connector();
    return ps == nullptr ? 0 : ps->getPlugID();
}

// The supply's train goes first, then resetInvertions() turns a temporary inversion back, so the
// next train finds the block's normal polarity.
void Block::removeTrain()
{
    PowerSupply* ps = connector();
    if (ps != nullptr) {
        ps->removeTrain();
    }
    resetInvertions();
    trainCompleteInside__ = false;
}

// Takes the same path as a real report, but without the check of ignoresPowerSupplyState__(). This
// is how a block whose supply state is ignored can still become occupied or free.
void Block::simulatePowerSupplyState(power_supply_power_state_t state)
{
    TRACKPLAN_LOG_LINE(std::string());
    feedPowerState__(state);
}

void Block::resetSimulatedPowerSupplyState()
{
    TRACKPLAN_LOG_LINE(std::string());
    PowerSupply* ps = connector();
    // Only a put-on-block block with a supply falls back to the real power state; the others are
    // fed free. For an occupied block that starts the usual wait and does not free it at once.
    feedPowerState__(ps != nullptr && putOnBlock__ ? ps->getPowerState() : POWER_SUPPLY_POWER_STATE_FREE);
}

int Block::getTimeStamp() const
{
    return timeStamp__;
}

bool Block::isTimeStampPresent() const
{
    return timeStampPresent__;
}

// Confirms the expected train while the appearance wait runs, which keeps task() from raising
// BLOCK_EVENT_TRAIN_APPEARED. In another state the call is ignored, also after a free signal has
// come in during the wait.
void Block::commitTrainEnter(IBlockTracker* tracker)
{
    if (trackingState__ != BLOCK_TRACKING_STATE_WAITING_FOR_OCCUPY_BY_TRAIN) {
        return;
    }
    setTrackingState__(BLOCK_TRACKING_STATE_IDLE);
    giveTrainOf__(tracker);
    trainCompleteInside__ = false;
}

// Halts a running disappearance: the new state has no time limit, so the train stays assigned
// until release() or commitTrainDrivesElsewhere() ends it, or the block becomes occupied again.
void Block::commitTrainStay()
{
    TRACKPLAN_LOG_LINE(std::string());
    if (trackingState__ == BLOCK_TRACKING_STATE_WAITING_FOR_FREE_BY_TRAIN) {
        TRACKPLAN_LOG_LINE(std::string());
        setTrackingState__(BLOCK_TRACKING_STATE_WAITING_FOR_TRAIN_TO_DRIVE);
    }
}

// The tracker gives up the block but stays known as its releaser for BLOCK_RELEASE_TIME. If the
// block becomes occupied within that time, setBlockState() calls this tracker and reports the
// train as reappeared. Reservations and the occupation by occupy() are not touched.
void Block::release(IBlockTracker* tracker)
{
    // Taken off as an observer first, so that the releaser does not hear of the state change it
    // causes itself.
    unregisterObserver(tracker);
    tempTracker__ = tracker;
    // The tracker is no longer an observer but is still referenced as the releaser, so the link
    // that clears it on deletion must exist.
    hold__(tracker);
    switch (trackingState__) {
    case BLOCK_TRACKING_STATE_WAITING_FOR_FREE_BY_PLUG:
    case BLOCK_TRACKING_STATE_WAITING_FOR_TRAIN_TO_DRIVE:
        // Must come before the tracking state is set: going from occupied to free puts the block
        // into the wait for a departing train, which would overwrite
        // BLOCK_TRACKING_STATE_JUST_RELEASED.
        setBlockState(BLOCK_STATE_FREE);
        TRACKPLAN_LOG_LINE(std::string());
        setTrackingState__(BLOCK_TRACKING_STATE_JUST_RELEASED);
        trainDisappearedInStop = false;
        break;
    case BLOCK_TRACKING_STATE_WAITING_FOR_FREE_BY_TRAIN:
        TRACKPLAN_LOG_LINE(std::string());
        setTrackingState__(BLOCK_TRACKING_STATE_JUST_RELEASED);
        break;
    default:
        break;
    }
}

// Confirms that the train has left, so task() raises no BLOCK_EVENT_TRAIN_DISAPPEARED. Unlike
// removeTrain(), this empties only the supply and leaves the inversion flags as they are.
void Block::commitTrainLeave()
{
    if (trackingState__ == BLOCK_TRACKING_STATE_WAITING_FOR_FREE_BY_TRAIN) {
        setTrackingState__(BLOCK_TRACKING_STATE_IDLE);
        PowerSupply* ps = connector();
        if (ps != nullptr) {
            ps->removeTrain();
        }
    }
}

// Ends the open wait begun by commitTrainStay(). The idle state is set after the block state,
// since the change to free may itself start a wait.
void Block::commitTrainDrivesElsewhere()
{
    TRACKPLAN_LOG_LINE(std::string());
    if (trackingState__ == BLOCK_TRACKING_STATE_WAITING_FOR_TRAIN_TO_DRIVE) {
        setBlockState(BLOCK_STATE_FREE);
        setTrackingState__(BLOCK_TRACKING_STATE_IDLE);
        trainDisappearedInStop = false;
    }
}

bool Block::isWaitingForFree() const
{
    return trackingState__ == BLOCK_TRACKING_STATE_WAITING_FOR_FREE_BY_TRAIN ||
           trackingState__ == BLOCK_TRACKING_STATE_WAITING_FOR_FREE_BY_PLUG;
}

// Each tracker that observes the block is also linked to it. Observers of other kinds give null in
// the cast, which hold__() ignores.
void Block::registerObserver(IObserver* observer)
{
    Observable::registerObserver(observer);
    hold__(dynamic_cast<IBlockTracker*>(observer));
}

// The back reference is written only on the first insertion, so both sets always gain the pair
// together.
void Block::hold__(IBlockTracker* tracker)
{
    if (tracker != nullptr && trackers__.insert(tracker).second) {
        tracker->holders__.insert(this);
    }
}

// Takes this block out of the tracker's holders__ at the end, so a caller that loops over that set
// must not go on with an iterator to this block. The occupation is cleared without the event that
// releaseOccupation() raises.
void Block::forgetTracker__(IBlockTracker* tracker)
{
    // A deleted tracker must not be called again, neither as an observer nor
    // as the releaser of a train that reappears; its reservations pass on.
    releaseReservation(tracker);
    if (myTracker__ == tracker) {
        myTracker__ = nullptr;
    }
    if (tempTracker__ == tracker) {
        tempTracker__ = nullptr;
    }
    unregisterObserver(tracker);
    trackers__.erase(tracker);
    tracker->holders__.erase(this);
}

// --- Elements and bookkeeping ---

int Block::getLocalId() const
{
    return localId__;
}

void Block::setLocalId(int localId)
{
    localId__ = localId;
}

int Block::getSegmentId() const
{
    return segmentId__;
}

void Block::setSegmentId(int segmentId)
{
    segmentId__ = segmentId;
}

// Returns 0 for a new element and -1 for one the block already has.
int Block::addElement(Element* element)
{
    return elements__.insert(element).second ? 0 : -1;
}

bool Block::hasElement(Element* element) const
{
    return elements__.count(element) != 0;
}

bool Block::hasElementAt(const TrackplanPosition& cell) const
{
    for (Element* element : elements__) {
        if (element->position() == cell) {
            return true;
        }
    }
    return false;
}

const std::set<Element*>& Block::elements() const
{
    return elements__;
}

std::set<int> Block::getElementIds() const
{
    std::set<int> ids;
    for (Element* element : elements__) {
        ids.insert(element->getId());
    }
    return ids;
}

// Prefers the position of the supply. Without one it takes the middle entry of the element set,
// for example the third of five; the set is ordered by pointer, so this is some cell of the block,
// not its geometric middle. An empty block gives (0, 0, 0).
TrackplanPosition Block::getCentralPosition() const
{
    PowerSupply* ps = connector();
    if (ps != nullptr) {
        TRACKPLAN_LOG("----------found microelement at %s", ps->position().print().c_str());
        return ps->position();
    }
    TRACKPLAN_LOG("no microelement found");
    if (elements__.empty()) {
        TRACKPLAN_LOG("element list is empty");
        return TrackplanPosition(0, 0, 0);
    }
    auto middle = elements__.begin();
    std::advance(middle, elements__.size() / 2);
    return (*middle)->position();
}

void Block::registerAtSignals()
{
    for (Element* element : elements__) {
        element->registerBlockAtSignals(this);
    }
}

std::string Block::print() const
{
    std::ostringstream out;
    out << "--Block ID " << localId__ << "--\n";
    out << "inIsolators:\n";
    for (Isolator* iso : inIsolators__) {
        out << " ID: " << iso->getId() << ", " << iso->print() << "\n";
    }
    out << "outIsolators:\n";
    for (Isolator* iso : outIsolators__) {
        out << " ID: " << iso->getId() << ", " << iso->print() << "\n";
    }
    const std::size_t n = delimiterCombinations__.size();
    out << n << " Kombinationsmöglichkeit" << (n == 1 ? " " : "en ")
        << (n == 0 ? "mit dem Begrenzer:" : "zwischen den Begrenzern:") << "\n";
    for (Isolator* iso : isolators__) {
        out << " " << iso->getId();
    }
    out << "\n";
    if (n > 0) {
        out << "Alle Kombinationen:\n";
        for (std::size_t i = 0; i < n; ++i) {
            out << " " << delimiterCombinations__[i].first->getId() << "-" << delimiterCombinations__[i].second->getId();
            // Ten combinations go on one line; twelve give a line of ten and a line of two.
            if ((i + 1) % 10 == 0 || i + 1 == n) {
                out << "\n";
            }
        }
    }
    PowerSupply* ps = connector();
    if (ps != nullptr) {
        out << "PowerSupply ID: " << ps->getId() << "\n";
    }
    out << "Elements:\n";
    for (Element* element : elements__) {
        out << " ID: " << element->getId() << ", " << element->position().print() << "\n";
    }
    return out.str();
}

// --- Reservations and occupation ---

bool Block::askForReservation(IBlockTracker* tracker)
{
    if (tracker == nullptr) {
        return false;
    }
    reservations__.push_back(tracker);
    registerObserver(tracker);
    if (blockState__ != BLOCK_STATE_FREE) {
        return false;
    }
    // The tracker is already an observer and its train is already at the supply when the state
    // event is raised.
    giveTrainOf__(tracker);
    setBlockState(BLOCK_STATE_RESERVED);
    return true;
}

// Removes every entry of the tracker, however often it asked. If the block is reserved, the next
// in line takes over: with A and B queued, releasing A hands B's train to the supply, and the
// block stays reserved without a state event. With nobody left, the train is removed and the block
// becomes free.
void Block::releaseReservation(IBlockTracker* tracker)
{
    const auto end = std::remove(reservations__.begin(), reservations__.end(), tracker);
    if (end != reservations__.end()) {
        reservations__.erase(end, reservations__.end());
        unregisterObserver(tracker);
    }
    if (blockState__ != BLOCK_STATE_RESERVED) {
        return;
    }
    if (reservations__.empty()) {
        TRACKPLAN_LOG("set BLOCK_STATE_FREE");
        removeTrain();
        TRACKPLAN_LOG_LINE(std::string());
        setBlockState(BLOCK_STATE_FREE);
        TRACKPLAN_LOG_LINE(std::string());
    } else {
        giveTrainOf__(reservations__.front());
    }
}

// Only the front of the queue holds the reservation; trackers further back get false.
bool Block::isReservedFor(IBlockTracker* tracker) const
{
    return tracker != nullptr && !reservations__.empty() && reservations__.front() == tracker;
}

// Succeeds only while nobody holds the block; the present holder gets false as well. Use
// occupiable() to ask whether the block is free or already one's own.
bool Block::occupy(IBlockTracker* tracker)
{
    if (myTracker__ == nullptr) {
        TRACKPLAN_LOG("occupied");
        myTracker__ = tracker;
        hold__(tracker);
        return true;
    }
    TRACKPLAN_LOG("%s", myTracker__ == tracker ? "could not occupy" : "already occupied");
    return false;
}

// True means that nobody holds the block after the call, also when nobody did before. False means
// that another tracker holds it and keeps it.
bool Block::releaseOccupation(IBlockTracker* tracker)
{
    if (myTracker__ == tracker) {
        // Cleared before the event, so an observer can occupy the block from within its
        // notification.
        myTracker__ = nullptr;
        TRACKPLAN_LOG("<");
        raiseEvent_(BLOCK_EVENT_STATE_CHANGED);
        TRACKPLAN_LOG(">");
        return true;
    }
    return myTracker__ == nullptr;
}

bool Block::occupiedBy(IBlockTracker* tracker) const
{
    return myTracker__ == tracker;
}

bool Block::occupiable(IBlockTracker* tracker) const
{
    return myTracker__ == nullptr || myTracker__ == tracker;
}

// --- Delimiters, direction and polarity ---

int Block::addIsolator(Isolator* iso, bool start)
{
    if (iso == nullptr) {
        return -1;
    }
    insert(isolators__, iso);
    if (start) {
        if (!holds(outIsolators__, iso)) {
            insert(inIsolators__, iso);
            return 0;
        }
        TRACKPLAN_LOG("Isolator %d already defined as out", iso->getId());
        throw "outIso: Prüfen Sie die, ob die Hosenträgerweichen Isolatoren haben!";
    }
    if (!holds(inIsolators__, iso)) {
        insert(outIsolators__, iso);
        return 0;
    }
    TRACKPLAN_LOG("Isolator %d already defined as in", iso->getId());
    throw "inIso: Prüfen Sie die, ob die Hosenträgerweichen Isolatoren haben!";
}

// Moves a delimiter to the given side. It must leave both lists first, or addIsolator() would
// throw for a change of side.
void Block::removeAddDelimiter(Isolator* iso, bool addAsInDelimiter)
{
    erase(inIsolators__, iso);
    erase(outIsolators__, iso);
    addIsolator(iso, addAsInDelimiter);
}

bool Block::isDelimiterABlockDelim(Isolator* iso) const
{
    return holds(isolators__, iso);
}

// A train that enters at an in delimiter runs forward, one that enters at an out delimiter runs
// inverse. Returns -1 for an isolator that does not delimit this block.
int Block::blockDirectionIfStartsAt(Isolator* iso) const
{
    if (holds(inIsolators__, iso)) {
        return BLOCK_DIRECTION_FORWARD;
    }
    if (holds(outIsolators__, iso)) {
        return BLOCK_DIRECTION_INVERSE;
    }
    return -1;
}

Block::isolator_list_t Block::isolators() const
{
    return isolators__;
}

Block::isolator_list_t Block::inIsolators() const
{
    return inIsolators__;
}

Block::isolator_list_t Block::outIsolators() const
{
    return outIsolators__;
}

// The direction can be defined once; later calls return -1 and change nothing. The supply gets the
// first isolator of each side, swapped when inverted: with in 12 and out 15, an inverted block
// reports 15 as in and 12 as out.
int Block::setPolarityInvert(bool invert)
{
    if (blockDirectionIsDefined__) {
        return -1;
    }
    invertPolarity__ = invert;
    blockDirectionIsDefined__ = true;
    PowerSupply* ps = connector();
    if (ps != nullptr) {
        const int in = invert ? firstId(outIsolators__) : firstId(inIsolators__);
        const int out = invert ? firstId(inIsolators__) : firstId(outIsolators__);
        ps->setInAndOutIsolatorIdIfDirectionPositive(in, out);
    }
    return 0;
}

// Fixes the direction so that a positive run enters at this isolator: no inversion for an in
// delimiter, inversion for an out delimiter, and the opposite of each while reversed__ is set.
// Returns -2 if the direction is defined already and -3 if the isolator does not belong to the
// block.
int Block::defineBlockDirectionWithAnInpoint(Isolator* iso)
{
    if (blockDirectionIsDefined__) {
        return -2;
    }
    switch (blockDirectionIfStartsAt(iso)) {
    case BLOCK_DIRECTION_FORWARD:
        return setPolarityInvert(reversed__);
    case BLOCK_DIRECTION_INVERSE:
        return setPolarityInvert(!reversed__);
    default:
        return -3;
    }
}

// Mirror image of the in point: leaving at an in delimiter means running inverse, so the inversion
// is the opposite one.
int Block::defineBlockDirectionWithAnOutpoint(Isolator* iso)
{
    if (blockDirectionIsDefined__) {
        return -2;
    }
    switch (blockDirectionIfStartsAt(iso)) {
    case BLOCK_DIRECTION_FORWARD:
        return setPolarityInvert(!reversed__);
    case BLOCK_DIRECTION_INVERSE:
        return setPolarityInvert(reversed__);
    default:
        return -3;
    }
}

bool Block::polarityInverted() const
{
    return invertPolarity__;
}

bool Block::blockDirectionDefined() const
{
    return blockDirectionIsDefined__;
}

bool Block::isDigital__() const
{
    PowerSupply* ps = connector();
    return ps != nullptr && ps->isDigital();
}

bool Block::isDC__() const
{
    PowerSupply* ps = connector();
    return ps != nullptr && ps->isDC();
}

// A digital supply in a layout that is neither purely digital nor a middle rail system.
bool Block::isMixedMode__() const
{
    return !pureDigital() && isDigital__() && !middleRail();
}

// Sets the polarity outright instead of flipping it. With direct current it follows direction and
// inversion: an inverted block gets 1 for positive and 0 for negative. In mixed mode the direction
// does not matter, only the inversion taken over from the previous block; otherwise the polarity
// is 0. Without a supply the direction is still remembered. The result is 0 in each case.
int Block::applyDirection__(bool positive)
{
    lastDirectionAppliedIsPositive__ = positive;
    PowerSupply* ps = connector();
    if (ps == nullptr) {
        return 0;
    }
    if (isDC__()) {
        const int polarity = (positive ? invertPolarity__ : !invertPolarity__) ? 1 : 0;
        TRACKPLAN_LOG("Block %d, polarity: %d", localId__, polarity);
        ps->setPolarity(polarity);
        // The polarity was just set afresh, so an earlier reverse() no longer has an effect to
        // account for.
        reversed__ = false;
    } else if (isMixedMode__()) {
        const int polarity = digiPolarityInvertedMixedMode__ ? 1 : 0;
        TRACKPLAN_LOG("Digital-Mischbetrieb: Block %d, polarity %d", localId__, polarity);
        ps->setPolarity(polarity);
    } else {
        TRACKPLAN_LOG("Block %d, polarity 0", localId__);
        ps->setPolarity(0);
    }
    return 0;
}

int Block::applyPositiveDirection()
{
    return applyDirection__(true);
}

int Block::applyNegativeDirection()
{
    return applyDirection__(false);
}

// Prepares the block for a train entering at this isolator: takes over the mixed mode polarity,
// applies the direction that starts there, then resolves a polarity conflict with the block
// behind. Returns -2 for null and -3 for an isolator that does not delimit this block. Throws if
// neither block can be inverted in pure digital operation.
int Block::setNextEntryIsolator(Isolator* iso)
{
    if (iso == nullptr) {
        TRACKPLAN_LOG("Isolator ist nullptr");
        return -2;
    }
    Block* prev = iso->getOppositeBlock(this);
    const bool prevIsMine = prev != nullptr && prev->getTrainId() == getTrainId();
    if (isMixedMode__()) {
        // The train bridges the isolator, so both blocks must agree in polarity. This has to
        // precede applying the direction, which writes the flag to the supply.
        if (prevIsMine) {
            digiPolarityInvertedMixedMode__ = prev->digiPolarityInvertedMixedMode__;
        } else {
            TRACKPLAN_WARNING("Polarität bei Digital-Mischbetrieb nicht ermittelbar");
            std::ostringstream text;
            text << "Block: " << localId__ << ", Zug: " << getTrainId() << "; ";
            if (prev != nullptr) {
                text << "prevBlock: " << prev->localId__ << " gehört zu Zug: " << prev->getTrainId();
            } else {
                text << "prevBlock ist nullptr";
            }
            TRACKPLAN_WARNING("%s", text.str().c_str());
        }
    }
    TRACKPLAN_LOG("Isolator ID: %d, %s", iso->getId(), iso->print().c_str());
    int result = 0;
    switch (blockDirectionIfStartsAt(iso)) {
    case BLOCK_DIRECTION_FORWARD:
        TRACKPLAN_LOG("Block %d, applyPositiveDirection", localId__);
        result = applyPositiveDirection();
        break;
    case BLOCK_DIRECTION_INVERSE:
        TRACKPLAN_LOG("Block %d, applyNegativeDirection", localId__);
        result = applyNegativeDirection();
        break;
    default:
        TRACKPLAN_LOG("Iso %d nicht bei Block %d gefunden", iso->getId(), localId__);
        return -3;
    }
    // In a conflict both blocks count the isolator on the same side, so their forward directions
    // oppose each other there. Middle rail systems are left out.
    if (isDigital__() && checkConflict__(iso) && !middleRail()) {
        if (pureDigital()) {
            TRACKPLAN_LOG_LINE(std::string());
            // In pure digital operation only a terminal loop can be inverted. This block is tried
            // first; -2 means it is none, and then the block the train comes from must be the
            // loop.
            if (temporaryDigitalInvert(true) == -2) {
                TRACKPLAN_LOG("no terminal");
                if (prevIsMine) {
                    // Inverts at once if the train stands completely in the loop; otherwise the
                    // request waits until trainEntered() is called for that block.
                    if (prev->temporaryDigitalInvert(prev->trainCompleteInside__) != 0) {
                        TRACKPLAN_ERROR("COULD NOT INVERT ONE OF THE BLOCKS %d OR %d", localId__, prev->localId__);
                        throw "COULD NOT INVERT ONE OF THE BLOCKS";
                    }
                    TRACKPLAN_LOG("Block %d not inverted; inverted other block, ID: %d", localId__, prev->localId__);
                } else {
                    TRACKPLAN_LOG("other block does not belong to me");
                }
                TRACKPLAN_LOG("i'm not terminal loop, i don't need to invert");
            }
        } else if (connector() != nullptr) {
            // In mixed mode the block itself is flipped, and the flag keeps the result so that the
            // next block can take it over.
            digiPolarityInvertedMixedMode__ = !digiPolarityInvertedMixedMode__;
            TRACKPLAN_LOG("Konflikt Digital-Mischbetrieb: Block %d, polarity invertiert zu %d", localId__,
                      digiPolarityInvertedMixedMode__ ? 1 : 0);
            connector()->setPolarity(digiPolarityInvertedMixedMode__ ? 1 : 0);
        }
    }
    return result;
}

// Requests an inversion of a terminal loop. With now, trainEntered() carries it out immediately
// and also marks the train as completely inside; without it, the request stays until
// trainEntered() is next called. Returns -2 for a block that is no pure digital terminal loop and
// throws when the supply is not digital.
int Block::temporaryDigitalInvert(bool now)
{
    if (!isDigital__()) {
        TRACKPLAN_LOG("NOT DIGITAL");
        throw "NOT DIGITAL";
    }
    TRACKPLAN_LOG("digital");
    if (!isPureDigitalTerminalLoop()) {
        return -2;
    }
    TRACKPLAN_LOG("terminal");
    polarityInvertRequested__ = true;
    if (now) {
        TRACKPLAN_LOG("[  invert now Block %d", localId__);
        trainEntered();
        TRACKPLAN_LOG("]");
    } else {
        TRACKPLAN_LOG("postponed invert");
    }
    return 0;
}

// Flips the supply back after the conditions for a digital inversion have gone. A terminal loop
// then also gets its last direction applied again, which sets its polarity outright.
void Block::undoAnalogInversion__()
{
    TRACKPLAN_LOG("!______________________________________________________!");
    TRACKPLAN_LOG("i'm not digital");
    polarityTemporaryInverted__ = false;
    PowerSupply* ps = connector();
    if (ps != nullptr) {
        ps->invertPolarity();
        if (isPureDigitalTerminalLoop()) {
            applyDirection__(lastDirectionAppliedIsPositive__);
        }
    }
}

// Does one of two things besides marking the train as inside. With a request pending it inverts
// the supply and sets polarityTemporaryInverted__; without one it turns an existing inversion
// back. So a first call after a request flips the polarity, and a second call restores it.
void Block::trainEntered()
{
    TRACKPLAN_LOG_LINE(std::string());
    trainCompleteInside__ = true;
    PowerSupply* ps = connector();
    if (polarityInvertRequested__) {
        // The request is used up whatever follows, so it cannot flip the block on a later entry.
        polarityInvertRequested__ = false;
        // Already inverted: a second flip would restore the old polarity instead of producing the
        // requested one.
        if (polarityTemporaryInverted__) {
            TRACKPLAN_LOG("polarity should not be inverted now, unless train stopped in the middle");
            return;
        }
        if (!isDigital__() || middleRail()) {
            TRACKPLAN_LOG("!____________no invert__________________________________________!");
            TRACKPLAN_LOG("i'm not digital");
            return;
        }
        if (!isPureDigitalTerminalLoop()) {
            TRACKPLAN_ERROR("POLARITY INVERT REQUESTED ON NOT TERMINAL LOOP");
            throw "POLARITY INVERT REQUESTED ON NOT TERMINAL LOOP";
        }
        if (ps == nullptr) {
            TRACKPLAN_LOG("trEn, digi|2Schienen: no connector");
            throw "trEn, digi|2Schienen: no connector";
        }
        TRACKPLAN_LOG("!______________________________________________________!");
        ps->invertPolarity();
        polarityTemporaryInverted__ = true;
        return;
    }
    if (!polarityTemporaryInverted__) {
        return;
    }
    // The train comes back out of the loop's other end.
    TRACKPLAN_LOG("polarityTemporaryInverted: %d", 1);
    if (!isDigital__() || middleRail()) {
        undoAnalogInversion__();
        return;
    }
    if (!isPureDigitalTerminalLoop()) {
        TRACKPLAN_LOG("trEn: i'm not terminal loop, i don't need to invert");
        throw "trEn: POLARITY SHOULD BE INVERTED";
    }
    if (ps == nullptr) {
        TRACKPLAN_LOG("trEn: no connector");
        throw "trEn: NO CONNECTOR";
    }
    TRACKPLAN_LOG("!______________________________________________________!");
    ps->invertPolarity();
    polarityTemporaryInverted__ = false;
}

// Restores the polarity if the train leaves while the loop is still inverted, so the inversion
// does not outlast the train. A request that has not been carried out stays pending.
void Block::trainLeft()
{
    trainCompleteInside__ = false;
    if (!polarityTemporaryInverted__) {
        return;
    }
    TRACKPLAN_LOG("polarityTemporaryInverted: %d", 1);
    if (!isDigital__()) {
        undoAnalogInversion__();
        return;
    }
    if (!isPureDigitalTerminalLoop()) {
        TRACKPLAN_LOG("trLe: i'm not terminal loop, i don't need to invert");
        throw "trLe: POLARITY SHOULD BE INVERTED";
    }
    PowerSupply* ps = connector();
    if (ps == nullptr) {
        TRACKPLAN_LOG("trLe: no connector");
        throw "trLe: NO CONNECTOR";
    }
    TRACKPLAN_LOG("!______________________________________________________!");
    ps->invertPolarity();
    polarityTemporaryInverted__ = false;
}

bool Block::isTrainCompleteInside() const
{
    return trainCompleteInside__;
}

// Turns back only an inversion that was really applied; flipping the supply unconditionally would
// invert a normal block. Pending requests are dropped, and reversed__ is cleared without touching
// the supply.
void Block::resetInvertions()
{
    PowerSupply* ps = connector();
    if (polarityTemporaryInverted__ && ps != nullptr) {
        ps->invertPolarity();
    }
    polarityTemporaryInverted__ = false;
    polarityInvertRequested__ = false;
    reversed__ = false;
}

// Acts on direct current only, where isDC__() also ensures that there is a supply. The flag lets a
// direction that is defined afterwards allow for the flipped supply, until applyDirection__() sets
// the polarity anew.
void Block::reverse()
{
    if (isDC__()) {
        connector()->invertPolarity();
        reversed__ = !reversed__;
    }
}

bool Block::isPureDigitalTerminalLoop() const
{
    return pureDigital() && terminalLoop__;
}

bool Block::isPutOnBlock() const
{
    return putOnBlock__;
}

bool Block::getDigitalPolarityInvertedMixedMode() const
{
    return digiPolarityInvertedMixedMode__;
}

// Two neighbours fit when the isolator is out for one and in for the other. In for both, or out
// for both, is a conflict. The isolator should delimit this block: one unknown to both sides gives
// -1 twice and would count as a conflict. Without a neighbour there is none.
bool Block::checkConflict__(Isolator* iso)
{
    Block* other = iso->getOppositeBlock(this);
    return other != nullptr && blockDirectionIfStartsAt(iso) == other->blockDirectionIfStartsAt(iso);
}

std::pair<std::set<Isolator*>, bool> Block::hasConflicts()
{
    std::set<Isolator*> conflicts;
    for (Isolator* iso : isolators__) {
        if (checkConflict__(iso)) {
            TRACKPLAN_LOG("CONFLICT FOUND in block %d at isolator: %d", localId__, iso->getId());
            TRACKPLAN_LOG("%s", iso->print().c_str());
            conflicts.insert(iso);
        }
    }
    return std::make_pair(conflicts, !conflicts.empty());
}

// Walks the connected blocks depth first and turns them to a common direction. inIsolator tells on
// which side iso must lie here; a start block is called with null and keeps its direction. A block
// reached for the first time swaps its sides if needed, while one reached again can only report a
// contradiction. Between two ordinary blocks a contradiction is found from both, so it adds 2 to
// the sum.
int Block::checkConflicts_2(Isolator* iso, bool inIsolator)
{
    const bool onExpectedSide = iso != nullptr && blockDirectionIfStartsAt(iso) ==
                                                      (inIsolator ? BLOCK_DIRECTION_FORWARD : BLOCK_DIRECTION_INVERSE);
    if (conflictVisited__) {
        // A terminal loop may be reached from either side, so it does not contradict its
        // neighbours.
        if (isPureDigitalTerminalLoop() || iso == nullptr || onExpectedSide) {
            return 0;
        }
        TRACKPLAN_LOG("Block %d, Fehler am Isolator: %d", localId__, iso->getId());
        return 1;
    }
    // Set before the recursion: each neighbour calls back across the shared isolator, and rings
    // lead here again, so without it the walk would not end.
    conflictVisited__ = true;
    if (iso != nullptr) {
        if (!onExpectedSide) {
            std::swap(inIsolators__, outIsolators__);
        }
        polarityTemporaryInverted__ = false;
    }
    int conflicts = 0;
    if (isPureDigitalTerminalLoop()) {
        // A terminal loop turns the train: every neighbour sees the loop's
        // delimiters from the side the loop was entered.
        for (Isolator* delimiter : isolator_list_t(isolators__)) {
            Block* next = delimiter->getOppositeBlock(this);
            if (next == nullptr) {
                const char* text = inIsolator ? "chkCnf2_1: ISOLATOR HAT KEINEN GEGENÜBERLIEGENDEN BLOCK!"
                                              : "chkCnf2_2: ISOLATOR HAT KEINEN GEGENÜBERLIEGENDEN BLOCK!";
                TRACKPLAN_LOG("%s", text);
                throw text;
            }
            conflicts += next->checkConflicts_2(delimiter, !inIsolator);
        }
        return conflicts;
    }
    for (Isolator* delimiter : isolator_list_t(inIsolators__)) {
        Block* next = delimiter->getOppositeBlock(this);
        if (next == nullptr) {
            TRACKPLAN_LOG("chkCnf2_3: ISOLATOR HAT KEINEN GEGENÜBERLIEGENDEN BLOCK!");
            throw "chkCnf2_3: ISOLATOR HAT KEINEN GEGENÜBERLIEGENDEN BLOCK!";
        }
        // An in delimiter of this block must be an out delimiter of the neighbour, hence false;
        // for the out delimiters below it is the other way round. A delimiter without a neighbour
        // throws a string literal.
        conflicts += next->checkConflicts_2(delimiter, false);
    }
    for (Isolator* delimiter : isolator_list_t(outIsolators__)) {
        Block* next = delimiter->getOppositeBlock(this);
        if (next == nullptr) {
            TRACKPLAN_LOG("chkCnf2_4: ISOLATOR HAT KEINEN GEGENÜBERLIEGENDEN BLOCK!");
            throw "chkCnf2_4: ISOLATOR HAT KEINEN GEGENÜBERLIEGENDEN BLOCK!";
        }
        conflicts += next->checkConflicts_2(delimiter, true);
    }
    return conflicts;
}

// --- Line distances ---

uint64_t Block::generateKeyUnorderedMap__(int a, int b)
{
    const uint32_t low = static_cast<uint32_t>(std::min(a, b));
    const uint32_t high = static_cast<uint32_t>(std::max(a, b));
    return (static_cast<uint64_t>(low) << 32) | high;
}

// The map owns the records; a new pair starts with a default record.
LineDistanceProperties* Block::getOrCreateLDPs__(int a, int b)
{
    std::unique_ptr<LineDistanceProperties>& stored = lineDistancePropertiesUoMap__[generateKeyUnorderedMap__(a, b)];
    if (!stored) {
        stored.reset(new LineDistanceProperties());
    }
    return stored.get();
}

// Replaces the whole record of the pair, including its measure object, whose removal is not
// requested. The ids are set afterwards, so the arguments count and not those inside p, and the
// height applies from startID to endID.
void Block::setLDPs(int startID, int endID, const LineDistanceProperties& p)
{
    LineDistanceProperties* record = getOrCreateLDPs__(startID, endID);
    *record = p;
    record->startID = startID;
    record->endID = endID;
}

// Returns null for an unknown pair. Although const, the call may turn the stored record: one
// stored from 3 to 7 with height 20 becomes 7 to 3 with height -20 when asked for as (7, 3). A
// pointer obtained earlier refers to the same record and changes with it, so read the direction
// before asking the other way round. The block keeps ownership.
LineDistanceProperties* Block::getLDPs(int startID, int endID) const
{
    const auto found = lineDistancePropertiesUoMap__.find(generateKeyUnorderedMap__(startID, endID));
    if (found == lineDistancePropertiesUoMap__.end()) {
        return nullptr;
    }
    LineDistanceProperties* record = found->second.get();
    // Stored the other way round: turn it. A record from an element to itself
    // has no direction and keeps its height.
    if (record->startID == endID && record->startID != startID) {
        record->startID = startID;
        record->endID = endID;
        if (record->verticalHeight.isNotZero()) {
            record->verticalHeight = record->verticalHeight * -1.0;
        }
    }
    return record;
}

bool Block::hasLDPsStored() const
{
    return !lineDistancePropertiesUoMap__.empty();
}

bool Block::hasLDPsForID(int id) const
{
    for (const auto& entry : lineDistancePropertiesUoMap__) {
        if (entry.second->startID == id || entry.second->endID == id) {
            return true;
        }
    }
    return false;
}

// The entry is erased only after removeMeasure() returns, so that call must not take this record
// out of the map itself, or found would no longer be valid. Without a manager the record goes and
// the measure object remains.
void Block::removeLDPs__(uint64_t key, ITrackplanManager* tpm)
{
    const auto found = lineDistancePropertiesUoMap__.find(key);
    if (found == lineDistancePropertiesUoMap__.end()) {
        return;
    }
    IMeasureObject* measure = found->second->measureObj;
    if (measure != nullptr) {
        if (tpm != nullptr) {
            tpm->removeMeasure(measure);
        } else {
            TRACKPLAN_LOG("kein Gleisplanmanager: Messobjekt %d bleibt", measure->measureId());
        }
    }
    lineDistancePropertiesUoMap__.erase(found);
}

void Block::removeAllLDPsForMelID(int id, ITrackplanManager* tpm)
{
    // The keys are collected first, because removing an entry inside the loop would invalidate the
    // iterator it stands on.
    std::vector<uint64_t> keys;
    for (const auto& entry : lineDistancePropertiesUoMap__) {
        if (entry.second->startID == id || entry.second->endID == id) {
            keys.push_back(entry.first);
        }
    }
    for (uint64_t key : keys) {
        removeLDPs__(key, tpm);
    }
}

// For a measure object that is already going away: the records are forgotten without asking the
// manager to remove it. A null measure would match every record that has no measure object.
void Block::dropLDPsOfMeasure(const IMeasureObject* measure)
{
    for (auto entry = lineDistancePropertiesUoMap__.begin(); entry != lineDistancePropertiesUoMap__.end();) {
        entry = entry->second->measureObj == measure ? lineDistancePropertiesUoMap__.erase(entry) : std::next(entry);
    }
}

// Removes the records between in and out delimiters only; distances from a delimiter to a micro
// element inside the block stay. It relies on generateDelimiterCombinations() having been called.
void Block::removeLDPsFromEG(ITrackplanManager* tpm)
{
    for (const auto& combination : delimiterCombinations__) {
        removeLDPs__(generateKeyUnorderedMap__(combination.first->getId(), combination.second->getId()), tpm);
    }
}

std::string Block::printStoredLDPs() const
{
    std::ostringstream out;
    const std::size_t n = lineDistancePropertiesUoMap__.size();
    out << "Block ID " << localId__ << " hat " << n << (n == 1 ? " Länge/Abstand" : " Längen/Abstände")
        << " gespeichert:\n";
    for (const auto& entry : lineDistancePropertiesUoMap__) {
        const LineDistanceProperties& p = *entry.second;
        out << "  Start: " << p.startID << ", End: " << p.endID
            << ", mObjID: " << (p.measureObj != nullptr ? p.measureObj->measureId() : -1)
            << ", manL: " << millimetres(p.manualLength) << ", calcL: " << millimetres(p.calculatedLength)
            << ", estL: " << millimetres(p.estimatedLength) << ", vH: " << millimetres(p.verticalHeight)
            << ", numElems: " << p.numberOfElements << "\n";
    }
    return out.str();
}

// Takes the first positive length in the order manual, calculated, estimated, and as a last resort
// the element count times the standard element length. With no manual or calculated length, 350 mm
// estimated and 4 elements, the result is 350 mm as estimated. The negative counts for "not found"
// fail the test and leave the result invalid.
Block::get_line_distance_length_result_t Block::getLineDistanceLengthAndQuality__(
    const LineDistanceProperties* p) const
{
    get_line_distance_length_result_t result;
    if (p == nullptr) {
        return result;
    }
    if (p->manualLength.isGreaterThenZero()) {
        result.lineDistanceLength = p->manualLength;
        result.qualityOfLength = LENGTH_QUALITY_MANUAL;
    } else if (p->calculatedLength.isGreaterThenZero()) {
        result.lineDistanceLength = p->calculatedLength;
        result.qualityOfLength = LENGTH_QUALITY_CALCULATED;
    } else if (p->estimatedLength.isGreaterThenZero()) {
        result.lineDistanceLength = p->estimatedLength;
        result.qualityOfLength = LENGTH_QUALITY_ESTIMATED;
    } else if (p->numberOfElements > 0) {
        result.lineDistanceLength =
            physics::Length(p->numberOfElements * Settings::getInstance()->getStandardElementLengthInMm(),
                            physics::LENGTH_UNIT_MILLIMETER);
        result.qualityOfLength = LENGTH_QUALITY_NUM_OF_ELEMS;
    } else {
        TRACKPLAN_LOG("Strecke/Abstand zwischen %d und %d hat keine gültige Länge.", p->startID, p->endID);
    }
    return result;
}

physics::Length Block::getLineLength(int startDelimiterId, int endDelimiterId) const
{
    return getLineDistanceLengthAndQuality__(getLDPs(startDelimiterId, endDelimiterId)).lineDistanceLength;
}

// Distance between a delimiter of this block and another micro element, in either order; if both
// are delimiters, the start counts as the delimiter. startEndDelimiter names the ends of the line,
// from which the far end is taken. Null elements, or a pair without a delimiter of this block,
// give zero.
physics::Length Block::getDistanceLength(MicroElement* startMel, MicroElement* endMel,
                                         std::pair<Isolator*, Isolator*> startEndDelimiter) const
{
    if (startMel == nullptr || endMel == nullptr) {
        TRACKPLAN_LOG("Mikroelement ist nullptr");
        return zeroLength();
    }
    Isolator* startIso = dynamic_cast<Isolator*>(startMel);
    Isolator* endIso = dynamic_cast<Isolator*>(endMel);
    Isolator* delimiter = nullptr;
    Isolator* opposite = nullptr;
    MicroElement* element = nullptr;
    if (startIso != nullptr && isDelimiterABlockDelim(startIso)) {
        delimiter = startIso;
        element = endMel;
        opposite = startEndDelimiter.second;
    } else if (endIso != nullptr && isDelimiterABlockDelim(endIso)) {
        delimiter = endIso;
        element = startMel;
        opposite = startEndDelimiter.first;
    } else {
        TRACKPLAN_LOG("Der Abstand zw. %d und %d befindet sich nicht im Block %d", startMel->getId(), endMel->getId(),
                  localId__);
        return zeroLength();
    }
    const get_line_distance_length_result_t direct =
        getLineDistanceLengthAndQuality__(getLDPs(element->getId(), delimiter->getId()));
    get_line_distance_length_result_t fromFarSide;
    if (opposite != nullptr) {
        fromFarSide = getLineDistanceLengthAndQuality__(getLDPs(element->getId(), opposite->getId()));
    }
    // A smaller quality value means a better length, and the invalid one has to rank last, so that
    // a missing far side cannot win and opposite is set in here. On a tie the direct record is
    // used.
    if (fromFarSide.qualityOfLength < direct.qualityOfLength) {
        // Measured from the other end: with a line of 1000 mm and 300 mm to the far delimiter, 700
        // mm remain. If the far distance exceeds the line, or the line has no known length, the
        // negative rest becomes zero.
        const physics::Length rest =
            getLineLength(delimiter->getId(), opposite->getId()) - fromFarSide.lineDistanceLength;
        return rest.isLesserThenZero() ? zeroLength() : rest;
    }
    return direct.lineDistanceLength;
}

// Pairs every in delimiter with every out delimiter, so 2 in and 3 out give 6 pairs, and a block
// with one side empty gives none. The pairs are a snapshot: after addIsolator(),
// removeAddDelimiter() or a swap in checkConflicts_2() they must be generated again.
void Block::generateDelimiterCombinations()
{
    delimiterCombinations__.clear();
    for (Isolator* in : inIsolators__) {
        for (Isolator* out : outIsolators__) {
            delimiterCombinations__.emplace_back(in, out);
        }
    }
}

Block::delimiter_combinations_t Block::getDelimiterCombinations() const
{
    return delimiterCombinations__;
}

// Accepts the two in either order, but they must lie on opposite sides of the block. This reads
// the current lists, not the generated combinations.
bool Block::isCombiValidInOutDelim(Isolator* a, Isolator* b) const
{
    return (holds(inIsolators__, a) && holds(outIsolators__, b)) ||
           (holds(inIsolators__, b) && holds(outIsolators__, a));
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
