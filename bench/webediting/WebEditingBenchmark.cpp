// One poll of plan editing against a store of 5000 objects: 100 requests for
// new track elements, each with a session, and the removal of a plug that
// 200 of the objects name. Against sending the messages that poll sends (100
// NEW, the 200 released objects as SET, one REMOVE) through the post office
// alone. It prints the ratio and whether the poll fits in one 20 ms run turn.
// Needs queues that take 10000 bytes, e.g.
//   unshare -i sh -c 'sysctl -q -w kernel.msgmax=65536 kernel.msgmnb=1048576 && ./webediting_bench'
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/ManagerBenchBoard.h"
#include "bench/RunTimesReporter.h"
#include "comm/commands/CCommandFactory.h"
#include "comm/postbox/CInbox.h"
#include "comm/postbox/CInteroffice.h"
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

const int STORE_SIZE = 5000;
const int NEW_ELEMENTS = 100;
const int PLUG_ID = 1;
// Every 25th object names the plug: 200 of them.
const int PLUG_USER_SPACING = 25;
const double TURN_MS = 20.0;

// The web manager in its run state with a store of STORE_SIZE objects, the
// plug among them; the frames of a poll are handed to it as the websocket
// would.
class BenchWebManager : public WebManager {
public:
    explicit BenchWebManager(hardware::Brain* brain) : WebManager(brain)
    {
        state__ = WEB_MANAGER_STATE_RUN;
        for (int id = PLUG_ID + 1; id <= STORE_SIZE; ++id) {
            CCommonObject* object = nullptr;
            if (id % PLUG_USER_SPACING == 0) {
                object = new TurnoutView();
                users__.push_back(object);
            } else if (id % 3 == 0) {
                object = new ElementView();
            } else if (id % 3 == 1) {
                object = new MicroElementView();
            } else {
                object = new SignalView();
            }
            object->setParValue("id", id);
            object->acceptChange();
            object->deployChange();
            objectstorage.objects->add(object);
        }
    }

    // The plug back in the store, named by its users; no session pending.
    void reset()
    {
        sessions__.clear();
        if (objectstorage.objects->findObject(PLUG_ID, OBJECT_TYPE_PLUG) == nullptr) {
            CCommonObject* plug = new trackplan::PlugView();
            plug->setParValue("id", PLUG_ID);
            plug->setParValue("name", "Stecker");
            plug->acceptChange();
            plug->deployChange();
            objectstorage.objects->add(plug);
        }
        for (CCommonObject* user : users__) {
            user->setParValue("plugID", PLUG_ID);
            user->acceptChange();
            user->deployChange();
        }
        // The store's index, which a change of its list leaves to the next
        // search, is made here: the plug of the product has long been stored.
        objectstorage.objects->findObject(PLUG_ID, OBJECT_TYPE_PLUG);
    }

    void poll(const std::vector<std::string>& frames)
    {
        RequestPoll requests;
        for (const std::string& frame : frames) {
            std::memcpy(tempBuf__.data(), frame.data(), frame.size());
            handleFrame__(static_cast<int>(frame.size()), requests);
        }
        deployRequests__(requests);
    }

    const std::vector<CCommonObject*>& users() const { return users__; }

private:
    std::vector<CCommonObject*> users__;
};

BenchWebManager* manager = nullptr;

std::vector<std::string> frames()
{
    std::vector<std::string> texts;
    for (int i = 0; i < NEW_ELEMENTS; ++i) {
        texts.push_back(R"({"id": 0, "target": "plan", "type": "turnout", "session": "s)" + std::to_string(i) +
                        R"(", "parameter": {"type": {"value": "1"}, "x1": )" + std::to_string(i) +
                        R"(, "y1": 7, "layer": 1}})");
    }
    texts.push_back(R"({"action": "remove", "id": )" + std::to_string(PLUG_ID) + "}");
    return texts;
}

// Everything waiting in the queue "com", where the manager's messages go.
void drain(CInbox& com)
{
    while (std::unique_ptr<IMessage>(com.receive()) != nullptr) {
    }
}

void product(benchmark::State& state)
{
    const std::vector<std::string> texts = frames();
    CInbox com("com");
    for (auto _ : state) {
        state.PauseTiming();
        drain(com);
        manager->reset();
        state.ResumeTiming();
        manager->poll(texts);
    }
    drain(com);
}

// The poll's messages, built from objects of the same kinds once.
std::vector<std::unique_ptr<ICommand>> messages()
{
    std::vector<std::unique_ptr<ICommand>> commands;
    for (int i = 0; i < NEW_ELEMENTS; ++i) {
        ElementView element;
        element.setParValue("subtype", 1);
        element.setParValue("x1", i);
        element.setParValue("y1", 7);
        element.setParValue("layer", 1);
        element.acceptChange();
        commands.emplace_back(CCommandFactory::getInstance(CMD_TYPE_NEW, OBJECT_TYPE_TRACKPLANELEMENT,
                                                           parameter::CONTAINER_TYPE_SINGLE, &element, RUVOIZE_FULL));
    }
    for (CCommonObject* user : manager->users()) {
        user->setParValue("plugID", 0);
        commands.emplace_back(CCommandFactory::getInstance(CMD_TYPE_SET, OBJECT_TYPE_TURNOUT,
                                                           parameter::CONTAINER_TYPE_SINGLE, user, RUVOIZE_UPDATE));
    }
    trackplan::PlugView plug;
    plug.setParValue("id", PLUG_ID);
    plug.acceptChange();
    commands.emplace_back(CCommandFactory::getInstance(CMD_TYPE_REMOVE, OBJECT_TYPE_PLUG,
                                                       parameter::CONTAINER_TYPE_SINGLE, &plug, RUVOIZE_UPDATE));
    return commands;
}

void plain(benchmark::State& state)
{
    const std::vector<std::unique_ptr<ICommand>> commands = messages();
    CInbox com("com");
    CInteroffice office(MANAGER_TYPE_WEB, "bench-web", false);
    Address web(hardware::Serial(bench::BENCH_BOARD), MANAGER_TYPE_WEB);
    Address plan(hardware::Serial(bench::BENCH_BOARD), MANAGER_TYPE_PLAN);
    for (auto _ : state) {
        state.PauseTiming();
        drain(com);
        state.ResumeTiming();
        for (const std::unique_ptr<ICommand>& command : commands) {
            office.send(web, plan, command.get());
        }
    }
    drain(com);
}

} // namespace

int main(int argc, char** argv)
{
    tools::CLogger::getInstance()->setLogLevel(tools::LOG_LEVEL_OFF);
    bench::ManagerBenchBoard board("websocket_port = " + std::to_string(testsupport::freePort()) + "\n");
    BenchWebManager web(board.brain.get());
    manager = &web;
    RunTimesReporter::registerProductAndPlain(product, plain, {NEW_ELEMENTS});
    RunTimesReporter reporter(RunTimesReporter::TIME_CPU);
    if (!reporter.run(argc, argv)) {
        return 1;
    }
    reporter.printMedianRatio("web editing",
                              "poll of 100 new elements and a plug removal in 5000 objects / its messages sent alone",
                              RunTimesReporter::sizedName("product", NEW_ELEMENTS),
                              RunTimesReporter::sizedName("plain", NEW_ELEMENTS));
    double poll = 0.0;
    if (reporter.median(RunTimesReporter::sizedName("product", NEW_ELEMENTS), &poll)) {
        std::printf("TURN\tpoll of 100 new elements and a plug removal: %.2f ms, %s one run turn of %.0f ms\n", poll,
                    poll <= TURN_MS ? "within" : "beyond", TURN_MS);
    }
    return 0;
}
