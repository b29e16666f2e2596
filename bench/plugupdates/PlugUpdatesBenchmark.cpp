// 10^4 occupancy and polarity events on a single and a two-channel
// power-supply plug, as the plan manager handles them: an occupancy request
// pushed into the power supplies, or a polarity change of a power supply
// taken back into the plug; then the plug's update form written as text and
// deployed. Against it, the same changed values written as a plain JSON
// object. It prints the time of one event against the plain way and as a
// share of the plan manager's 1 ms turn.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/RunTimesReporter.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "tools/CLogger.h"
#include "trackplan/microelements/specifications/PowerSupply.h"

using norvane::bench::RunTimesReporter;
using namespace norvane;
using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::trackplan;

namespace {

const int EVENTS = 10000;
const double TURN_NANOSECONDS = 1e6;
const int BRIDGE_PEV = 14;

// A plug bound to its power supplies: one, or one per channel of the bridge module.
struct BoundPlug {
    std::vector<std::unique_ptr<PowerSupply>> supplies;
    std::unique_ptr<PlugView> plug;

    explicit BoundPlug(bool twoChannels)
    {
        for (int channel = 1; channel <= (twoChannels ? 2 : 1); ++channel) {
            supplies.emplace_back(new PowerSupply());
            supplies.back()->setChannel(twoChannels ? channel : 0);
        }
        plug.reset(new PlugView());
        plug->setParValue("id", 40);
        plug->setParValue("subtype", PLUG_TYPE_POWERSUPPLY);
        plug->setParValue("itemSubtype", twoChannels ? BRIDGE_PEV : 10);
        plug->initPlugType();
        plug->acceptChange();
        plug->deployChange();
        for (std::unique_ptr<PowerSupply>& supply : supplies) {
            plug->setViewObjectModel(supply.get());
        }
    }
    ~BoundPlug()
    {
        for (std::unique_ptr<PowerSupply>& supply : supplies) {
            plug->clearViewObjectModel(supply.get());
        }
    }
};

int occupancyOf(int n)
{
    return 1 + n % 5 + 10 * (1 + (n / 5) % 5);
}

// One event of the product's path; the length of the update form's text.
size_t productEvent(BoundPlug& bound, int n)
{
    if (n % 2 == 0) {
        bound.plug->getValueP("occupied")->request(occupancyOf(n));
        bound.plug->updateViewObjectModel();
    } else {
        PowerSupply& supply = *bound.supplies[(n / 2) % bound.supplies.size()];
        supply.setPolarity(supply.getPolarity() == 0 ? 1 : 0);
    }
    bound.plug->acceptChange();
    Json::Value form;
    bound.plug->ruvoize(form, RUVOIZE_UPDATE);
    std::string text = Json::FastWriter().write(form);
    bound.plug->deployChange();
    return text.size();
}

size_t plainEvent(int n, bool twoChannels)
{
    Json::Value form;
    form["id"] = 40;
    if (n % 2 == 0) {
        form["occupied"] = occupancyOf(n);
    } else if (twoChannels) {
        form["ps"][(n / 2) % 2]["polarity"] = (n / 2) % 2;
    } else {
        form["polarity"] = (n / 2) % 2;
    }
    return Json::FastWriter().write(form).size();
}

void product(benchmark::State& state, bool twoChannels)
{
    BoundPlug bound(twoChannels);
    int n = 0;
    for (auto _ : state) {
        for (int event = 0; event < EVENTS; ++event, ++n) {
            benchmark::DoNotOptimize(productEvent(bound, n));
        }
    }
}

void plain(benchmark::State& state, bool twoChannels)
{
    int n = 0;
    for (auto _ : state) {
        for (int event = 0; event < EVENTS; ++event, ++n) {
            benchmark::DoNotOptimize(plainEvent(n, twoChannels));
        }
    }
}

struct Kind {
    const char* label;
    const char* product;
    const char* plain;
    bool twoChannels;
};

const Kind KINDS[] = {
    {"single power-supply plug", "product/single plug", "plain/single plug", false},
    {"two-channel power-supply plug", "product/two-channel plug", "plain/two-channel plug", true},
};

} // namespace

int main(int argc, char** argv)
{
    tools::CLogger::getInstance()->setLogLevel(tools::LOG_LEVEL_OFF);
    for (const Kind& kind : KINDS) {
        const bool twoChannels = kind.twoChannels;
        benchmark::RegisterBenchmark(kind.product, [twoChannels](benchmark::State& s) { product(s, twoChannels); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(kind.plain, [twoChannels](benchmark::State& s) { plain(s, twoChannels); })
            ->Unit(benchmark::kMillisecond);
    }
    RunTimesReporter reporter(RunTimesReporter::TIME_CPU);
    if (!reporter.run(argc, argv)) {
        return 1;
    }
    for (const Kind& kind : KINDS) {
        reporter.printMedianRatio(kind.label, "plug, models and update form / plain JSON object", kind.product,
                                  kind.plain);
        double perRun = 0.0;
        if (reporter.median(kind.product, &perRun)) {
            // The reporter keeps times in the benchmark's unit, milliseconds.
            double perEvent = perRun * 1e6 / EVENTS;
            RunTimesReporter::printRatio(kind.label, "one event / plan manager's 1 ms turn",
                                         perEvent / TURN_NANOSECONDS);
        }
    }
    return 0;
}
