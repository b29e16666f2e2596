// Eight DCC trains ramping together on the simulated example oval in
// pure-digital operation, with the database, plan and base managers and the
// communication manager each in a process of its own over real queues, on
// the real monotonic clock, the base manager on the board the program
// builds. Every millisecond each train gets a new speed step with its ramp
// (start and end speed, 1 ms), one SET per train, sent to the base manager
// in the plan manager's form (the command factory's update form of the
// train view) and with the plan manager's address.
//
// The SETs come from a sender in the plan manager's place, beside the real
// plan manager: the plan manager ramps only trains set on a block of their
// own, and eight trains do not fit the oval's four; and its speed steps
// carry the speed alone, which gives a digital train no new line on the bus
// (the ramp travels when the train's target changes).
//
// Measured:
// - the fill of the base manager's inbox (queue "base") at the start of
//   each of its turns while the trains ramp: the most and the median bytes
//   and messages, against the queue's limit;
// - for each SET, the time from its send to its "digi dirSpd" line on the
//   simulated bus, against the bus time of that line at 100 kHz (9 bit
//   times per byte, as the other bus benchmarks count).
// Needs the database server of the installation configuration (without it
// the benchmark is skipped) and queues that take 10000 bytes, as
// scripts/run-bench gives them.
#include <benchmark/benchmark.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/msg.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench/ManagerBenchBoard.h"
#include "bench/RunTimesReporter.h"
#include "comm/commands/CCommandFactory.h"
#include "db/CDatabase.h"
#include "railroad/manager/base/tests/BaseManagerAccess.h"
#include "railroad/railroadobjects/ObjectTypes.h"
#include "railroad/railroadobjects/views/TrainView.h"
#include "railroad/tests/ForkedCommunicationManager.h"
#include "railroad/tests/ScriptedManager.h"
#include "railroad/tests/support/SimulatedOvalManagers.h"
#include "simulation/board/CSimulatedBrain.h"
#include "simulation/chain/CSimulatedChain.h"
#include "simulation/layout/LayoutFile.h"
#include "simulation/layout/SimulatedLayout.h"
#include "system/interfaces/msgqueue/CMessageQueue.h"
#include "testsupport/Child.h"
#include "testsupport/TempFolder.h"
#include "testsupport/TestDatabase.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testmanagers;
using norvane::testsupport::Child;
using norvane::testsupport::TestDatabase;

namespace {

const int TRAINS = 8;
// Three seconds of ramping, a step each millisecond: from 1 km/h up by
// 0.02 km/h a step, 20 km/h a second. A speed below 1 km/h would not drive
// a decoder.
const int STEPS = 3000;
const double FIRST_KMH = 1.0;
const double STEP_KMH = 0.02;
const long STEP_NS = 1000000L;
// The base manager's start-up, the bridges' turn to digital and the adds of
// the eight trains; and the time the last lines may take after the last SET.
const long PATIENCE_NS = 120000000000L;
const long SETTLE_NS = 2000000000L;

const double BUS_HZ = 100000.0;
const double BITS_PER_BYTE = 9.0;

long nowNs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000L + now.tv_nsec;
}

double speedOf(int step)
{
    return FIRST_KMH + STEP_KMH * step;
}

// What the processes share: the send time of every SET, the phases of the
// ramp, and the results the base manager's process found.
struct Shared {
    long sentNs[TRAINS][STEPS];
    std::atomic<long> rampStartNs;
    std::atomic<long> rampEndNs;
    std::atomic<bool> finished;
    // SETs that had to wait in the sender's outbox: the queue "com" was
    // full, and they left later than stamped.
    long keptSets;
    // Inbox fill at the turns during the ramp.
    long samples;
    long maxBytes;
    long medianBytes;
    long maxMessages;
    long medianMessages;
    long limitBytes;
    // The SETs whose line was seen, and the lines of the ramp.
    long matched;
    long lines;
    double medianLatencyUs;
    double p99LatencyUs;
    double maxLatencyUs;
    double medianBusUs;
};

template <typename T> T median(std::vector<T> values)
{
    if (values.empty()) {
        return T();
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double percentile(std::vector<double> values, double share)
{
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())))];
}

// The plan manager's place towards the base manager: SETs of train views in
// the plan manager's form and with its address; its own inbox is the train
// manager's, which the plan manager also tells it is ready.
class PlanPlace : public ScriptedManager {
public:
    PlanPlace() : ScriptedManager(MANAGER_TYPE_TRAIN) { onMessage = [](const IMessage&) {}; }

    // Sends the train's undeployed changes and deploys them; false when the
    // SET could not go. `sentNs`: the moment it was handed to the outbox.
    bool sendSet(TrainView& train, long& sentNs)
    {
        std::unique_ptr<ICommand> command(CCommandFactory::getInstance(
            CMD_TYPE_SET, OBJECT_TYPE_TRAIN, train.containerType(), &train, RUVOIZE_UPDATE));
        sentNs = nowNs();
        const bool sent =
            interoffice_.send(managerAt(MANAGER_TYPE_PLAN), managerAt(MANAGER_TYPE_BASE), command.get()) == 0;
        train.deployChange();
        return sent;
    }
};

// Turns `manager` until the test lets the child go on; false when that took
// longer than the patience.
bool untilGo(ScriptedManager& manager, const Child::Link& link)
{
    const long start = nowNs();
    manager.runUntil([&] { return link.goGiven() || nowNs() - start > PATIENCE_NS; });
    if (!link.goGiven()) {
        return false;
    }
    link.awaitGo();
    return true;
}

// The sender: activates the trains once the base manager is ready, then
// ramps them once they are on the bricks, stamping each SET.
std::string ramp(Shared& shared, const std::vector<int>& trainIds, const Child::Link& link)
{
    PlanPlace sender;
    std::vector<std::unique_ptr<TrainView>> trains;
    for (int id : trainIds) {
        trains.emplace_back(new TrainView());
        trains.back()->setPar("id", id);
        trains.back()->deployChange();
    }
    if (!untilGo(sender, link)) {
        return "the base manager did not get ready";
    }
    for (std::unique_ptr<TrainView>& train : trains) {
        train->setPar("active", 1);
        long sentNs = 0;
        sender.sendSet(*train, sentNs);
    }
    if (!untilGo(sender, link)) {
        return "the trains were not added";
    }
    int step = 0;
    long unsent = 0;
    const long start = nowNs();
    shared.rampStartNs = start;
    sender.onTurn = [&] {
        while (step < STEPS && nowNs() >= start + step * STEP_NS) {
            for (size_t t = 0; t < trains.size(); ++t) {
                TrainView& train = *trains[t];
                train.setPar("speed", speedOf(step));
                train.setPar("startSpeed", speedOf(step));
                train.setPar("endSpeed", speedOf(step));
                train.setPar("driveDuration", 1);
                if (!sender.sendSet(train, shared.sentNs[t][step])) {
                    ++unsent;
                } else if (!sender.outboxEmpty()) {
                    ++shared.keptSets;
                }
            }
            ++step;
        }
    };
    std::string failures = sender.runUntil([&] { return step == STEPS; });
    shared.rampEndNs = nowNs();
    return failures + (unsent == 0 ? "" : std::to_string(unsent) + " SETs not sent");
}

// A web peer that only listens until the run is over.
std::string listeningWeb(const Shared& shared)
{
    ScriptedManager manager(MANAGER_TYPE_WEB);
    manager.onMessage = [](const IMessage&) {};
    return manager.runUntil([&] { return shared.finished.load(); });
}

// The base manager's process: tells the test when it is ready for the
// trains and when it has them all on the bricks, then turns while they ramp,
// sampling its inbox at the start of each turn and timing each "digi dirSpd"
// line of a SET as it leaves over the bus.
std::string drive(Shared& shared, const std::vector<int>& trainIds, BaseManagerAccess& access,
                  norvane::simulation::CSimulatedBrain& simulated, const Child::Link& link)
{
    norvane::simulation::CSimulatedChain& chain = simulated.chain();
    norvane::simulation::SimulatedLayout& world = *simulated.layout();
    std::map<int, size_t> indexOfTrain;
    for (size_t t = 0; t < trainIds.size(); ++t) {
        indexOfTrain[trainIds[t]] = t;
    }
    const long start = nowNs();
    auto turnUntil = [&](const std::function<bool()>& done) {
        while (!done() && nowNs() - start < PATIENCE_NS) {
            access.turn();
            world.step();
        }
        return done();
    };
    auto trainsKnown = [&] {
        size_t known = 0;
        for (IBaseObject* object : access.objects().elements) {
            TrainView* train = dynamic_cast<TrainView*>(object);
            known += train != nullptr && train->isDigital() ? 1 : 0;
        }
        return known == trainIds.size();
    };
    if (!turnUntil([&] { return access.digiPlugs().size() == 2 && trainsKnown(); })) {
        return "no two digital bridges and " + std::to_string(trainIds.size()) + " digital trains";
    }
    link.note();
    if (!turnUntil([&] { return access.digiTrains().size() == trainIds.size(); })) {
        return std::to_string(access.digiTrains().size()) + " trains added";
    }
    link.note();

    const int inbox = msgget(norvane::interfaces::CMessageQueue::keyFor("base"), 0);
    if (inbox == -1) {
        return "no queue \"base\"";
    }
    std::vector<long> bytes;
    std::vector<long> messages;
    std::vector<double> latenciesUs;
    std::vector<double> busUs;
    std::vector<std::vector<bool>> seen(trainIds.size(), std::vector<bool>(STEPS, false));
    long rampLines = 0;
    // Counted from the brick's start: it keeps only its latest lines.
    size_t linesRead = chain.bricks().at(0)->commandCount();
    norvane::simulation::CSimulatedBus::statistics_t before = chain.bus().statistics();
    // Each "digi dirSpd" line is a general call of its own: the transfer that
    // just ended carried it, and the train's view still holds the SET it
    // came from.
    auto afterTransfer = [&] {
        const long now = nowNs();
        world.step();
        const norvane::simulation::CSimulatedBus::statistics_t after = chain.bus().statistics();
        const std::vector<std::string>& lines = chain.bricks().at(0)->commands();
        const size_t count = chain.bricks().at(0)->commandCount();
        const size_t fresh = std::min(count - linesRead, lines.size());
        for (size_t at = lines.size() - fresh; at < lines.size(); ++at) {
            int slot = -1;
            if (shared.rampStartNs == 0 || std::sscanf(lines[at].c_str(), "digi dirSpd %d", &slot) != 1) {
                continue;
            }
            ++rampLines;
            busUs.push_back(BITS_PER_BYTE * 1e6 / BUS_HZ *
                            static_cast<double>(after.bytesWritten - before.bytesWritten + after.bytesRead -
                                                before.bytesRead + after.writes - before.writes + after.reads -
                                                before.reads));
            const auto owner = access.digiSlots().find(slot);
            if (owner == access.digiSlots().end() || owner->second == nullptr) {
                continue;
            }
            const auto index = indexOfTrain.find(static_cast<int>(owner->second->getValueP("id")->asInt()));
            const long step = std::lround((owner->second->getValueP("speed")->asDouble() - FIRST_KMH) / STEP_KMH);
            if (index == indexOfTrain.end() || step < 0 || step >= STEPS || seen[index->second][step]) {
                continue;
            }
            seen[index->second][step] = true;
            latenciesUs.push_back(static_cast<double>(now - shared.sentNs[index->second][step]) / 1e3);
        }
        linesRead = count;
        before = after;
    };
    chain.bus().setAfterTransfer(afterTransfer);
    msqid_ds queue = {};
    while (nowNs() - start < PATIENCE_NS &&
           (shared.rampEndNs == 0 || nowNs() - shared.rampEndNs < SETTLE_NS)) {
        if (shared.rampStartNs != 0 && shared.rampEndNs == 0 && msgctl(inbox, IPC_STAT, &queue) == 0) {
            bytes.push_back(static_cast<long>(queue.msg_cbytes));
            messages.push_back(static_cast<long>(queue.msg_qnum));
            shared.limitBytes = static_cast<long>(queue.msg_qbytes);
        }
        access.turn();
        world.step();
    }
    chain.bus().setAfterTransfer([&world] { world.step(); });
    shared.samples = static_cast<long>(bytes.size());
    shared.maxBytes = bytes.empty() ? 0 : *std::max_element(bytes.begin(), bytes.end());
    shared.medianBytes = median(bytes);
    shared.maxMessages = messages.empty() ? 0 : *std::max_element(messages.begin(), messages.end());
    shared.medianMessages = median(messages);
    shared.matched = static_cast<long>(latenciesUs.size());
    shared.lines = rampLines;
    shared.medianLatencyUs = median(latenciesUs);
    shared.p99LatencyUs = percentile(latenciesUs, 0.99);
    shared.maxLatencyUs = percentile(latenciesUs, 1.0);
    shared.medianBusUs = median(busUs);
    return shared.rampEndNs == 0 ? std::string("the ramp did not end") : std::string();
}

Shared* sharedMemory = nullptr;

void BM_DigitalRamp(benchmark::State& state)
{
    for (auto _ : state) {
        TestDatabase database;
        if (database.create() != 0) {
            state.SkipWithError(("no database: " + database.error()).c_str());
            return;
        }
        norvane::testsupport::TempFolder files;
        const std::string world = files.path + "/oval-digital.json";
        const std::string rows = files.path + "/oval-digital-trains.json";
        norvane::simulation::LayoutFile file;
        if (SimulatedOvalManagers::writeDigitalOval(world, 1) != 0 ||
            SimulatedOvalManagers::writeDigitalOval(rows, TRAINS) != 0 || file.load(rows) != 0) {
            state.SkipWithError("the digital oval's files could not be written");
            return;
        }
        // The world's one train runs round the oval; the rows hold all eight.
        norvane::bench::ManagerBenchBoard board(
            "db_name = " + database.name() + "\ndb_socket = " + TestDatabase::socket() + "\ndb_user = " +
            TestDatabase::user() + "\ndb_password = " + TestDatabase::password() + "\nboard_chain_file = " +
            SimulatedOvalManagers::CHAIN_FILE + "\nboard_layout_file = " + world + "\n");
        std::vector<int> trainIds;
        try {
            norvane::database::CDatabase db;
            if (db.connect("localhost", TestDatabase::user(), TestDatabase::password(), database.name()) != 0) {
                state.SkipWithError("no connection to the benchmark's database");
                return;
            }
            trainIds = SimulatedOvalManagers::seedDigital(db, file).trains;
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            return;
        }
        sharedMemory->~Shared();
        new (sharedMemory) Shared();
        norvane::hardware::Brain* brain = board.brain.get();
        Child web([](const Child::Link&) { return listeningWeb(*sharedMemory); });
        Child sender([&](const Child::Link& link) { return ramp(*sharedMemory, trainIds, link); });
        Child base([&](const Child::Link& link) {
            return SimulatedOvalManagers::onTheProgramsBoard(
                [&](BaseManagerAccess& access, norvane::simulation::CSimulatedBrain& simulated) {
                    return drive(*sharedMemory, trainIds, access, simulated, link);
                },
                true);
        });
        std::unique_ptr<Child> plan = SimulatedOvalManagers::managerChild(MANAGER_TYPE_PLAN, brain);
        std::unique_ptr<Child> databaseManager = SimulatedOvalManagers::managerChild(MANAGER_TYPE_DATABASE, brain);
        std::unique_ptr<Child> com = startCommunicationManager(brain);
        if (!base.awaitNote()) {
            state.SkipWithError(("base manager not ready: " + base.report()).c_str());
            return;
        }
        sender.go();
        if (!base.awaitNote()) {
            state.SkipWithError(("trains not added: " + base.report()).c_str());
            return;
        }
        sender.go();
        const std::string sent = sender.report();
        const std::string driven = base.report();
        sharedMemory->finished = true;
        web.report();
        if (!sent.empty() || !driven.empty()) {
            state.SkipWithError((sent + driven).c_str());
            return;
        }
        state.SetIterationTime(static_cast<double>(sharedMemory->rampEndNs - sharedMemory->rampStartNs) / 1e9);
    }
    state.counters["sets"] = static_cast<double>(TRAINS) * STEPS;
    state.counters["lines"] = static_cast<double>(sharedMemory->lines);
    state.counters["sets_with_line"] = static_cast<double>(sharedMemory->matched);
    state.counters["inbox_max_bytes"] = static_cast<double>(sharedMemory->maxBytes);
    state.counters["inbox_median_bytes"] = static_cast<double>(sharedMemory->medianBytes);
    state.counters["inbox_max_msgs"] = static_cast<double>(sharedMemory->maxMessages);
    state.counters["inbox_median_msgs"] = static_cast<double>(sharedMemory->medianMessages);
    state.counters["inbox_limit_bytes"] = static_cast<double>(sharedMemory->limitBytes);
    state.counters["set_to_line_median_us"] = sharedMemory->medianLatencyUs;
    state.counters["set_to_line_p99_us"] = sharedMemory->p99LatencyUs;
    state.counters["line_bus_us_at_100kHz"] = sharedMemory->medianBusUs;
}
BENCHMARK(BM_DigitalRamp)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    void* memory = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        std::printf("digitalramp: no shared memory for the processes\n");
        return 1;
    }
    sharedMemory = new (memory) Shared();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (sharedMemory->limitBytes > 0 && sharedMemory->medianBusUs > 0.0) {
        std::printf("SETs by a sender in the plan manager's place (plan manager's form and address), %d trains, "
                    "a step each ms: %d steps in %.0f ms; %ld SETs waited in the sender's outbox\n",
                    TRAINS, STEPS,
                    static_cast<double>(sharedMemory->rampEndNs - sharedMemory->rampStartNs) / 1e6,
                    sharedMemory->keptSets);
        std::printf("base inbox: max %ld bytes / %ld messages, median %ld bytes / %ld messages over %ld turns; "
                    "limit %ld bytes\n",
                    sharedMemory->maxBytes, sharedMemory->maxMessages, sharedMemory->medianBytes,
                    sharedMemory->medianMessages, sharedMemory->samples, sharedMemory->limitBytes);
        std::printf("SET to \"digi dirSpd\" line: median %.0f us, 99th percentile %.0f us, max %.0f us, for %ld of "
                    "%d SETs (%ld lines); bus time of a line %.0f us at 100 kHz\n",
                    sharedMemory->medianLatencyUs, sharedMemory->p99LatencyUs, sharedMemory->maxLatencyUs,
                    sharedMemory->matched, TRAINS * STEPS, sharedMemory->lines, sharedMemory->medianBusUs);
        std::printf("bus time of one step's %d lines: %.1f ms at 100 kHz, for a step each ms\n", TRAINS,
                    TRAINS * sharedMemory->medianBusUs / 1e3);
        norvane::bench::RunTimesReporter::printRatio(
            "digitalramp", "SET to \"digi dirSpd\" line / bus time of the line, medians",
            sharedMemory->medianLatencyUs / sharedMemory->medianBusUs);
        norvane::bench::RunTimesReporter::printRatio("digitalramp", "base inbox fill, max bytes / limit",
                                                     static_cast<double>(sharedMemory->maxBytes) /
                                                         static_cast<double>(sharedMemory->limitBytes));
    }
    return 0;
}
