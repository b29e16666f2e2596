// One poll of the browsers with 100 edit frames against a store of 5000
// objects: each frame parsed, logged (with logging on and off), dispatched
// to the object it names (found by id) and applied, then every changed
// object deployed. Against parsing the same frames alone. It prints the
// ratio and whether the poll fits in one 20 ms run turn.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/ManagerBenchBoard.h"
#include "bench/RunTimesReporter.h"
#include "railroad/manager/web/WebManager.h"
#include "railroad/railroadobjects/views/ElementView.h"
#include "railroad/railroadobjects/views/MicroElementView.h"
#include "railroad/railroadobjects/views/SignalView.h"
#include "railroad/railroadobjects/views/TurnoutView.h"
#include "testsupport/FreePort.h"
#include "tools/CLogger.h"

using norvane::bench::RunTimesReporter;
using namespace norvane;
using namespace norvane::railroadcontrol;

namespace {

const int STORE_SIZE = 5000;
const int FRAMES = 100;
const double TURN_MS = 20.0;
// Run arguments: logging off and on.
const std::vector<int> LOGGING = {0, 1};

// The web manager in its run state with a store of STORE_SIZE objects; the
// frames of a poll are handed to it as the websocket would.
class BenchWebManager : public WebManager {
public:
    explicit BenchWebManager(hardware::Brain* brain) : WebManager(brain)
    {
        state__ = WEB_MANAGER_STATE_RUN;
        for (int id = 1; id <= STORE_SIZE; ++id) {
            CCommonObject* object = nullptr;
            switch (id % 4) {
            case 0:
                object = new ElementView();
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
            object->setParValue("name", ("Objekt " + std::to_string(id)).c_str());
            object->acceptChange();
            object->deployChange();
            objectstorage.objects->add(object);
        }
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
};

BenchWebManager* manager = nullptr;

// Renames of turnouts spread over the store, the later ids most; two
// rounds of names, so that every poll changes every turnout it names.
std::vector<std::string> frames(int round)
{
    std::vector<std::string> texts;
    for (int i = 0; i < FRAMES; ++i) {
        int id = STORE_SIZE - 2 - 4 * (i * 7 % 50) - (i >= 50 ? 200 : 0);
        texts.push_back(R"({"id": )" + std::to_string(id) + R"(, "parameter": {"name": {"value": "W)" +
                        std::to_string(id) + "-" + std::to_string(round) + R"("}}})");
    }
    return texts;
}

// Log lines go to nowhere while the product runs with logging on.
class SilentOutput {
public:
    SilentOutput() : saved__(dup(STDOUT_FILENO))
    {
        std::fflush(stdout);
        int nowhere = open("/dev/null", O_WRONLY);
        dup2(nowhere, STDOUT_FILENO);
        close(nowhere);
    }
    ~SilentOutput()
    {
        std::fflush(stdout);
        dup2(saved__, STDOUT_FILENO);
        close(saved__);
    }

private:
    int saved__;
};

void product(benchmark::State& state)
{
    bool logging = state.range(0) != 0;
    tools::CLogger::getInstance()->setLogLevel(logging ? tools::LOG_LEVEL_BASIC : tools::LOG_LEVEL_OFF);
    const std::vector<std::string> rounds[2] = {frames(0), frames(1)};
    int round = 0;
    {
        SilentOutput silent;
        for (auto _ : state) {
            manager->poll(rounds[round]);
            round = 1 - round;
        }
    }
    tools::CLogger::getInstance()->setLogLevel(tools::LOG_LEVEL_OFF);
}

void plain(benchmark::State& state)
{
    const std::vector<std::string> texts = frames(0);
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    for (auto _ : state) {
        for (const std::string& text : texts) {
            Json::Value parsed;
            std::string errors;
            reader->parse(text.data(), text.data() + text.size(), &parsed, &errors);
            benchmark::DoNotOptimize(parsed);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    tools::CLogger::getInstance()->setLogLevel(tools::LOG_LEVEL_OFF);
    bench::ManagerBenchBoard board("websocket_port = " + std::to_string(testsupport::freePort()) + "\n");
    BenchWebManager web(board.brain.get());
    manager = &web;
    RunTimesReporter::registerProductAndPlain(product, plain, LOGGING);
    RunTimesReporter reporter(RunTimesReporter::TIME_CPU);
    if (!reporter.run(argc, argv)) {
        return 1;
    }
    const char* const labels[] = {"logging off", "logging on"};
    for (int logging : LOGGING) {
        reporter.printMedianRatio("web requests",
                                  std::string("poll of 100 edits in 5000 objects, ") + labels[logging] +
                                      " / parsing the frames alone",
                                  RunTimesReporter::sizedName("product", logging),
                                  RunTimesReporter::sizedName("plain", logging));
        double poll = 0.0;
        if (reporter.median(RunTimesReporter::sizedName("product", logging), &poll)) {
            std::printf("TURN\tpoll of 100 edits, %s: %.2f ms, %s one run turn of %.0f ms\n", labels[logging], poll,
                        poll <= TURN_MS ? "within" : "beyond", TURN_MS);
        }
    }
    return 0;
}
