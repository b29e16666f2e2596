// Two steps of plan editing against a store of 500 plugs and 5000 other
// objects: the plug offer of the connection menu ("connector" 1 on a signal
// element) and an element moved onto an occupied cell (the element there is
// found and removed). Each against one walk over the store that reads one
// parameter of every object. It prints the ratios and whether each step
// fits in one 20 ms run turn.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/ManagerBenchBoard.h"
#include "bench/RunTimesReporter.h"
#include "comm/postbox/CInbox.h"
#include "railroad/manager/web/WebManager.h"
#include "railroad/railroadobjects/views/ElementView.h"
#include "railroad/railroadobjects/views/MicroElementView.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "railroad/railroadobjects/views/SignalView.h"
#include "railroad/railroadobjects/views/TurnoutView.h"
#include "testsupport/FreePort.h"
#include "tools/CLogger.h"

using norvane::bench::RunTimesReporter;
using namespace norvane;
using namespace norvane::railroadcontrol;

namespace {

const int PLUGS = 500;
const int OBJECTS = 5000;
// The ids of these two elements lie above the 1 to 5500 given to the plugs and other objects, and
// below the blockers, which start at 8001.
const int MENU_ELEMENT = 7000;
const int MOVED_ELEMENT = 7001;
const double TURN_MS = 20.0;
// Run arguments: the plug offer and the move.
const int OFFER = 0;
const int MOVE = 1;
// Each value serves as run argument, as suffix of the benchmark's name and as index into the
// labels in main(), so the steps must count up from 0 in the order of those labels.
const std::vector<int> STEPS = {OFFER, MOVE};

// Plug types in turn: digital bus, power supply, sensor, turnout, signal.
const int PLUG_TYPES[] = {14, 5, 6, 9, 10};

class BenchWebManager : public WebManager {
public:
    explicit BenchWebManager(hardware::Brain* brain) : WebManager(brain)
    {
        state__ = WEB_MANAGER_STATE_RUN;
        for (int id = 1; id <= PLUGS; ++id) {
            trackplan::PlugView* plug = new trackplan::PlugView();
            plug->setParValue("id", id);
            // The type follows from the id: plug 1 gets 5, plug 5 wraps round to 14, which makes
            // 100 plugs of each type.
            plug->setParValue("subtype", PLUG_TYPES[id % 5]);
            plug->setParValue("itemSubtype", 14);
            add(plug);
        }
        for (int id = PLUGS + 1; id <= PLUGS + OBJECTS; ++id) {
            CCommonObject* object = nullptr;
            switch (id % 4) {
            case 0:
                // Hundreds and units of the id give each element a cell of its own, e.g. 504
                // stands at (4, 5). Cell (5, 5) would belong to id 505, but 505 % 4 is 1 and makes
                // a micro element, so the target of the move stays free for the blocker.
                object = element(id, id % 100, id / 100);
                break;
            case 1:
                object = new MicroElementView();
                break;
            case 2:
                object = new TurnoutView();
                break;
            default:
                object = new SignalView();
                break;
            }
            object->setParValue("id", id);
            add(object);
        }
        MicroElementView* signal = new MicroElementView();
        signal->setParValue("id", MENU_ELEMENT);
        signal->setParValue("subtype", 2);
        add(signal);
        ElementView* moved = element(MOVED_ELEMENT, 1, 1);
        add(moved);
        // The target is requested after add(), so the accepting and deploying there covers only
        // the start cell (1, 1).
        moved->getPar("x1")->getP("value")->request(5);
        moved->getPar("y1")->getP("value")->request(5);
    }

    static ElementView* element(int id, int x, int y)
    {
        ElementView* placed = new ElementView();
        placed->setParValue("id", id);
        placed->setParValue("subtype", 1);
        placed->setParValue("x1", x);
        placed->setParValue("y1", y);
        placed->setParValue("layer", 1);
        return placed;
    }

    // Id and values must be set before this call, because they are accepted and deployed here
    // before the object enters the store.
    void add(CCommonObject* object)
    {
        object->acceptChange();
        object->deployChange();
        objectstorage.objects->add(object);
    }

    void offer(const Json::Value& request)
    {
        // The element is looked up on every call, so the search counts towards the time of the
        // step.
        processWebRequestConChange__(objectstorage.objects->findObject(MENU_ELEMENT, OBJECT_TYPE_TRACKPLANMICROELEMENT),
                                     request);
    }

    void move()
    {
        ElementCells cells;
        checkCoordsAndDeleteOldTplElement__(objectstorage.objects->findObject(MOVED_ELEMENT, 5), cells);
    }

    // One walk over the store reading one parameter of every object.
    int walk()
    {
        // The ids of the store as first filled add up to 15,141,751, which fits an int.
        int sum = 0;
        for (IWebObject* object : objectstorage.objects->elements) {
            parameter::IPar* id = object->getPar("id");
            sum += id != nullptr ? id->getP("value")->asInt() : 0;
        }
        return sum;
    }
};

// Benchmark functions receive only their state, so they reach the manager through this pointer;
// main() must set it before the reporter runs.
BenchWebManager* manager = nullptr;

// Everything waiting in the queue "com", where the manager's messages go.
void drain(CInbox& com)
{
    // Each received message is owned by the temporary pointer and freed before the next is
    // fetched; the first null ends the loop.
    while (std::unique_ptr<IMessage>(com.receive()) != nullptr) {
    }
}

void product(benchmark::State& state)
{
    Json::Value request;
    request["id"] = MENU_ELEMENT;
    request["parameter"]["connector"]["value"] = 1;
    CInbox com("com");
    // Blocker ids begin again at 8001 with each call, which relies on every move having removed
    // its blocker.
    int blocker = 8000;
    for (auto _ : state) {
        if (state.range(0) == OFFER) {
            // The same request can be repeated as it stands, whereas a move uses up its blocker
            // and needs a new one each time.
            manager->offer(request);
            continue;
        }
        // Emptying the queue and placing the blocker at (5, 5) are preparation and stay out of the
        // measured time.
        state.PauseTiming();
        drain(com);
        manager->add(BenchWebManager::element(++blocker, 5, 5));
        state.ResumeTiming();
        manager->move();
    }
    drain(com);
}

// The run argument is ignored: both steps are compared with the same walk.
void plain(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(manager->walk());
    }
}

} // namespace

int main(int argc, char** argv)
{
    tools::CLogger::getInstance()->setLogLevel(tools::LOG_LEVEL_OFF);
    bench::ManagerBenchBoard board("websocket_port = " + std::to_string(testsupport::freePort()) + "\n");
    // Declared after the board, the manager is destroyed first, while the brain it was given still
    // exists.
    BenchWebManager web(board.brain.get());
    manager = &web;
    RunTimesReporter::registerProductAndPlain(product, plain, STEPS);
    RunTimesReporter reporter(RunTimesReporter::TIME_CPU);
    if (!reporter.run(argc, argv)) {
        return 1;
    }
    const char* const labels[] = {"plug offer of the connection menu", "element moved onto an occupied cell"};
    for (int step : STEPS) {
        reporter.printMedianRatio("web connections",
                                  std::string(labels[step]) + " in 500 plugs and 5000 objects / one walk over them",
                                  RunTimesReporter::sizedName("product", step),
                                  RunTimesReporter::sizedName("plain", step));
        double time = 0.0;
        // The comparison with TURN_MS needs the median in milliseconds; a time of exactly 20 ms
        // still counts as within the turn.
        if (reporter.median(RunTimesReporter::sizedName("product", step), &time)) {
            std::printf("TURN\t%s: %.3f ms, %s one run turn of %.0f ms\n", labels[step], time,
                        time <= TURN_MS ? "within" : "beyond", TURN_MS);
        }
    }
    return 0;
}
