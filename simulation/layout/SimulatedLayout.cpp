/*
 * Builds a running model railway from a parsed layout and couples it to the simulated chain. The
 * build goes from the trackplan through drives, signals and lamps to feeds, contacts and trains,
 * since later stages look up what earlier ones made. From then on the bus runs step() after a
 * transfer: drives and lamps take in their brick's lines, then the trains advance. Changes at
 * power supplies and sensors return through processUpdate() as brick reports. A misfit anywhere
 * undoes the whole build and leaves a layout without trains.
 */
#include "simulation/layout/SimulatedLayout.h"

#include <string>

#include "db/CDataset.h"
#include "parameter/PropertyFactory.h"
#include "physics/siDerived/Velocity.h"
#include "railroad/railroadobjects/views/ElementView.h"
#include "railroad/railroadobjects/views/MicroElementView.h"
#include "simulation/chain/CChainTrainBrick.h"
#include "simulation/chain/CSimulatedChain.h"
#include "tools/CLogger.h"
#include "tools/ClockSource.h"
#include "trackplan/abstractelements/Block.h"
#include "trackplan/elements/ElementGroup.h"
#include "trackplan/microelements/specifications/Isolator.h"
#include "trackplan/microelements/specifications/PowerSupply.h"
#include "trackplan/microelements/specifications/SensorSwitch.h"
#include "trackplan/rolling/Train.h"

namespace norvane {
namespace simulation {

using protocols::RuvoAppMsg;
using railroadcontrol::ElementView;
using railroadcontrol::MicroElementView;
using railroadcontrol::trackplan::Block;
using railroadcontrol::trackplan::Isolator;
using railroadcontrol::trackplan::MicroElement;
using railroadcontrol::trackplan::PowerSupply;
using railroadcontrol::trackplan::SensorSwitch;
using railroadcontrol::trackplan::Train;

namespace {

const char* const GEOMETRY_COLUMNS[] = {"type", "line", "x1", "y1", "z1", "x2", "y2", "z2", "state"};
// What a train brick channel reports for a block with a train and without.
const int OCCUPANCY_TRAIN_DETECTED = 4;
const int OCCUPANCY_NO_LOAD = 0;

// What does not fit, for the log line.
struct misfit_t {
    std::string what;
};

// A view of the full form with its values in force, as a manager holds one
// it took from another.
template <typename View>
std::unique_ptr<View> viewOf(const Json::Value& form)
{
    std::unique_ptr<View> view(new View());
    // deruvoize() works on a copy, so the form held by the layout file stays as it was read.
    Json::Value copy = form;
    view->deruvoize(copy);
    view->acceptChange();
    view->deployChange();
    return view;
}

// Searches the chain by serial number and throws when there is no match, so callers use the result
// without a null check.
std::shared_ptr<CChainBrick> brickOf(CSimulatedChain& chain, const std::string& serial)
{
    for (const std::shared_ptr<CChainBrick>& brick : chain.bricks()) {
        if (brick->description().serial == serial) {
            return brick;
        }
    }
    throw misfit_t{"no brick " + serial + " in the chain"};
}

} // namespace

// Either builds the whole layout or, after logging the misfit, none of it; usable() tells which.
// The chain must outlive this object, which keeps a reference to it and pointers to its bricks.
SimulatedLayout::SimulatedLayout(CSimulatedChain& chain, const LayoutFile& file)
    : chain__(chain), catalogue__(), plan__(), usable__(false)
{
    try {
        build__(chain, file);
        usable__ = true;
    } catch (const misfit_t& misfit) {
        tools::CLogger::getInstance()->error(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                             "simulated layout: %s; no trains run", misfit.what.c_str());
        // The destructor calls teardown__() once more; by then the containers are empty and its
        // loops do nothing.
        teardown__();
        return;
    }
    // Hooked up last, so that no transfer can step a half-built world. The callback holds this,
    // which is why the destructor has to remove it.
    chain__.bus().setAfterTransfer([this]() { step(); });
}

SimulatedLayout::~SimulatedLayout()
{
    // The hook goes first, as a transfer during the teardown would otherwise step objects that are
    // being destroyed.
    chain__.bus().setAfterTransfer(nullptr);
    teardown__();
}

// Throws misfit_t at the first entry that does not fit and leaves the cleaning up to the
// constructor.
void SimulatedLayout::build__(CSimulatedChain& chain, const LayoutFile& file)
{
    fillCatalogue__(file);
    plan__.setTrackplanElementCatalogue(&catalogue__);
    for (const Json::Value& form : file.elements()) {
        // The plan gets bare pointers; elements__ and microElements__ own the views and must keep
        // them until the plan is cleared.
        elements__.push_back(viewOf<ElementView>(form));
        plan__.add(elements__.back().get());
    }
    for (const Json::Value& form : file.microElements()) {
        microElements__.push_back(viewOf<MicroElementView>(form));
        plan__.add(microElements__.back().get());
    }
    // The analysis can fail by a negative result or by throwing a text; each becomes a misfit, so
    // the constructor has one kind of failure to handle.
    try {
        if (plan__.save() < 0) {
            throw misfit_t{"the trackplan cannot be analysed"};
        }
    } catch (const char* reason) {
        throw misfit_t{std::string("the trackplan cannot be analysed: ") + reason};
    } catch (const std::string& reason) {
        throw misfit_t{"the trackplan cannot be analysed: " + reason};
    }
    for (const LayoutFile::turnout_t& item : file.turnouts()) {
        ElementView* element = element__(item.element);
        if (element->viewObjectModel() == nullptr || turnouts__.count(item.element) != 0) {
            throw misfit_t{"turnout on element " + std::to_string(item.element) +
                           (element->viewObjectModel() == nullptr ? ": no track there" : ": a second turnout")};
        }
        // The entry is created before the brick is looked up; if that throws, a null drive stays
        // in the map until teardown__() clears it.
        std::unique_ptr<PulseDrive>& turnout = turnouts__[item.element];
        turnout.reset(new PulseDrive(*brickOf(chain, item.brick), item.outputs, item.state));
        // The element only borrows the drive, which turnouts__ owns. teardown__() takes it back
        // before the drive is destroyed.
        element->viewObjectModel()->setItemModel(turnout.get());
    }
    for (const LayoutFile::signal_t& item : file.signals()) {
        MicroElement* signal = microElement__(item.microElement);
        if (signal->type() != railroadcontrol::trackplan::MICRO_ELEMENT_SIGNAL ||
            signals__.count(item.microElement) != 0) {
            throw misfit_t{"signal at micro element " + std::to_string(item.microElement) +
                           (signals__.count(item.microElement) == 0 ? ": no signal" : ": a second head")};
        }
        const CChainBrick& brick = *brickOf(chain, item.brick);
        // Outputs make it a form signal with a starting aspect; without them it is a light signal
        // described by its aspects.
        signals__[item.microElement].reset(item.outputs.empty() ? new WorldSignal(brick, item.aspects)
                                                                : new WorldSignal(brick, item.outputs, item.aspect));
    }
    for (const LayoutFile::accessory_t& item : file.accessories()) {
        // The index operator yields a null pointer for a new id, so a filled one means the id was
        // used before.
        std::unique_ptr<WorldLamps>& lamps = accessories__[item.id];
        if (lamps != nullptr) {
            throw misfit_t{"accessory " + std::to_string(item.id) + ": a second one"};
        }
        lamps.reset(new WorldLamps(*brickOf(chain, item.brick), item.lamps));
    }
    driver__.reset(new VirtualDriver(plan__));
    // Driver and motor need each other: the motor takes the driver here, and the driver gets the
    // motor below, before a train is placed.
    motor__.reset(new BrickMotor(*driver__, plan__));
    for (const LayoutFile::feed_t& feed : file.feeds()) {
        PowerSupply* supply = dynamic_cast<PowerSupply*>(microElement__(feed.microElement));
        CChainTrainBrick* brick = dynamic_cast<CChainTrainBrick*>(brickOf(chain, feed.brick).get());
        // A failed cast leaves null, which covers both a micro element of another kind and a brick
        // that is no train brick.
        if (supply == nullptr || brick == nullptr || feed.channel > brick->channels()) {
            throw misfit_t{"feed of micro element " + std::to_string(feed.microElement) +
                           (supply == nullptr   ? ": no power supply"
                            : brick == nullptr ? ": " + feed.brick + " is no train brick"
                                               : ": " + feed.brick + " has no channel " + std::to_string(feed.channel))};
        }
        // Recorded before the observer is registered, so that processUpdate() finds the channel
        // from the first notification on.
        feeds__[supply] = channel_t{brick, feed.channel};
        motor__->feed(supply, brick, feed.channel);
        supply->registerObserver(this);
    }
    for (const LayoutFile::contact_t& contact : file.contacts()) {
        SensorSwitch* sensor = dynamic_cast<SensorSwitch*>(microElement__(contact.microElement));
        if (sensor == nullptr) {
            throw misfit_t{"contact of micro element " + std::to_string(contact.microElement) + ": no sensor"};
        }
        CChainBrick* brick = brickOf(chain, contact.brick).get();
        contacts__[sensor] = contact_t{brick, contact.input};
        // One word for each brick, shared by its contacts, with a set bit for a closed input. It
        // starts with all of them open.
        closed__[brick] = 0;
        sensor->registerObserver(this);
    }
    driver__->setMotor(motor__.get());
    for (const LayoutFile::train_t& description : file.trains()) {
        std::unique_ptr<Train> train(new Train());
        train->setId(description.id);
        train->setDecType(description.decoderAddress == 0 ? railroadcontrol::DECODER_TYPE_ANALOG_DC
                                                          : railroadcontrol::DECODER_TYPE_DCC_TRAIN);
        train->pwmMin = description.pwmMin;
        train->pwmMax = description.pwmMax;
        train->setTopSpeed(physics::Velocity(description.speedMaxKmh, physics::VELOCITY_UNIT_KILOMETER_PER_HOUR));
        train->setVTrain1kmhMRwS(
            physics::Velocity(description.atOneKmhMmPerS, physics::VELOCITY_UNIT_MILLIMETER_PER_SECOND));
        train->setVTrainSpeedTopMRwS(
            physics::Velocity(description.atTopMmPerS, physics::VELOCITY_UNIT_MILLIMETER_PER_SECOND));
        // Millimetres to metres: a length of 160 becomes 0.16.
        train->setLength(description.lengthMm / 1000.0);
        train->requestDrivingDirection(Train::DRIVING_DIRECTION_FORWARD);
        // A micro element that is no power supply casts to null, for which blockOf() returns null,
        // so the check below catches it as well.
        Block* block = plan__.blockOf(dynamic_cast<PowerSupply*>(microElement__(description.block)));
        Isolator* entry = dynamic_cast<Isolator*>(microElement__(description.entry));
        if (block == nullptr || entry == nullptr || driver__->place(train.get(), block, entry) != 0) {
            throw misfit_t{"train " + std::to_string(description.id) + " cannot stand behind micro element " +
                           std::to_string(description.entry) + " in the block of micro element " +
                           std::to_string(description.block)};
        }
        // The motor hears of the train only after the driver has accepted its place.
        motor__->placed(block, entry);
        if (description.decoderAddress != 0) {
            motor__->decoder(train.get(), description.decoderAddress);
        }
        // Moving the owner leaves the Train at its address, so the pointer given to the driver
        // stays valid.
        trains__.push_back(std::move(train));
    }
}

void SimulatedLayout::fillCatalogue__(const LayoutFile& file)
{
    for (const std::vector<int>& row : file.elementTypes()) {
        database::CDataset dataset;
        for (size_t i = 0; i < row.size(); ++i) {
            parameter::IProp* column =
                parameter::PropertyFactory::getInstance(GEOMETRY_COLUMNS[i], parameter::NORVANE_PROP_TYPE_INTEGER);
            column->set(row[i]);
            dataset.add(column);
        }
        catalogue__.readFromDataset(&dataset);
    }
}

// Throws for an unknown id. Only the constructor catches misfit_t, so this is for use during the
// build.
MicroElement* SimulatedLayout::microElement__(int id) const
{
    for (const std::unique_ptr<MicroElementView>& view : microElements__) {
        if (view->getID() == id) {
            return view->viewObjectModel();
        }
    }
    throw misfit_t{"no micro element " + std::to_string(id)};
}

ElementView* SimulatedLayout::element__(int id) const
{
    for (const std::unique_ptr<ElementView>& view : elements__) {
        if (view->getID() == id) {
            return view.get();
        }
    }
    throw misfit_t{"no element " + std::to_string(id)};
}

bool SimulatedLayout::usable() const
{
    return usable__;
}

// Moves the world on by one step. Drives and signals go before the trains, so that the driver
// meets the turnouts in the states they have reached by now.
void SimulatedLayout::step()
{
    // There is no driver after a failed build.
    if (driver__ == nullptr) {
        return;
    }
    // Read once, so that all drives and signals of a step are judged at the same moment.
    const uint64_t now = tools::ClockSource::getInstance()->nanoseconds();
    for (const auto& turnout : turnouts__) {
        turnout.second->follow(now);
    }
    for (const auto& signal : signals__) {
        signal.second->follow(now);
    }
    for (const auto& accessory : accessories__) {
        accessory.second->follow();
    }
    driver__->step();
}

// Call only when usable() is true; a failed build leaves no driver to refer to.
const VirtualDriver& SimulatedLayout::driver() const
{
    return *driver__;
}

// An unknown id gives null here and in the lookups below, unlike those of the build, which throw.
Train* SimulatedLayout::train(int id) const
{
    for (const std::unique_ptr<Train>& train : trains__) {
        if (train->getId() == id) {
            return train.get();
        }
    }
    return nullptr;
}

const PulseDrive* SimulatedLayout::turnout(int element) const
{
    const auto found = turnouts__.find(element);
    return found == turnouts__.end() ? nullptr : found->second.get();
}

const WorldSignal* SimulatedLayout::signal(int microElement) const
{
    const auto found = signals__.find(microElement);
    return found == signals__.end() ? nullptr : found->second.get();
}

const WorldLamps* SimulatedLayout::accessory(int id) const
{
    const auto found = accessories__.find(id);
    return found == accessories__.end() ? nullptr : found->second.get();
}

LayoutTrackplan& SimulatedLayout::plan()
{
    return plan__;
}

// Reports a change in the world to the brick wired to it: a power supply as the occupancy of its
// channel, a sensor as the input word of its brick.
void SimulatedLayout::processUpdate(Observable* observable)
{
    if (PowerSupply* supply = dynamic_cast<PowerSupply*>(observable)) {
        const auto fed = feeds__.find(supply);
        if (fed != feeds__.end()) {
            const bool occupied =
                supply->getPowerState() == railroadcontrol::trackplan::POWER_SUPPLY_POWER_STATE_OCCUPIED;
            fed->second.brick->detect(fed->second.channel, occupied ? OCCUPANCY_TRAIN_DETECTED : OCCUPANCY_NO_LOAD,
                                      supply->getTimeStamp());
        }
        // A power supply is done with here, fed or not; the rest is for sensors.
        return;
    }
    SensorSwitch* sensor = dynamic_cast<SensorSwitch*>(observable);
    const auto sensed = sensor == nullptr ? contacts__.end() : contacts__.find(sensor);
    if (sensed == contacts__.end()) {
        return;
    }
    uint16_t& closed = closed__[sensed->second.brick];
    // Input 3 has the bit 0x0008.
    const uint16_t bit = static_cast<uint16_t>(1u << sensed->second.input);
    const uint16_t before = closed;
    closed = sensor->getPressed() == railroadcontrol::trackplan::SWITCH_PRESSED_OFF ? closed & ~bit : closed | bit;
    // Only a change is reported; a repeated notification of the same contact state sends nothing.
    if (closed != before) {
        // Contacts pull their input low; the word goes high byte first.
        const uint16_t word = static_cast<uint16_t>(~closed);
        // With only input 3 closed the word is 0xFFF7, sent as 0xFF and then 0xF7.
        sensed->second.brick->reportStatus(RuvoAppMsg::IT_KEY_PRESSED, RuvoAppMsg::BRICK,
                                           {static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word & 0xFF)});
    }
}

// Takes the world apart so that nothing is left pointing at a destroyed object; the order of the
// steps matters.
void SimulatedLayout::teardown__()
{
    // The driver goes first, while the plan, the motor and the trains it works with still exist.
    driver__.reset();
    for (const auto& fed : feeds__) {
        // Has to happen while the supplies and sensors exist, so before the views let go of their
        // models and the plan is cleared.
        fed.first->unregisterObserver(this);
    }
    for (const auto& sensed : contacts__) {
        sensed.first->unregisterObserver(this);
    }
    feeds__.clear();
    contacts__.clear();
    motor__.reset();
    trains__.clear();
    for (const std::unique_ptr<ElementView>& view : elements__) {
        if (view->viewObjectModel() != nullptr) {
            // The element must forget its drive before turnouts__ destroys it below.
            view->viewObjectModel()->setItemModel(nullptr);
        }
        view->clearViewObjectModel();
    }
    turnouts__.clear();
    signals__.clear();
    accessories__.clear();
    for (const std::unique_ptr<MicroElementView>& view : microElements__) {
        view->clearViewObjectModel();
    }
    plan__.clear();
    // The views go last, since the plan held bare pointers to them until it was cleared.
    elements__.clear();
    microElements__.clear();
}

} // namespace simulation
} // namespace norvane
