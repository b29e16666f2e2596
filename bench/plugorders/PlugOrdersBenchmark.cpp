// The command lines of a mix of plugs (a five-lamp signal with fading, a
// three-way turnout, a DCC-driven three-way turnout and a motor), 10^4
// producer calls per run: the time per call against the time the produced
// lines take on an I2C bus in standard mode (100 kHz), which is what the
// base manager waits for when it sends them. And the output set of every
// signal type and aspect pair: the producer against reading the same sets
// from a table made before the run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "bench/RunTimesReporter.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "template/Settings.h"
#include "tools/CLogger.h"

using norvane::bench::RunTimesReporter;
using namespace norvane;
using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::trackplan;

namespace {

typedef PlugView::acc_sig_to_params_set_result_t result_t;

const int CALLS_PER_ROUND = 4;
const int ROUNDS = 2500;

// One I2C byte is 8 data bits and the acknowledge bit.
const double SECONDS_PER_BUS_BYTE = 9.0 / 100000.0;
// The least a line costs on the bus beside its text and line feed: the
// address byte, the packet header, the application type, the data CRC, and
// the acknowledgement packet (address byte and header).
const int BUS_BYTES_PER_LINE = 1 + 6 + 1 + 2 + 1 + 6;

std::unique_ptr<PlugView> plug(plug_type_t type, const char* subSubtype)
{
    std::unique_ptr<PlugView> made(new PlugView());
    made->setParValue("id", 1);
    made->setParValue("subtype", type);
    made->setParValue("subSubtype", subSubtype);
    made->setSerialNumber(hardware::Serial("ABCDEFGH0840WXYZ"));
    made->initPlugType();
    made->acceptChange();
    made->deployChange();
    return made;
}

struct Layout {
    std::unique_ptr<PlugView> signal = plug(PLUG_TYPE_SIGNAL, "6");
    std::unique_ptr<PlugView> turnout = plug(PLUG_TYPE_TURNOUT, "3");
    std::unique_ptr<PlugView> bus = plug(PLUG_TYPE_DIGITALBUS, "");
    std::unique_ptr<PlugView> motor = plug(PLUG_TYPE_ACCESSORY, "13");
    parameter::Parameterisable* item = nullptr;

    Layout()
    {
        Json::Value form;
        Json::Value set;
        set["id"] = 5;
        set["type"] = OBJECT_TYPE_TURNOUT;
        set["subtype"] = TRACKPLAN_ELEMENT_TYPE_3WAY;
        set["digitalProtocol"] = 4;
        set["digitalAddress"] = 10;
        set["digitalSlot"] = 3;
        form["objectIds"].append(5);
        form["objects"].append(set);
        bus->deruvoize(form);
        bus->acceptChange();
        item = (*bus->getDigitalItemList())[5];
    }

    // Every plug gets a new state and gives its lines; their bytes on the bus.
    size_t round(int turn)
    {
        bool odd = turn % 2 != 0;
        signal->getValueP("state")->request(odd ? SIGNAL_STATE_HP0_FB0 : SIGNAL_STATE_HP2);
        turnout->getValueP("state")->request(odd ? 1 : 2);
        item->getValueP("state")->request(odd ? 1 : 2);
        motor->getValueP("state")->request(odd ? 5 : 0);
        size_t bytes = 0;
        for (const std::list<std::string>& lines :
             {signal->produceSignalOrders(0), turnout->produceTurnoutOrders(0),
              bus->produceDigitalBusOrders(item, false), motor->produceAccessoryOrders(0)}) {
            for (const std::string& line : lines) {
                bytes += line.size() + 1 + BUS_BYTES_PER_LINE;
            }
        }
        return bytes;
    }
};

void produceLines(benchmark::State& state)
{
    Layout layout;
    int turn = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(layout.round(turn++));
    }
}

// The bus time of one producer call, averaged over the rounds of a run.
double busSecondsPerCall()
{
    Layout layout;
    size_t bytes = 0;
    for (int turn = 0; turn < ROUNDS; ++turn) {
        bytes += layout.round(turn);
    }
    return bytes * SECONDS_PER_BUS_BYTE / (static_cast<double>(ROUNDS) * CALLS_PER_ROUND);
}

struct Pair {
    int type;
    int aspect;
};

std::vector<Pair> signalPairs()
{
    std::vector<Pair> pairs;
    std::vector<int> types;
    for (int type = SIGNAL_TYPE_SIGNAL_1; type <= SIGNAL_TYPE_SIGNAL_31; ++type) {
        types.push_back(type);
    }
    for (int type = SIGNAL_TYPE_SIGNAL_50; type <= SIGNAL_TYPE_SIGNAL_59; ++type) {
        types.push_back(type);
    }
    for (int type = SIGNAL_TYPE_SIGNAL_80; type <= SIGNAL_TYPE_SIGNAL_89; ++type) {
        types.push_back(type);
    }
    for (int type : types) {
        for (int aspect = SIGNAL_STATE_UNKNOWN; aspect <= SIGNAL_STATE_BUMPER; ++aspect) {
            pairs.push_back({type, aspect});
        }
    }
    return pairs;
}

result_t signalSet(const Pair& pair)
{
    return PlugView::produceSignalParametersSet(static_cast<signal_type_t>(pair.type),
                                                static_cast<signal_state_t>(pair.aspect), 0, false);
}

void lookUpSets(benchmark::State& state)
{
    const std::vector<Pair> pairs = signalPairs();
    for (auto _ : state) {
        for (const Pair& pair : pairs) {
            benchmark::DoNotOptimize(signalSet(pair).channelParameters.size());
        }
    }
    state.counters["perLookup"] =
        benchmark::Counter(pairs.size(), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void readPreparedSets(benchmark::State& state)
{
    const std::vector<Pair> pairs = signalPairs();
    std::vector<result_t> prepared;
    for (const Pair& pair : pairs) {
        prepared.push_back(signalSet(pair));
    }
    for (auto _ : state) {
        for (const result_t& set : prepared) {
            result_t copy;
            copy.usePulseDuration = set.usePulseDuration;
            copy.channelParameters = set.channelParameters;
            benchmark::DoNotOptimize(copy.channelParameters.size());
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    tools::CLogger::getInstance()->setLogLevel(tools::LOG_LEVEL_OFF);
    Settings::getInstance()->setSignalFadeEnabled(true);
    Settings::getInstance()->setSignalFadeOut(1.0);
    Settings::getInstance()->setSignalFadeWait(0.2);
    Settings::getInstance()->setSignalFadeIn(1.0);
    benchmark::RegisterBenchmark("product/orders", produceLines)->Iterations(ROUNDS);
    benchmark::RegisterBenchmark("product/signalSets", lookUpSets);
    benchmark::RegisterBenchmark("plain/signalSets", readPreparedSets);
    RunTimesReporter reporter(RunTimesReporter::TIME_CPU);
    if (!reporter.run(argc, argv)) {
        return 1;
    }
    double round = 0.0;
    if (reporter.median("product/orders/iterations:" + std::to_string(ROUNDS), &round)) {
        double perCall = round * 1e-9 / CALLS_PER_ROUND;
        double bus = busSecondsPerCall();
        std::printf("CALL\t%.0f ns per producer call\t%.0f us of lines on the bus per call\t%.3f %%\n",
                    perCall * 1e9, bus * 1e6, 100.0 * perCall / bus);
        RunTimesReporter::printRatio("plug orders", "time per producer call / bus time of its lines at 100 kHz",
                                     perCall / bus);
    }
    double lookup = 0.0;
    size_t pairs = signalPairs().size();
    if (reporter.median("product/signalSets", &lookup)) {
        std::printf("LOOKUP\t%.0f ns per signal type and aspect pair (%zu pairs)\n", lookup / pairs, pairs);
    }
    reporter.printMedianRatio("signal sets", "producer / copy of a prepared set", "product/signalSets",
                              "plain/signalSets");
    std::fflush(stdout);
    return 0;
}
