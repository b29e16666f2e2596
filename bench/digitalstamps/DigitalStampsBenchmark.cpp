// How far ahead of the board the stamps of the digital task's speed batches
// lie while an add waits for a brick that never confirms it, on the board's
// one time base running on the real monotonic clock.
//
// BM_SpeedBatchesWhileAnAddWaits: eight committed DCC trains get a new speed
// step before every pass of the digital task while a ninth train's add
// waits; each pass that sends a batch takes its stop stamp. Reported: the
// most and the median lead of a batch's stop over the board's time stamp at
// its sending, in stamps of 5 ms, against the goal, the fresh offset of a
// batch of eight lines (3 * (8 + 1) + 13 = 40) plus two stamps per line
// (lead_over_goal stays at or below 1), and the fresh offset alone, the
// plainest stamp a batch could carry.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/ManagerBenchBoard.h"
#include "hardware/brain/Brain.h"
#include "railroad/manager/base/BaseManager.h"
#include "railroad/manager/base/tests/BaseManagerAccess.h"
#include "railroad/railroadobjects/views/TrainView.h"
#include "tools/CLogger.h"

namespace norvane {
namespace {

const int TRAINS = 8;
const int TIME_STAMPS = 999;

std::unique_ptr<railroadcontrol::TrainView> dccTrain(int id, int slot)
{
    std::unique_ptr<railroadcontrol::TrainView> view(new railroadcontrol::TrainView());
    view->setPar("id", id);
    view->setPar("decoderType", 1);
    view->setPar("speedSteps", 128);
    view->setPar("speedIntMin", 100);
    view->setPar("speedIntMax", 1000);
    view->setPar("speedMax", 200.0);
    view->setPar("active", 1);
    view->setPar("digitalSlot", slot);
    view->acceptChange();
    view->deployChange();
    return view;
}

void BM_SpeedBatchesWhileAnAddWaits(benchmark::State& state)
{
    tools::CLogger::getInstance()->setLogLevel(tools::LOG_LEVEL_OFF);
    bench::ManagerBenchBoard board("", true);
    railroadcontrol::BaseManager manager(board.brain.get());
    railroadcontrol::BaseManagerAccess access(manager);
    access.setState(railroadcontrol::BaseManager::BASE_MANAGER_STATE_RUN);
    std::vector<std::unique_ptr<railroadcontrol::TrainView>> views;
    for (int t = 0; t < TRAINS; ++t) {
        views.push_back(dccTrain(t + 1, t));
        access.digiSlots()[t] = views.back().get();
        access.digiTrains().insert(views.back().get());
    }
    // The ninth train's add went out to a brick that stays silent: it waits
    // far longer than the run.
    std::unique_ptr<railroadcontrol::TrainView> waiting = dccTrain(TRAINS + 1, -1);
    access.digiTrainsToAdd()[TRAINS + 1] = waiting.get();
    access.addInProcess().trainInProcess = waiting.get();
    access.addInProcess().resendTimeSet = true;
    access.addInProcess().timeToResend = INT64_MAX;

    std::vector<int> leads;
    double speed = 1.0;
    for (auto _ : state) {
        for (const std::unique_ptr<railroadcontrol::TrainView>& view : views) {
            view->getValueP("speed")->request(speed);
            access.digiSpeedUpdates()[view->getValueP("id")->asInt()] = view.get();
        }
        const int stopBefore = access.digiStamps().stop;
        const int startBefore = access.digiStamps().start;
        access.digiTask();
        access.digiTask();
        const int shown = board.brain->getTimestamp();
        if (access.digiSpeedUpdates().empty() &&
            (access.digiStamps().stop != stopBefore || access.digiStamps().start != startBefore)) {
            leads.push_back((access.digiStamps().stop - shown + TIME_STAMPS) % TIME_STAMPS);
        }
        for (const std::unique_ptr<railroadcontrol::TrainView>& view : views) {
            view->acceptChange();
            view->deployChange();
        }
        speed = speed >= 100.0 ? 1.0 : speed + 1.0;
    }
    access.addInProcess() = {};
    access.digiTrainsToAdd().clear();
    access.digiTrains().clear();
    access.digiSlots().clear();
    if (leads.empty()) {
        state.SkipWithError("no speed batch went out while the add waited");
        return;
    }
    std::sort(leads.begin(), leads.end());
    const double fresh = 3.0 * (TRAINS + 1) + 13.0;
    const double goal = fresh + 2.0 * TRAINS;
    state.counters["batches"] = static_cast<double>(leads.size());
    state.counters["most_lead_stamps"] = leads.back();
    state.counters["median_lead_stamps"] = leads[leads.size() / 2];
    state.counters["fresh_offset_stamps"] = fresh;
    state.counters["goal_stamps"] = goal;
    state.counters["lead_over_goal"] = leads.back() / goal;
    state.counters["lead_over_fresh"] = leads.back() / fresh;
}
BENCHMARK(BM_SpeedBatchesWhileAnAddWaits)->Iterations(2000);

} // namespace
} // namespace norvane

BENCHMARK_MAIN();
