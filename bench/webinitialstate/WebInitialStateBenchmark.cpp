// The initial state that a browser gets when it connects, for layouts of
// 1000, 5000 and 20000 objects: built from the web manager's store, written
// as one compact text and checked to be valid UTF-8, against writing the
// same views, already built, with the compact writer alone. It is rebuilt
// every turn a browser waits for it, so it prints whether 5000 objects fit
// in one 20 ms turn, and how the time per object grows with the layout.
// The objects do not change between turns, as while a browser waits on a
// layout at rest: their views are written in the first turn and kept. That
// first turn, which writes every view, is shown as "first_ms".
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/ManagerBenchBoard.h"
#include "bench/RunTimesReporter.h"
#include "railroad/manager/web/CompactJson.h"
#include "railroad/manager/web/WebManager.h"
#include "railroad/railroadobjects/views/ElementView.h"
#include "railroad/railroadobjects/views/LayerView.h"
#include "railroad/railroadobjects/views/MicroElementView.h"
#include "railroad/railroadobjects/views/SignalView.h"
#include "railroad/railroadobjects/views/TurnoutView.h"
#include "testsupport/FreePort.h"
#include "tools/CLogger.h"

using norvane::bench::RunTimesReporter;
using namespace norvane;
using namespace norvane::railroadcontrol;

namespace {

const std::vector<int> SIZES = {1000, 5000, 20000};
const double TURN_MS = 20.0;

// The web manager in its run state, its store filled by the benchmark.
class BenchWebManager : public WebManager {
public:
    explicit BenchWebManager(hardware::Brain* brain) : WebManager(brain) { state__ = WEB_MANAGER_STATE_RUN; }

    // Replaces the store's objects by a layout of `count`: a few layers,
    // then track elements, micro elements, turnouts and signals.
    void fill(int count)
    {
        for (IWebObject* object : objectstorage.objects->elements) {
            delete object;
        }
        objectstorage.objects->elements.clear();
        for (int id = 1; id <= count; ++id) {
            CCommonObject* object = nullptr;
            switch (id % 4) {
            case 0:
                object = new ElementView();
                object->setParValue("subtype", 1 + id % 21);
                break;
            case 1:
                object = new MicroElementView();
                object->setParValue("subtype", 2);
                break;
            case 2:
                object = new TurnoutView();
                break;
            default:
                object = new SignalView();
                break;
            }
            if (id % 500 == 0) {
                delete object;
                object = new LayerView();
            }
            object->setParValue("id", id);
            object->setParValue("name", ("Objekt " + std::to_string(id) + " \xc3\xa4").c_str());
            object->setParValue("x1", id % 97);
            object->setParValue("y1", id / 97);
            object->acceptChange();
            object->deployChange();
            objectstorage.objects->add(object);
        }
    }

    std::string initialState() { return checkedInitialState__(); }
};

BenchWebManager* manager = nullptr;

void product(benchmark::State& state)
{
    manager->fill(static_cast<int>(state.range(0)));
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    size_t bytes = manager->initialState().size();
    std::chrono::duration<double, std::milli> first = std::chrono::steady_clock::now() - start;
    for (auto _ : state) {
        std::string text = manager->initialState();
        benchmark::DoNotOptimize(text);
        bytes = text.size();
    }
    state.counters["kB"] = static_cast<double>(bytes) / 1000.0;
    state.counters["first_ms"] = first.count();
}

// The same views, built once, written alone.
void plain(benchmark::State& state)
{
    manager->fill(static_cast<int>(state.range(0)));
    Json::Value views(Json::arrayValue);
    for (IWebObject* object : manager->objectstorage.objects->elements) {
        Json::Value view;
        object->view(view, parameter::VIEW_TYPE_FULL, nullptr);
        views.append(view);
    }
    for (auto _ : state) {
        std::string text = CompactJson::write(views);
        benchmark::DoNotOptimize(text);
    }
}

} // namespace

int main(int argc, char** argv)
{
    tools::CLogger::getInstance()->setLogLevel(tools::LOG_LEVEL_OFF);
    bench::ManagerBenchBoard board("websocket_port = " + std::to_string(testsupport::freePort()) + "\n");
    BenchWebManager web(board.brain.get());
    manager = &web;
    RunTimesReporter::registerProductAndPlain(product, plain, SIZES);
    RunTimesReporter reporter(RunTimesReporter::TIME_CPU);
    if (!reporter.run(argc, argv)) {
        return 1;
    }
    for (int n : SIZES) {
        reporter.printMedianRatio("web initial state",
                                  std::to_string(n) + " objects: built, written and checked / written alone",
                                  RunTimesReporter::sizedName("product", n), RunTimesReporter::sizedName("plain", n));
    }
    reporter.printPerElement("initial state", "web initial state growth", "product", SIZES);
    double five = 0.0;
    if (reporter.median(RunTimesReporter::sizedName("product", 5000), &five)) {
        std::printf("TURN\tinitial state of 5000 objects: %.2f ms, %s one run turn of %.0f ms\n", five,
                    five <= TURN_MS ? "within" : "beyond", TURN_MS);
    }
    return 0;
}
