// A block that asks which train stands on it gets the list of the trains
// that may: here 200 trains with members are in the web manager's store.
// The product's listing into the block view is compared with one walk over
// the same trains that collects the ids of the idle ones. The listing runs
// inside one run turn, so it prints whether it fits in 20 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/ManagerBenchBoard.h"
#include "bench/RunTimesReporter.h"
#include "railroad/manager/web/WebManager.h"
#include "railroad/railroadobjects/views/TrainView.h"
#include "testsupport/FreePort.h"
#include "tools/CLogger.h"

using norvane::bench::RunTimesReporter;
using namespace norvane;
using namespace norvane::railroadcontrol;

namespace {

const int TRAINS = 200;
const double TURN_MS = 20.0;

class BenchWebManager : public WebManager {
public:
    explicit BenchWebManager(hardware::Brain* brain) : WebManager(brain)
    {
        state__ = WEB_MANAGER_STATE_RUN;
        for (int id = 1; id <= TRAINS; ++id) {
            TrainView* train = new TrainView();
            train->setParValue("id", id);
            train->setParValue("trainMembers", (std::to_string(1000 + id) + " " + std::to_string(2000 + id)).c_str());
            train->setParValue("active", id % 10 == 0 ? 1 : 0);
            train->acceptChange();
            train->deployChange();
            objectstorage.objects->add(train);
        }
    }

    std::pair<int, int> list(Json::Value& view)
    {
        return appendTrainsToBlock__(nullptr, view, VIEW_RESULT_BLOCK_NOTIFICATION, -1, 0);
    }
};

BenchWebManager* manager = nullptr;

void product(benchmark::State& state)
{
    for (auto _ : state) {
        Json::Value view;
        std::pair<int, int> listed = manager->list(view);
        benchmark::DoNotOptimize(listed);
    }
}

void plain(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<long> ids;
        for (IWebObject* object : manager->objectstorage.objects->elements) {
            if (!object->getPar("active")->getP("value")->asBool()) {
                ids.push_back(object->id()->getP("value")->asLong());
            }
        }
        benchmark::DoNotOptimize(ids);
    }
}

BENCHMARK(product)->Unit(benchmark::kMillisecond);
BENCHMARK(plain)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    tools::CLogger::getInstance()->setLogLevel(tools::LOG_LEVEL_OFF);
    bench::ManagerBenchBoard board("websocket_port = " + std::to_string(testsupport::freePort()) + "\n");
    BenchWebManager web(board.brain.get());
    manager = &web;
    RunTimesReporter reporter(RunTimesReporter::TIME_CPU);
    if (!reporter.run(argc, argv)) {
        return 1;
    }
    reporter.printMedianRatio("web trains", "200 trains listed for a block / one walk over them", "product", "plain");
    double listing = 0.0;
    if (reporter.median("product", &listing)) {
        std::printf("TURN\ttrains of a block among 200: %.3f ms, %s one run turn of %.0f ms\n", listing,
                    listing <= TURN_MS ? "within" : "beyond", TURN_MS);
    }
    return 0;
}
