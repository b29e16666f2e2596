// Every plug of a web manager's store of 5000 objects (track elements,
// micro elements and 500 plugs, 100 of them with their configuration dialog
// open) rendered in full through its dialog, against the plug's generic web
// form of its visible parameters in the same run. It also prints the time
// of one open dialog, and how that time grows when the store holds 5000
// more objects that no dialog lists (track elements of a kind no turnout
// plug has): the lists must cost what they list, not what the store holds.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "bench/RunTimesReporter.h"
#include "comm/TRuvoObjectStorage.h"
#include "railroad/railroadobjects/views/ElementView.h"
#include "railroad/railroadobjects/views/MicroElementView.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "railroad/viewer/PlugViewer.h"
#include "tools/CLogger.h"
#include "trackplan/microelements/MicroElementType.h"

using norvane::bench::RunTimesReporter;
using namespace norvane;
using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::trackplan;

namespace {

const int OBJECTS = 5000;
const int PLUGS = 500;
const int OPEN_DIALOGS = 100;
const int TRACK_ELEMENTS = 1500;
const int UNLISTED = 5000;

// The plug kinds of the layout, each on a bridge module that takes it.
struct PlugKind {
    plug_type_t type;
    item_subtype_t module;
    const char* kind;
};

const std::vector<PlugKind> KINDS = {
    {PLUG_TYPE_TURNOUT, ITEM_SUBTYPE_BRIDGE_PAV, "1"},     {PLUG_TYPE_SENSOR, ITEM_SUBTYPE_BRIDGE_DAV, "2"},
    {PLUG_TYPE_SIGNAL, ITEM_SUBTYPE_BRIDGE_NOX, "5"},      {PLUG_TYPE_ACCESSORY, ITEM_SUBTYPE_BRIDGE_DAV, "11"},
    {PLUG_TYPE_POWERSUPPLY, ITEM_SUBTYPE_BRIDGE_DEV, "1"},
};

const int MICRO_KINDS[][2] = {
    {MICRO_ELEMENT_SENSOR, 2}, {MICRO_ELEMENT_SENSOR, 3}, {MICRO_ELEMENT_SIGNAL, 5},
    {MICRO_ELEMENT_ACCESSORY, 11}, {MICRO_ELEMENT_POWER, 1},
};

// The web manager's store with its objects, and one dialog per plug.
struct Layout {
    TRuvoObjectStorage<IWebObject*> store{nullptr, nullptr};
    std::vector<std::unique_ptr<CCommonObject>> objects;
    std::vector<PlugView*> plugs;
    std::vector<PlugViewer> viewers;

    explicit Layout(int unlisted)
    {
        int id = 1;
        for (int i = 0; i < TRACK_ELEMENTS; ++i) {
            ElementView* element = new ElementView();
            element->setParValue("subtype", 1 + i % 21);
            add(element, id++);
        }
        for (int i = 0; i < OBJECTS - TRACK_ELEMENTS - PLUGS; ++i) {
            MicroElementView* element = new MicroElementView();
            const int* kind = MICRO_KINDS[i % 5];
            element->setParValue("subtype", kind[0]);
            element->setParValue("symbolID", std::to_string(kind[1]).c_str());
            add(element, id++);
        }
        for (int i = 0; i < PLUGS; ++i) {
            const PlugKind& kind = KINDS[i % KINDS.size()];
            PlugView* plug = new PlugView();
            plug->setParValue("serialNumber", "ABCDEFGH0840WXYZ");
            plug->setParValue("subtype", kind.type);
            plug->setParValue("itemSubtype", kind.module);
            plug->setParValue("subSubtype", kind.kind);
            plug->setParValue("name", "Stecker");
            plug->setParValue("active", 1);
            plug->initPlugType();
            plug->setNotification(i < OPEN_DIALOGS);
            add(plug, id++);
            plugs.push_back(plug);
            viewers.emplace_back(plug, nullptr, &store);
        }
        for (int i = 0; i < unlisted; ++i) {
            ElementView* element = new ElementView();
            element->setParValue("subtype", 2);
            add(element, id++);
        }
    }

    void add(CCommonObject* object, int id)
    {
        object->setParValue("id", id);
        object->acceptChange();
        object->deployChange();
        objects.emplace_back(object);
        store.objects->add(object);
    }
};

Layout& layout(int unlisted)
{
    static std::map<int, std::unique_ptr<Layout>> made;
    std::unique_ptr<Layout>& plan = made[unlisted];
    if (!plan) {
        plan.reset(new Layout(unlisted));
    }
    return *plan;
}

void renderDialogs(benchmark::State& state, int count, int unlisted)
{
    Layout& plan = layout(unlisted);
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            Json::Value root;
            plan.viewers[i].viewToJson(root, parameter::VIEW_TYPE_FULL, nullptr);
            benchmark::DoNotOptimize(root);
        }
    }
    state.counters["perPlug"] =
        benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void renderGenericForms(benchmark::State& state)
{
    Layout& plan = layout(0);
    for (auto _ : state) {
        for (PlugView* plug : plan.plugs) {
            Json::Value root;
            plug->RailroadObject::view(root, parameter::VIEW_TYPE_FULL, nullptr);
            benchmark::DoNotOptimize(root);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    tools::CLogger::getInstance()->setLogLevel(tools::LOG_LEVEL_OFF);
    benchmark::RegisterBenchmark("product/every plug", renderDialogs, PLUGS, 0);
    benchmark::RegisterBenchmark("product/open dialogs", renderDialogs, OPEN_DIALOGS, 0);
    benchmark::RegisterBenchmark("product/open dialogs, more unlisted", renderDialogs, OPEN_DIALOGS, UNLISTED);
    benchmark::RegisterBenchmark("plain/every plug", renderGenericForms);
    RunTimesReporter reporter(RunTimesReporter::TIME_CPU);
    if (!reporter.run(argc, argv)) {
        return 1;
    }
    reporter.printMedianRatio("plug dialog", "500 plugs of 5000 objects: dialog / generic form", "product/every plug",
                              "plain/every plug");
    double open = 0.0;
    if (reporter.median("product/open dialogs", &open)) {
        // Nanoseconds of all open dialogs; one dialog in milliseconds.
        std::printf("OPEN\tone open dialog in a store of %d objects: %.3f ms\n", OBJECTS, open / OPEN_DIALOGS / 1e6);
    }
    reporter.printMedianRatio("plug dialog growth",
                              "one open dialog: 5000 more objects it does not list / as many as it lists",
                              "product/open dialogs, more unlisted", "product/open dialogs");
    return 0;
}
