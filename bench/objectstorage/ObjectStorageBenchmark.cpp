// Update SETs applied to a manager's object store against the plainest way
// to keep the same objects: a hash map from id to the parameter values. The
// store holds 5000 objects of 20 parameters (also 500, to show that the time
// per message does not grow with the store, and 5000 of 8, whose per-message
// costs weigh more beside fewer parameters); each turn applies one SET per
// object that changes one of its parameters, as
// "product/<objects>/<parameters>" and as "plain/<objects>/<parameters>".
// The run ends with the ratios of the times per message.

#include <benchmark/benchmark.h>
#include <json/json.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bench/RunTimesReporter.h"
#include "comm/TRuvoObjectStorage.h"
#include "comm/commands/CCommand.h"
#include "railroad/railroadobjects/TRailroadCatalogueFactory.h"
#include "railroad/railroadobjects/TRailroadObjectFactory.h"

using namespace norvane::railroadcontrol;
using norvane::TRailroadCatalogueFactory;
using norvane::TRailroadObjectFactory;
using norvane::bench::RunTimesReporter;

namespace {

const object_types_t TYPES[] = {OBJECT_TYPE_TURNOUT, OBJECT_TYPE_SIGNAL, OBJECT_TYPE_ACCESSORY};

typedef TRuvoObjectStorage<IWebObject*> Storage;

std::string parameterName(int i)
{
    return "par" + std::to_string(i);
}

object_types_t typeOf(int id)
{
    return TYPES[id % 3];
}

// The content of a SET for object `id`: each of its `parameters` at `base`,
// parameter `changed` (or none for -1) at base + 1.
Json::Value content(int id, int parameters, int base, int changed)
{
    Json::Value root;
    root["id"] = id;
    root["type"] = typeOf(id);
    for (int p = 0; p < parameters; ++p) {
        root["parameter"][parameterName(p)]["value"] = base + (p == changed ? 1 : 0);
    }
    return root;
}

// The plain way's object: its parameter values by name.
typedef std::map<std::string, int> PlainObject;

struct Fixture {
    Fixture(int objects, int parameters)
        : store(TRailroadObjectFactory<IWebObject*>::getInstance(),
                TRailroadCatalogueFactory<IWebObject*>::getInstance()),
          plain()
    {
        for (int id = 1; id <= objects; ++id) {
            CCommand create(CMD_TYPE_SET, static_cast<command_subject_t>(typeOf(id)), norvane::parameter::CONTAINER_TYPE_SINGLE);
            *create.content() = content(id, parameters, 0, -1);
            store.updateModel(&create);
            for (int p = 0; p < parameters; ++p) {
                plain[id][parameterName(p)] = 0;
            }
            // Two rounds, so that each turn changes a value: one round raises
            // parameter id % parameters, the other lowers it again.
            for (int round = 0; round < 2; ++round) {
                updates[round].emplace_back(new CCommand(CMD_TYPE_SET, static_cast<command_subject_t>(typeOf(id)),
                                                         norvane::parameter::CONTAINER_TYPE_SINGLE));
                *updates[round].back()->content() = content(id, parameters, 0, round == 0 ? id % parameters : -1);
            }
        }
    }

    ~Fixture()
    {
        for (IWebObject* object : store.objects->elements) {
            delete object;
        }
    }

    Storage store;
    std::unordered_map<long, PlainObject> plain;
    std::vector<std::unique_ptr<CCommand>> updates[2];
};

// The fixture of a benchmark's objects and parameters, its two arguments.
Fixture& fixture(const benchmark::State& state)
{
    static std::map<std::pair<int64_t, int64_t>, std::unique_ptr<Fixture>> made;
    std::unique_ptr<Fixture>& f = made[std::make_pair(state.range(0), state.range(1))];
    if (!f) {
        f.reset(new Fixture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
    }
    return *f;
}

void product(benchmark::State& state)
{
    Fixture& f = fixture(state);
    int round = 0;
    for (auto _ : state) {
        for (const std::unique_ptr<CCommand>& update : f.updates[round]) {
            Storage::change_container_t changes = f.store.updateModel(update.get());
            for (IWebObject* object : changes[Storage::CHANGE_CONTAINER_TYPE_UPDATE]) {
                object->acceptChange();
                object->deployChange();
            }
        }
        round = 1 - round;
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(f.updates[0].size()));
}

void plain(benchmark::State& state)
{
    Fixture& f = fixture(state);
    int round = 0;
    for (auto _ : state) {
        for (const std::unique_ptr<CCommand>& update : f.updates[round]) {
            const Json::Value& message = *update->content();
            const Json::Value& id = message["id"];
            std::unordered_map<long, PlainObject>::iterator object = f.plain.find(id.isInt() ? id.asInt() : 0);
            if (object == f.plain.end()) {
                continue;
            }
            const Json::Value& parameters = message["parameter"];
            for (Json::Value::const_iterator p = parameters.begin(); p != parameters.end(); ++p) {
                const Json::Value& value = (*p)["value"];
                if (value.isInt()) {
                    object->second[p.name()] = value.asInt();
                }
            }
        }
        round = 1 - round;
        benchmark::DoNotOptimize(f.plain);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(f.updates[0].size()));
}

} // namespace

int main(int argc, char** argv)
{
    const int shapes[][2] = {{500, 20}, {5000, 20}, {5000, 8}};
    for (const int* shape : shapes) {
        benchmark::RegisterBenchmark("product", product)->Args({shape[0], shape[1]})->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("plain", plain)->Args({shape[0], shape[1]})->Unit(benchmark::kMillisecond);
    }
    RunTimesReporter reporter(RunTimesReporter::TIME_CPU);
    if (!reporter.run(argc, argv)) {
        return 1;
    }

    double product5000 = 0.0;
    double product500 = 0.0;
    if (reporter.median("product/5000/20", &product5000) && reporter.median("product/500/20", &product500)) {
        std::printf("object storage: %.2f us per update SET among 5000 objects, %.2f us among 500\n",
                    product5000 / 5000 * 1e3, product500 / 500 * 1e3);
    }
    reporter.printMedianRatio("object storage update", "5000 SETs to 5000 objects x 20 parameters: store / plain map",
                              "product/5000/20", "plain/5000/20");
    reporter.printMedianRatio("object storage update", "5000 SETs to 5000 objects x 8 parameters: store / plain map",
                              "product/5000/8", "plain/5000/8");
    // Per message the same time whatever the store's size: constant-time lookups.
    if (product500 > 0.0) {
        RunTimesReporter::printRatio("object storage lookup", "time per SET, 5000 objects / 500 objects",
                                     (product5000 / 5000) / (product500 / 500));
    }
    return 0;
}
