// 20 trains, each driven through 1000 speed events as the plan manager
// handles them: the browser's new target pushed into the model with its
// ramp, the model's speed event taken back, the update form written as text
// and deployed. Against it, the same changed values written as a plain JSON
// object. It prints the time of one event as a share of the plan manager's
// 1 ms turn and the size of the update forms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/RunTimesReporter.h"
#include "railroad/railroadobjects/views/TrainView.h"
#include "tools/CLogger.h"

using norvane::bench::RunTimesReporter;
using namespace norvane;
using namespace norvane::railroadcontrol;

namespace {

const int TRAINS = 20;
const int EVENTS = 1000;
const int EVENTS_PER_RUN = TRAINS * EVENTS;
const double TURN_NANOSECONDS = 1e6;
const physics::velocity_unit_t KMH = physics::VELOCITY_UNIT_KILOMETER_PER_HOUR;

// Speeds of event n: a target and the speed the model reaches on the way.
double targetOf(int n)
{
    return static_cast<double>((n * 7) % 120);
}

double speedOf(int n)
{
    return static_cast<double>((n * 3) % 110) + 0.5;
}

std::vector<std::unique_ptr<TrainView>> trains()
{
    std::vector<std::unique_ptr<TrainView>> all;
    for (int i = 0; i < TRAINS; ++i) {
        std::unique_ptr<TrainView> train(new TrainView());
        train->setPar("id", 100 + i);
        train->setPar("decoderType", i % 2 == 0 ? 1 : 7);
        train->createViewObjectModel();
        train->acceptChange();
        train->deployChange();
        all.push_back(std::move(train));
    }
    return all;
}

// One event of the product's path; the length of the update form's text.
size_t productEvent(TrainView& train, int n)
{
    train.getValueP("speedTarget")->request(targetOf(n));
    train.updateViewObjectModel();
    train.viewObjectModel()->hardSetSpeed(physics::Velocity(speedOf(n), KMH));
    train.acceptChange();
    Json::Value form;
    train.view(form, parameter::VIEW_TYPE_UPDATE, nullptr);
    std::string text = Json::FastWriter().write(form);
    train.deployChange();
    return text.size();
}

size_t plainEvent(int id, int n)
{
    double speed = speedOf(n);
    double target = targetOf(n);
    Json::Value form;
    form["id"] = id;
    form["speed"] = speed;
    form["speedTarget"] = target;
    form["startSpeed"] = speed;
    form["endSpeed"] = target;
    form["driveDuration"] = static_cast<int>((target > speed ? target - speed : speed - target) / 20.0 * 1000.0);
    return Json::FastWriter().write(form).size();
}

void product(benchmark::State& state)
{
    std::vector<std::unique_ptr<TrainView>> all = trains();
    int n = 0;
    for (auto _ : state) {
        for (int event = 0; event < EVENTS; ++event, ++n) {
            for (std::unique_ptr<TrainView>& train : all) {
                benchmark::DoNotOptimize(productEvent(*train, n));
            }
        }
    }
}

void plain(benchmark::State& state)
{
    int n = 0;
    for (auto _ : state) {
        for (int event = 0; event < EVENTS; ++event, ++n) {
            for (int i = 0; i < TRAINS; ++i) {
                benchmark::DoNotOptimize(plainEvent(100 + i, n));
            }
        }
    }
}

void printSizes()
{
    std::vector<std::unique_ptr<TrainView>> all = trains();
    size_t total = 0;
    size_t largest = 0;
    size_t plainTotal = 0;
    for (int n = 0; n < EVENTS; ++n) {
        for (int i = 0; i < TRAINS; ++i) {
            size_t size = productEvent(*all[i], n);
            total += size;
            largest = size > largest ? size : largest;
            plainTotal += plainEvent(100 + i, n);
        }
    }
    std::printf("SIZE\tupdate form: %.1f bytes on average, %zu at most; plain object %.1f bytes\n",
                static_cast<double>(total) / EVENTS_PER_RUN, largest, static_cast<double>(plainTotal) / EVENTS_PER_RUN);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    tools::CLogger::getInstance()->setLogLevel(tools::LOG_LEVEL_OFF);
    printSizes();
    benchmark::RegisterBenchmark("product/speed events", product)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("plain/speed events", plain)->Unit(benchmark::kMillisecond);
    RunTimesReporter reporter(RunTimesReporter::TIME_CPU);
    if (!reporter.run(argc, argv)) {
        return 1;
    }
    reporter.printMedianRatio("train view speed event", "view, model, ramp and update form / plain JSON object",
                              "product/speed events", "plain/speed events");
    double perRun = 0.0;
    if (reporter.median("product/speed events", &perRun)) {
        // The reporter keeps times in the benchmark's unit, milliseconds.
        double perEvent = perRun * 1e6 / EVENTS_PER_RUN;
        RunTimesReporter::printRatio("train view speed event", "one event / plan manager's 1 ms turn",
                                     perEvent / TURN_NANOSECONDS);
    }
    return 0;
}
