/*
 * Runs the program's managers against a simulated board, either looping in a child process or
 * turned step by step in the calling one. Both ways first put the real clocks back. The run in the
 * calling process has a fixed order: build the board, turn the base manager to its run state, give
 * the bridges their master data, plug them in, then call the test's function. Two more helpers
 * write a purely digital layout file and seed a database with the plug serials the board run uses,
 * so rows and board name the same plugs.
 */
#include "railroad/tests/support/SimulatedOvalManagers.h"

#include <json/json.h>
#include <time.h>

#include <algorithm>
#include <fstream>

#include "board/pru/CSimulatedPruDriver.h"
#include "comm/MasterData.h"
#include "hardware/brain/Brain.h"
#include "railroad/manager/CManagerFactory.h"
#include "railroad/railroadobjects/views/PlugTables.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "railroad/tests/support/LayoutFileSeed.h"
#include "simulation/board/BoardAssembly.h"
#include "simulation/board/CSimulatedBrain.h"
#include "simulation/chain/CChainTrainBrick.h"
#include "simulation/layout/SimulatedLayout.h"
#include "tools/ClockSource.h"
#include "tools/Delay.h"

namespace norvane {
namespace railroadcontrol {
namespace testmanagers {

const char* const SimulatedOvalManagers::CHAIN_FILE = NORVANE_OVAL_CHAIN;
const char* const SimulatedOvalManagers::LAYOUT_FILE = NORVANE_OVAL_LAYOUT;
const char* const SimulatedOvalManagers::BRIDGE_PLUGS[2] = {"PL10000000000001", "PL10000000000002"};
const char* const SimulatedOvalManagers::CONTACT_PLUG = "PL10000000000003";

namespace {

// Bounds the start-up loop in onTheProgramsBoard, measured with nowMs on the real clock.
const long START_PATIENCE_MS = 60000;
// The first DCC decoder address of the trains.
const int FIRST_ADDRESS = 3;

} // namespace

long nowMs()
{
    // The monotonic clock does not jump when the wall clock is set, so differences of two results
    // are true durations. 5 s and 250000000 ns give 5250; fractions of a millisecond are dropped.
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

void SimulatedOvalManagers::realClocks()
{
    // An empty sleeper and null clocks take the replacements out. The three objects are shared by
    // the whole process, so a call outside a child also ends simulated time for whatever runs
    // there afterwards.
    tools::Delay::getInstance()->replace(tools::Delay::sleeper_t());
    tools::ClockSource::getInstance()->replace(nullptr);
    hardware::CSimulatedPruDriver::getInstance()->setClock(nullptr);
}

std::unique_ptr<testsupport::Child> SimulatedOvalManagers::managerChild(manager_type_t type, hardware::Brain* brain)
{
    // The lambda copies the brain's pointer, not the brain, so the caller keeps ownership and the
    // board must still exist when the child's function runs.
    return std::unique_ptr<testsupport::Child>(new testsupport::Child([type, brain](const testsupport::Child::Link&) {
        realClocks();
        CManagerFactory factory;
        std::unique_ptr<IManager> manager(factory.getInstance(type, brain));
        manager->run();
        // Reached only when run() returns, so this text as the child's report means that the
        // manager stopped by itself.
        return std::string("the manager loop ended");
    }));
}

std::string SimulatedOvalManagers::onTheProgramsBoard(const board_run_t& run, bool contacts)
{
    std::vector<plug_in_t> plugIns;
    // Bricks are counted from 0 along the chain: the train bricks are 0 and 1, the contact brick
    // is 2, and each plug goes into place 0.
    for (size_t b = 0; b < 2; ++b) {
        plugIns.push_back({b, 0, BRIDGE_PLUGS[b], trackplan::ITEM_SUBTYPE_BRIDGE_PEV});
    }
    if (contacts) {
        plugIns.push_back({2, 0, CONTACT_PLUG, trackplan::ITEM_SUBTYPE_BRIDGE_WAV});
    }
    return onTheProgramsBoard(run, plugIns);
}

std::string SimulatedOvalManagers::onTheProgramsBoard(const board_run_t& run, const std::vector<plug_in_t>& plugIns)
{
    // Comes before the board is built, so that the board and the start-up loop below run on real
    // time.
    realClocks();
    std::unique_ptr<hardware::Brain> board(simulation::BoardAssembly::buildBrain());
    simulation::CSimulatedBrain* simulated = dynamic_cast<simulation::CSimulatedBrain*>(board.get());
    // The cast gives null when the built brain is not a simulated one; a missing or unusable
    // layout ends the run in the same way, with a text and without calling `run`.
    if (simulated == nullptr || simulated->layout() == nullptr || !simulated->layout()->usable()) {
        return std::string("no simulated layout");
    }
    // The chain is detected by the manager's start-up, which would find a
    // second set of bricks beside any found here.
    BaseManager manager(board.get());
    BaseManagerAccess access(manager);
    const long start = nowMs();
    while (access.state() != BaseManager::BASE_MANAGER_STATE_RUN && nowMs() - start < START_PATIENCE_MS) {
        access.turn();
    }
    // The start-up neither reads the plugs' master data nor asks the
    // bricks for their plugs yet: the bridges get the master data of their
    // kind, and the plugs are reported as after a restart of their bricks.
    for (IBaseObject* object : access.objects().elements) {
        trackplan::PlugView* plug = dynamic_cast<trackplan::PlugView*>(object);
        for (const plug_in_t& plugIn : plugIns) {
            // Skips objects that are no plugs, plugs whose master data is to stay unset (subtype
            // 0) and plugs with another serial.
            if (plug == nullptr || plugIn.bridgeSubtype == 0 || plug->serialNumber().getAsStr() != plugIn.plug) {
                continue;
            }
            // Starts all zero, so that the fields not set below have a defined value.
            trackplan::masterData_t record = {};
            record.itemSubtype = static_cast<trackplan::item_subtype_t>(plugIn.bridgeSubtype);
            record.itemDescription =
                plugIn.bridgeSubtype == trackplan::ITEM_SUBTYPE_BRIDGE_WAV ? "Kontakt-Bruecke" : "Zweikanal-Bruecke";
            plug->setMasterDataDirect(record);
        }
    }
    // Follows the loop above on purpose: when a plug is reported, its object already has the
    // master data of its kind.
    for (const plug_in_t& plugIn : plugIns) {
        simulated->chain().bricks().at(plugIn.brick)->plugIn(plugIn.place, plugIn.plug);
    }
    // The manager, its access object and the board end with this method, so `run` must not keep
    // references to them.
    return run(access, *simulated);
}

std::string SimulatedOvalManagers::lateLines(simulation::CSimulatedBrain& board)
{
    int late = 0;
    int mostTicks = 0;
    for (const std::shared_ptr<simulation::CChainBrick>& brick : board.chain().bricks()) {
        // Bricks of other kinds keep no such count and are passed over. The counts are added up,
        // while of the ticks only the largest of any brick is kept.
        if (auto train = std::dynamic_pointer_cast<simulation::CChainTrainBrick>(brick)) {
            late += train->lateLines();
            mostTicks = std::max(mostTicks, train->mostLateTicks());
        }
    }
    return "late lines: " + std::to_string(late) + (late == 0 ? "" : " (up to " + std::to_string(mostTicks) + " ticks)");
}

int SimulatedOvalManagers::writeDigitalOval(const std::string& path, int trains)
{
    std::ifstream example(LAYOUT_FILE);
    Json::Value layout;
    if (!(example >> layout) || trains < 1 || !layout["trains"].isArray() || layout["trains"].empty()) {
        return -1;
    }
    // A copy, because the next line empties the array it comes from.
    const Json::Value world = layout["trains"][0];
    layout["trains"] = Json::Value(Json::arrayValue);
    for (int t = 0; t < trains; ++t) {
        Json::Value train = world;
        // Ids and addresses rise together from the first train's: for two trains and a first id of
        // 1 the ids are 1 and 2, the addresses 3 and 4.
        train["id"] = world["id"].asInt() + t;
        train["address"] = FIRST_ADDRESS + t;
        layout["trains"].append(train);
    }
    std::ofstream out(path);
    out << Json::FastWriter().write(layout);
    return out.good() ? 0 : -1;
}

testviews::SeededLayout SimulatedOvalManagers::seedDigital(database::CDatabase& db, const simulation::LayoutFile& file)
{
    // The plug serials are the constants that onTheProgramsBoard plugs in; a change on one side
    // only would leave the rows without their plugs on the board.
    return testviews::LayoutFileSeed::write(db, file,
                                            {{"RB10000000000001", BRIDGE_PLUGS[0]},
                                             {"RB10000000000002", BRIDGE_PLUGS[1]},
                                             {"RB10000000000003", CONTACT_PLUG}},
                                            true);
}

} // namespace testmanagers
} // namespace railroadcontrol
} // namespace norvane
