// The inter-manager form of a digital-bus plug with 8, 32, 64 and 128 item
// sets: written (the plug's form made and turned into text) against turning
// the same JSON value into text alone, and read into a new copy of the plug
// against parsing the same text alone. Before the runs it prints the size of
// the SET message that carries each form against the 10000 bytes one
// message may hold, and the number of sets from which a plug no longer fits.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/RunTimesReporter.h"
#include "comm/address/Address.h"
#include "comm/commands/CCommand.h"
#include "comm/message/CManagerMessage.h"
#include "railroad/manager/RailroadManagerDefinitions.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "system/interfaces/msgqueue/CMessageQueue.h"
#include "tools/CLogger.h"

using norvane::bench::RunTimesReporter;
using namespace norvane;
using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::trackplan;

namespace {

const std::vector<int> SET_COUNTS = {8, 32, 64, 128};

// A digital-bus plug on a bridge module, with master data and `sets`
// accessory decoders, as the base manager holds it after start-up.
std::unique_ptr<PlugView> digitalBusPlug(int sets)
{
    std::unique_ptr<PlugView> plug(new PlugView());
    plug->setParValue("id", 4711);
    plug->setSerialNumber(hardware::Serial("ABCDEFGH0840WXYZ"));
    masterData_t record = MasterData();
    record.itemDescription = "Bruecke DEV";
    record.itemType = ITEM_TYPE_BRIDGE;
    record.itemSubtype = ITEM_SUBTYPE_BRIDGE_DEV;
    record.hwRevision = 2;
    plug->setMasterDataDirect(record);
    plug->setParValue("subtype", PLUG_TYPE_DIGITALBUS);
    plug->initPlugType();
    Json::Value form;
    for (int i = 0; i < sets; ++i) {
        Json::Value set;
        set["id"] = 10000 + i;
        set["type"] = OBJECT_TYPE_ACCESSORY;
        set["subtype"] = 11;
        set["pulseDuration"] = 500;
        set["state"] = i % 2;
        set["current"] = 2;
        set["brightness"] = 100;
        set["channel"] = i % 7;
        set["digitalSlot"] = i % 4;
        set["digitalProtocol"] = 1;
        set["digitalAddress"] = 1 + i;
        form["objects"].append(set);
        form["objectIds"].append(10000 + i);
    }
    plug->deruvoize(form);
    plug->acceptChange();
    plug->deployChange();
    return plug;
}

std::string fullFormText(PlugView& plug)
{
    Json::Value form;
    plug.ruvoize(form, RUVOIZE_FULL);
    return Json::FastWriter().write(form);
}

// The length of the SET message from the base to the plan manager that
// carries the plug's full form.
int setMessageLength(PlugView& plug)
{
    hardware::Serial controller("0000000000000001");
    CManagerMessage message(Address(controller, MANAGER_TYPE_BASE), Address(controller, MANAGER_TYPE_PLAN),
                            new CCommand(CMD_TYPE_SET, OBJECT_TYPE_PLUG, parameter::CONTAINER_TYPE_SINGLE, &plug,
                                         RUVOIZE_FULL));
    return message.serializedLength();
}

void writeForm(benchmark::State& state, int sets)
{
    std::unique_ptr<PlugView> plug = digitalBusPlug(sets);
    for (auto _ : state) {
        benchmark::DoNotOptimize(fullFormText(*plug));
    }
}

void writeJsonOnly(benchmark::State& state, int sets)
{
    std::unique_ptr<PlugView> plug = digitalBusPlug(sets);
    Json::Value form;
    plug->ruvoize(form, RUVOIZE_FULL);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Json::FastWriter().write(form));
    }
}

void readForm(benchmark::State& state, int sets)
{
    std::unique_ptr<PlugView> plug = digitalBusPlug(sets);
    const std::string text = fullFormText(*plug);
    for (auto _ : state) {
        Json::Value form;
        Json::Reader().parse(text, form);
        PlugView copy;
        copy.deruvoize(form);
        copy.acceptChange();
        benchmark::DoNotOptimize(copy.getDigitalItemList()->size());
    }
    state.counters["perSet"] = benchmark::Counter(sets, benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}

void parseOnly(benchmark::State& state, int sets)
{
    std::unique_ptr<PlugView> plug = digitalBusPlug(sets);
    const std::string text = fullFormText(*plug);
    for (auto _ : state) {
        Json::Value form;
        Json::Reader().parse(text, form);
        benchmark::DoNotOptimize(form.size());
    }
}

std::string name(const char* side, const char* what, int sets)
{
    return std::string(side) + "/" + what + "/" + std::to_string(sets);
}

void printSizes()
{
    for (int sets : SET_COUNTS) {
        std::unique_ptr<PlugView> plug = digitalBusPlug(sets);
        std::printf("SIZE\t%d sets\tform %zu bytes\tSET message %d bytes of %d\n", sets, fullFormText(*plug).size(),
                    setMessageLength(*plug), interfaces::my_message::MAX_LENGTH);
    }
    int sets = 0;
    while (sets < 1000) {
        std::unique_ptr<PlugView> plug = digitalBusPlug(sets + 1);
        if (setMessageLength(*plug) > interfaces::my_message::MAX_LENGTH) {
            break;
        }
        ++sets;
    }
    std::printf("FITS\ta digital-bus plug fits in one message with up to %d sets; %d sets do not fit\n", sets,
                sets + 1);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    tools::CLogger::getInstance()->setLogLevel(tools::LOG_LEVEL_OFF);
    printSizes();
    for (int sets : SET_COUNTS) {
        benchmark::RegisterBenchmark(name("product", "write", sets).c_str(), writeForm, sets);
        benchmark::RegisterBenchmark(name("plain", "write", sets).c_str(), writeJsonOnly, sets);
        benchmark::RegisterBenchmark(name("product", "read", sets).c_str(), readForm, sets);
        benchmark::RegisterBenchmark(name("plain", "read", sets).c_str(), parseOnly, sets);
    }
    RunTimesReporter reporter(RunTimesReporter::TIME_CPU);
    if (!reporter.run(argc, argv)) {
        return 1;
    }
    for (int sets : SET_COUNTS) {
        std::string shape = std::to_string(sets) + " sets: product / plain jsoncpp";
        reporter.printMedianRatio("plug form write", shape + " write", name("product", "write", sets),
                                  name("plain", "write", sets));
        reporter.printMedianRatio("plug form read", shape + " parse", name("product", "read", sets),
                                  name("plain", "read", sets));
    }
    // Linear reading keeps the time per set level from 8 to 128 sets.
    double first = 0.0;
    double last = 0.0;
    if (reporter.median(name("product", "read", SET_COUNTS.front()), &first) &&
        reporter.median(name("product", "read", SET_COUNTS.back()), &last) && first > 0.0) {
        double perSetGrowth = (last / SET_COUNTS.back()) / (first / SET_COUNTS.front());
        RunTimesReporter::printRatio("plug form read", "time per set, 128 sets / 8 sets", perSetGrowth);
    }
    return 0;
}
