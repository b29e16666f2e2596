// The base manager's run turn and its sends over a simulated chain.
//
// BM_RouteSwitch: a route of 40 turnouts switched through the base manager's
// object updates, 5 in the slots of a box on each of 8 bricks, from the
// arrival of the plug updates to the last line on the bus, against the bus
// time of those lines and their acknowledgements at 100 kHz.
//
// BM_RunTurn: one run turn, without its sleep, over 4 bases with 16 idle
// bricks each, against the bus time its polls need: every brick is polled
// once, and an idle poll is the read of a packet header and its address
// byte (counted as the detection benchmark counts), 9 bit times per byte at
// 100 kHz.
//
// BM_AnalogDrive: one speed change of each of 20 analogue DC trains, each
// standing on two of 40 sections fed by 40 bricks, from the base manager's
// drive call to the last "ruvo train chgDirPwm" on the bus, against the bus
// time of those lines (with their acknowledgements) at 100 kHz. The lead of the shared time stamp, 10
// stamps of 5 ms per brick, must outlast the change: stamp_lead_left_ms
// stays above 0.
//
// BM_DigitalRamp: 8 digital trains ramping together, each with a new speed
// step every millisecond: the eight train updates as the base manager's
// object updates take them and the digital task's batch of eight "digi
// dirSpd" general calls, against the bus time of those lines at 100 kHz.
// One step of all trains must be handled within the millisecond in which the
// next arrives, or the manager's inbox grows: ms_left_per_step stays above 0.
// BM_VoltageSettings: a track-voltage and an accessory-voltage change, as
// the settings object brings them, over 4 bases with 4 bricks each of
// mixed working modes, from the change to the last line on the bus (the
// bases' supply lines last), against the bus time of those lines and their
// acknowledgements at 100 kHz.
//
// BM_UnacknowledgedLine: one command line to a brick that never
// acknowledges, tried 102 times with the bus endpoint's own three attempts
// and its waits, against one acknowledged line. The waits are counted, not
// slept: the time the manager's thread is blocked is the measured time plus
// the waits.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "board/pru/CSimulatedPruDriver.h"
#include "hardware/brain/BoardBus.h"
#include "hardware/brain/Brain.h"
#include "railroad/hardware/brick/BrickWM.h"
#include "railroad/hardware/brick/BrickWMBox.h"
#include "railroad/manager/base/BaseManager.h"
#include "railroad/manager/base/tests/BaseManagerAccess.h"
#include "railroad/railroadobjects/SettingsTables.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "railroad/railroadobjects/views/SettingsView.h"
#include "railroad/railroadobjects/views/TrainView.h"
#include "simulation/chain/CSimulatedChain.h"
#include "testsupport/InstantDelay.h"
#include "testsupport/ManualClock.h"
#include "testsupport/TempFolder.h"
#include "tools/CLogger.h"

namespace norvane {
namespace {

using Clock = std::chrono::steady_clock;

const double BUS_HZ = 100000.0;
const double BITS_PER_BYTE = 9.0;
const long HEADER = 6;
const long ADDRESS_BYTE = 1;

std::string chainJson(int bases, int ports)
{
    std::string json = "{\"bases\": [";
    for (int b = 0; b < bases; ++b) {
        json += b == 0 ? "{\"bricks\": [" : ", {\"bricks\": [";
        for (int p = 1; p <= ports; ++p) {
            char serial[32];
            std::snprintf(serial, sizeof(serial), "RB%02d%012d", b, p);
            json += std::string(p == 1 ? "" : ", ") + "{\"port\": " + std::to_string(p) + ", \"serial\": \"" + serial +
                    "\"}";
        }
        json += "]}";
    }
    return json + "]}";
}

double seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

// A simulated board of its own with a detected chain; the waits of the
// process are counted in `waitedUs` instead of slept.
struct Board {
    Board(int bases, int ports) : instant([this](long us) { waitedUs += us; }), chain(std::make_shared<testsupport::ManualClock>())
    {
        folder.write("sync.bin", "sync");
        folder.configure("board_kind = simulated\nboard_simulation_folder = " + folder.path +
                         "/board\npru_firmware = " + folder.path + "/sync.bin\nmsgqueue_key_source = " + folder.path +
                         "/\n");
        hardware::CSimulatedPruDriver::getInstance()->setClock(&pruClock);
        tools::CLogger::getInstance()->setLogLevel(tools::LOG_LEVEL_OFF);
        chain.parse(chainJson(bases, ports));
        hardware::BoardBus::getInstance()->replace(&chain.bus());
        brain.reset(new hardware::Brain());
        brain->detectBases();
        brain->detectBricks();
    }
    ~Board()
    {
        brain.reset();
        hardware::BoardBus::getInstance()->replace(nullptr);
        hardware::CSimulatedPruDriver::getInstance()->setClock(nullptr);
    }

    testsupport::TempFolder folder;
    long waitedUs = 0;
    testsupport::InstantDelay instant;
    testsupport::ManualClock pruClock;
    simulation::CSimulatedChain chain;
    std::unique_ptr<hardware::Brain> brain;
};

void BM_RunTurn(benchmark::State& state)
{
    Board board(4, 16);
    railroadcontrol::BaseManager manager(board.brain.get());
    railroadcontrol::BaseManagerAccess access(manager);
    access.setState(railroadcontrol::BaseManager::BASE_MANAGER_STATE_RUN);
    board.chain.bus().resetStatistics();
    Clock::duration spent = Clock::duration::zero();
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        manager.task();
        spent += Clock::now() - start;
    }
    const double turns = static_cast<double>(state.iterations());
    const double bricks = static_cast<double>(board.brain->bricks->elements.size());
    simulation::CSimulatedBus::statistics_t bus = board.chain.bus().statistics();
    const double turnS = seconds(spent) / turns;
    const double busS = BITS_PER_BYTE * static_cast<double>(bus.bytesRead + bus.bytesWritten + bus.reads + bus.writes) /
                        BUS_HZ / turns;
    const double pollsS = BITS_PER_BYTE * bricks * static_cast<double>(HEADER + ADDRESS_BYTE) / BUS_HZ;
    state.counters["bricks"] = bricks;
    state.counters["turn_us"] = turnS * 1e6;
    state.counters["bus_us_at_100kHz"] = busS * 1e6;
    state.counters["polls_us_at_100kHz"] = pollsS * 1e6;
    state.counters["ratio_turn_to_polls"] = turnS / pollsS;
}

void BM_AnalogDrive(benchmark::State& state)
{
    const int trains = 20;
    const int sections = 40;
    const int plugsPerTrain = sections / trains;
    Board board(3, 16);
    railroadcontrol::BaseManager manager(board.brain.get());
    railroadcontrol::BaseManagerAccess access(manager);
    access.setState(railroadcontrol::BaseManager::BASE_MANAGER_STATE_RUN);
    std::vector<std::unique_ptr<railroadcontrol::trackplan::PlugView>> plugs;
    std::vector<std::unique_ptr<railroadcontrol::TrainView>> views;
    for (int t = 0; t < trains; ++t) {
        views.emplace_back(new railroadcontrol::TrainView());
        railroadcontrol::TrainView& view = *views.back();
        view.setPar("id", t + 1);
        view.setPar("decoderType", 7);
        view.setPar("speedIntMin", 200);
        view.setPar("speedIntMax", 900);
        view.setPar("speedIntStart", 50);
        view.setPar("speedMax", 100.0);
        view.setPar("driveDuration", 1000);
        for (int p = 0; p < plugsPerTrain; ++p) {
            const int section = t * plugsPerTrain + p;
            char serial[32];
            std::snprintf(serial, sizeof(serial), "PL%014d", section + 1);
            plugs.emplace_back(new railroadcontrol::trackplan::PlugView());
            plugs.back()->setParValue("serialNumber", serial);
            access.pnps()[hardware::Serial(serial)] = board.brain->bricks->elements.at(static_cast<size_t>(section));
            access.trainPlugLists()[t + 1].insert(std::make_pair(plugs.back().get(), 0));
        }
    }
    board.chain.bus().resetStatistics();
    Clock::duration spent = Clock::duration::zero();
    Clock::duration longest = Clock::duration::zero();
    double speed = 60.0;
    for (auto _ : state) {
        for (std::unique_ptr<railroadcontrol::TrainView>& view : views) {
            view->setPar("endSpeed", speed);
            Clock::time_point start = Clock::now();
            access.drive(view.get(), railroadcontrol::BaseManager::GEN_TRAIN_PARAMS_CAUSE_ANALOG_UPDATE_HARDWARE);
            Clock::duration one = Clock::now() - start;
            spent += one;
            longest = std::max(longest, one);
        }
        speed = 60.0 - speed;
    }
    const double changes = static_cast<double>(state.iterations()) * trains;
    simulation::CSimulatedBus::statistics_t bus = board.chain.bus().statistics();
    const double changeS = seconds(spent) / changes;
    const double busS = BITS_PER_BYTE * static_cast<double>(bus.bytesRead + bus.bytesWritten + bus.reads + bus.writes) /
                        BUS_HZ / changes;
    const double leadS = 10.0 * plugsPerTrain * 0.005;
    state.counters["change_us"] = changeS * 1e6;
    state.counters["bus_us_at_100kHz"] = busS * 1e6;
    state.counters["ratio_change_to_bus"] = changeS / busS;
    // On the board the lines take at least their bus time.
    state.counters["stamp_lead_left_ms"] = (leadS - std::max(seconds(longest), busS)) * 1e3;
}

void BM_UnacknowledgedLine(benchmark::State& state)
{
    Board board(1, 1);
    hardware::BrickWM mode(board.brain->bricks->elements.at(0), hardware::BRICK_WORKING_MODE_DUMMY);
    simulation::DeviceFaults& faults = board.chain.base(0).brick(1)->faults();
    double acknowledgedS = 0.0;
    double blockedS = 0.0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        mode.processAsciiMessageToBrick("%s", "reg on");
        Clock::time_point acknowledged = Clock::now();
        faults.noAcknowledge.set(simulation::FaultSwitch::ALWAYS);
        board.waitedUs = 0;
        mode.processAsciiMessageToBrick("%s", "reg on");
        Clock::time_point refused = Clock::now();
        faults.noAcknowledge.off();
        acknowledgedS += seconds(acknowledged - start);
        blockedS += seconds(refused - acknowledged) + static_cast<double>(board.waitedUs) * 1e-6;
    }
    const double lines = static_cast<double>(state.iterations());
    state.counters["acknowledged_us"] = acknowledgedS / lines * 1e6;
    state.counters["blocked_ms"] = blockedS / lines * 1e3;
    state.counters["ratio_blocked_to_acknowledged"] = blockedS / acknowledgedS;
}

// A plug of that type, every value deployed.
railroadcontrol::trackplan::PlugView* routePlug(int id, railroadcontrol::trackplan::plug_type_t type,
                                                const hardware::Serial& serial, int slot)
{
    railroadcontrol::trackplan::PlugView* plug = new railroadcontrol::trackplan::PlugView();
    plug->setParValue("id", id);
    plug->setParValue("subtype", type);
    plug->setSerialNumber(serial);
    plug->initPlugType();
    plug->setParValue("subSubtype", type == railroadcontrol::trackplan::PLUG_TYPE_BOX ? "12" : "1");
    plug->setParValue("channel", slot);
    plug->setParValue("state", 1);
    plug->acceptChange();
    plug->deployChange();
    return plug;
}

void BM_RouteSwitch(benchmark::State& state)
{
    const int bricks = 8;
    const int turnoutsPerBrick = 5;
    Board board(1, bricks);
    railroadcontrol::BaseManager manager(board.brain.get());
    railroadcontrol::BaseManagerAccess access(manager);
    access.setState(railroadcontrol::BaseManager::BASE_MANAGER_STATE_RUN);
    std::vector<std::unique_ptr<railroadcontrol::trackplan::PlugView>> plugs;
    std::vector<railroadcontrol::trackplan::PlugView*> route;
    for (int b = 0; b < bricks; ++b) {
        hardware::Brick* brick = board.brain->bricks->elements.at(static_cast<size_t>(b));
        char text[32];
        std::snprintf(text, sizeof(text), "BX%014d", b);
        const hardware::Serial boxSerial(text);
        hardware::RailroadBrickController* controller = new hardware::RailroadBrickController();
        controller->connect(brick);
        controller->setWorkingMode(hardware::BRICK_WORKING_MODE_BOX, brick, 1);
        access.brickControllers()[boxSerial] = controller;
        hardware::BrickWMBox* mode = static_cast<hardware::BrickWMBox*>(controller->getWorkingMode());
        plugs.emplace_back(routePlug(1000 + b, railroadcontrol::trackplan::PLUG_TYPE_BOX, boxSerial, 0));
        access.objects().add(plugs.back().get());
        mode->addObject(plugs.back().get(), 0);
        for (int slot = 1; slot <= turnoutsPerBrick; ++slot) {
            std::snprintf(text, sizeof(text), "TO%012d%02d", b, slot);
            const hardware::Serial serial(text);
            plugs.emplace_back(routePlug(2000 + b * 10 + slot, railroadcontrol::trackplan::PLUG_TYPE_TURNOUT, serial,
                                         slot));
            mode->addObject(plugs.back().get(), slot);
            access.pnps()[serial] = brick;
            access.boxes().emplace(serial, boxSerial);
            route.push_back(plugs.back().get());
        }
    }
    board.chain.bus().resetStatistics();
    Clock::duration spent = Clock::duration::zero();
    int next = 3;
    for (auto _ : state) {
        for (railroadcontrol::trackplan::PlugView* plug : route) {
            plug->getValueP("state")->request(next);
        }
        Clock::time_point start = Clock::now();
        for (railroadcontrol::trackplan::PlugView* plug : route) {
            access.processUpdates(plug);
        }
        spent += Clock::now() - start;
        next = next == 3 ? 1 : 3;
    }
    for (const std::unique_ptr<railroadcontrol::trackplan::PlugView>& plug : plugs) {
        access.objects().remove(plug.get());
    }
    const double routes = static_cast<double>(state.iterations());
    simulation::CSimulatedBus::statistics_t bus = board.chain.bus().statistics();
    const double routeS = seconds(spent) / routes;
    const double busS = BITS_PER_BYTE * static_cast<double>(bus.bytesRead + bus.bytesWritten + bus.reads + bus.writes) /
                        BUS_HZ / routes;
    state.counters["items"] = static_cast<double>(route.size());
    state.counters["route_us"] = routeS * 1e6;
    state.counters["bus_us_at_100kHz"] = busS * 1e6;
    state.counters["ratio_route_to_bus"] = routeS / busS;
}

void BM_DigitalRamp(benchmark::State& state)
{
    const int trains = 8;
    Board board(1, 4);
    railroadcontrol::BaseManager manager(board.brain.get());
    railroadcontrol::BaseManagerAccess access(manager);
    access.setState(railroadcontrol::BaseManager::BASE_MANAGER_STATE_RUN);
    std::vector<std::unique_ptr<railroadcontrol::TrainView>> views;
    for (int t = 0; t < trains; ++t) {
        views.emplace_back(new railroadcontrol::TrainView());
        railroadcontrol::TrainView& view = *views.back();
        view.setPar("id", t + 1);
        view.setPar("decoderType", 1);
        view.setPar("speedSteps", 128);
        view.setPar("speedIntMin", 100);
        view.setPar("speedIntMax", 1000);
        view.setPar("speedMax", 200.0);
        view.setPar("active", 1);
        view.setPar("digitalSlot", t);
        view.acceptChange();
        view.deployChange();
        access.digiSlots()[t] = &view;
        access.digiTrains().insert(&view);
    }
    board.chain.bus().resetStatistics();
    Clock::duration spent = Clock::duration::zero();
    double speed = 1.0;
    for (auto _ : state) {
        for (std::unique_ptr<railroadcontrol::TrainView>& view : views) {
            view->getValueP("speed")->request(speed);
            view->getValueP("endSpeed")->request(speed + 1.0);
            view->getValueP("driveDuration")->request(1);
        }
        Clock::time_point start = Clock::now();
        for (std::unique_ptr<railroadcontrol::TrainView>& view : views) {
            access.processUpdates(view.get());
        }
        access.digiTask();
        spent += Clock::now() - start;
        speed = speed >= 150.0 ? 1.0 : speed + 1.0;
    }
    const double steps = static_cast<double>(state.iterations());
    simulation::CSimulatedBus::statistics_t bus = board.chain.bus().statistics();
    const double stepS = seconds(spent) / steps;
    const double busS = BITS_PER_BYTE * static_cast<double>(bus.bytesRead + bus.bytesWritten + bus.reads + bus.writes) /
                        BUS_HZ / steps;
    state.counters["general_calls_per_step"] = static_cast<double>(bus.writes) / steps;
    state.counters["step_us"] = stepS * 1e6;
    state.counters["bus_us_at_100kHz"] = busS * 1e6;
    state.counters["ratio_step_to_bus"] = stepS / busS;
    // On the board the lines take at least their bus time.
    state.counters["ms_left_per_step"] = (1e-3 - std::max(stepS, busS)) * 1e3;
}

void BM_VoltageSettings(benchmark::State& state)
{
    const hardware::brick_working_mode_type_t modes[] = {
        hardware::BRICK_WORKING_MODE_TRAIN, hardware::BRICK_WORKING_MODE_BOX, hardware::BRICK_WORKING_MODE_DIGITALBUS,
        hardware::BRICK_WORKING_MODE_CHARLIE, hardware::BRICK_WORKING_MODE_MUX};
    Board board(4, 4);
    railroadcontrol::BaseManager manager(board.brain.get());
    railroadcontrol::BaseManagerAccess access(manager);
    access.setState(railroadcontrol::BaseManager::BASE_MANAGER_STATE_RUN);
    for (size_t b = 0; b < board.brain->bricks->elements.size(); ++b) {
        hardware::Brick* brick = board.brain->bricks->elements.at(b);
        char text[32];
        std::snprintf(text, sizeof(text), "PL%014zu", b);
        const hardware::Serial serial(text);
        hardware::RailroadBrickController* controller = new hardware::RailroadBrickController();
        controller->connect(brick);
        controller->setWorkingMode(modes[b % (sizeof(modes) / sizeof(modes[0]))], brick, 1);
        access.brickControllers()[serial] = controller;
        access.pnps()[serial] = brick;
    }
    railroadcontrol::SettingsView voltage;
    voltage.setParValue("settingSubtype", railroadcontrol::SETTING_SUBTYPE_VOLTAGE);
    railroadcontrol::SettingsView accessory;
    accessory.setParValue("settingSubtype", railroadcontrol::SETTING_SUBTYPE_ACCESSORY_VOLTAGE);
    board.chain.bus().resetStatistics();
    Clock::duration spent = Clock::duration::zero();
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        access.settingChanged(&voltage);
        access.settingChanged(&accessory);
        spent += Clock::now() - start;
    }
    const double changes = static_cast<double>(state.iterations());
    simulation::CSimulatedBus::statistics_t bus = board.chain.bus().statistics();
    const double changeS = seconds(spent) / changes;
    const double busS = BITS_PER_BYTE * static_cast<double>(bus.bytesRead + bus.bytesWritten + bus.reads + bus.writes) /
                        BUS_HZ / changes;
    state.counters["bricks"] = static_cast<double>(board.brain->bricks->elements.size());
    state.counters["changes_us"] = changeS * 1e6;
    state.counters["bus_us_at_100kHz"] = busS * 1e6;
    state.counters["ratio_changes_to_bus"] = changeS / busS;
}

BENCHMARK(BM_RunTurn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnalogDrive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RouteSwitch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DigitalRamp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VoltageSettings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnacknowledgedLine)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
} // namespace norvane

BENCHMARK_MAIN();
