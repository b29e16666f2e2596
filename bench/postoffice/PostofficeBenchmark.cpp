// Round trips of SET commands from the communication manager's post office to
// another process's inbox and back, against bare msgsnd/msgrcv of the same
// bytes between two processes. Needs queue messages of 10000 bytes: run it in
// a private IPC namespace with raised limits, e.g.
//   unshare -i sh -c 'sysctl -q -w kernel.msgmax=65536 kernel.msgmnb=1048576 && ./postoffice_bench'
#include <benchmark/benchmark.h>
#include <sys/ipc.h>
#include <sys/msg.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "comm/commands/CCommand.h"
#include "comm/message/CManagerMessage.h"
#include "comm/postbox/CInteroffice.h"
#include "comm/postbox/CPostoffice.h"
#include "tools/CLogger.h"
#include "tools/Configuration.h"

using namespace norvane::railroadcontrol;
using norvane::hardware::Serial;
using Clock = std::chrono::steady_clock;

namespace {

const int ROUND_TRIPS = 10000;
const uint8_t COM = 3;
const uint8_t PLAN = 8;
const char* const BOARD = "RUVO0001ABCD0042";
const std::map<uint8_t, std::string> NAMES = {{3, "com"}, {8, "plan"}};

struct Summary {
    double messagesPerSecond;
    double medianMicroseconds;
    double p99Microseconds;
};

// Results by path ("postoffice", "bare") and payload size, for the closing ratios.
std::map<std::string, std::map<int64_t, Summary>> results;

Address address(uint8_t id)
{
    return Address(Serial(BOARD), id);
}

// A SET command whose content carries `payload` bytes of text.
CCommand setCommand(int64_t payload)
{
    CCommand command(CMD_TYPE_SET, 1, norvane::parameter::CONTAINER_TYPE_SINGLE);
    (*command.content())["id"] = 17;
    (*command.content())["name"] = std::string(static_cast<size_t>(payload), 'x');
    return command;
}

void report(benchmark::State& state, const char* path, std::vector<double>& roundTrips, double seconds)
{
    if (roundTrips.empty()) {
        return;
    }
    std::sort(roundTrips.begin(), roundTrips.end());
    Summary summary;
    summary.messagesPerSecond = 2.0 * roundTrips.size() / seconds;
    summary.medianMicroseconds = roundTrips[roundTrips.size() / 2] * 1e6;
    summary.p99Microseconds = roundTrips[roundTrips.size() * 99 / 100] * 1e6;
    state.counters["msgs_per_s"] = summary.messagesPerSecond;
    state.counters["median_us"] = summary.medianMicroseconds;
    state.counters["p99_us"] = summary.p99Microseconds;
    results[path][state.range(0)] = summary;
}

// The echoing manager: its interoffice answers every SET with the same
// command to the sender, until an ACTION ends it.
void echoManager()
{
    CInteroffice plan(PLAN, "plan", false);
    for (;;) {
        plan.task();
        std::unique_ptr<IMessage> message(plan.receive());
        if (message == nullptr) {
            continue;
        }
        std::unique_ptr<ICommand> command(message->cmd());
        if (command->type() == CMD_TYPE_ACTION) {
            break;
        }
        plan.send(address(PLAN), message->sender(), command.get());
    }
}

void BM_PostOffice(benchmark::State& state)
{
    pid_t child = fork();
    if (child == 0) {
        echoManager();
        _exit(0);
    }
    CInteroffice com(COM, "com", false);
    CPostoffice office(COM, NAMES);
    office.createOutbox(PLAN);
    while (office.getOutbox(address(PLAN))->connectionState() != COutbox::CONNECTED) {
        office.task();
    }
    CCommand command = setCommand(state.range(0));
    std::vector<double> roundTrips;
    roundTrips.reserve(ROUND_TRIPS);
    Clock::time_point begin = Clock::now();
    for (auto _ : state) {
        Clock::time_point sent = Clock::now();
        office.send(new CManagerMessage(address(COM), address(PLAN), &command));
        std::unique_ptr<IMessage> reply;
        while (reply == nullptr) {
            office.task();
            com.task();
            reply.reset(com.receive());
        }
        double seconds = std::chrono::duration<double>(Clock::now() - sent).count();
        state.SetIterationTime(seconds);
        roundTrips.push_back(seconds);
    }
    double total = std::chrono::duration<double>(Clock::now() - begin).count();
    state.SetBytesProcessed(state.iterations() * 2 *
                            CManagerMessage(address(COM), address(PLAN), &command).serializedLength());
    report(state, "postoffice", roundTrips, total);

    CCommand stop(CMD_TYPE_ACTION, 0, norvane::parameter::CONTAINER_TYPE_NDEF);
    office.send(new CManagerMessage(address(COM), address(PLAN), &stop));
    while (office.numOutMessages() != 0) {
        office.task();
    }
    waitpid(child, nullptr, 0);
}

struct BareMessage {
    long type;
    char text[COutbox::MESSAGE_LENGTH_MAX];
};

void BM_BareQueue(benchmark::State& state)
{
    CCommand command = setCommand(state.range(0));
    std::string text = CManagerMessage(address(COM), address(PLAN), &command).serialize();
    int toEcho = msgget(IPC_PRIVATE, IPC_CREAT | 0600);
    int fromEcho = msgget(IPC_PRIVATE, IPC_CREAT | 0600);
    if (toEcho == -1 || fromEcho == -1) {
        state.SkipWithError("no queue");
        return;
    }
    pid_t child = fork();
    if (child == 0) {
        BareMessage echo;
        for (;;) {
            ssize_t length = msgrcv(toEcho, &echo, sizeof(echo.text), 0, 0);
            if (length < 0 || echo.type == 2 || msgsnd(fromEcho, &echo, static_cast<size_t>(length), 0) != 0) {
                _exit(0);
            }
        }
    }
    BareMessage message;
    message.type = 1;
    text.copy(message.text, text.size());
    BareMessage reply;
    std::vector<double> roundTrips;
    roundTrips.reserve(ROUND_TRIPS);
    Clock::time_point begin = Clock::now();
    for (auto _ : state) {
        Clock::time_point sent = Clock::now();
        if (msgsnd(toEcho, &message, text.size(), 0) != 0 || msgrcv(fromEcho, &reply, sizeof(reply.text), 0, 0) < 0) {
            state.SkipWithError("queue message refused: is kernel.msgmax at least 10000?");
            break;
        }
        double seconds = std::chrono::duration<double>(Clock::now() - sent).count();
        state.SetIterationTime(seconds);
        roundTrips.push_back(seconds);
    }
    double total = std::chrono::duration<double>(Clock::now() - begin).count();
    state.SetBytesProcessed(state.iterations() * 2 * static_cast<int64_t>(text.size()));
    report(state, "bare", roundTrips, total);

    message.type = 2;
    msgsnd(toEcho, &message, 1, 0);
    waitpid(child, nullptr, 0);
    msgctl(toEcho, IPC_RMID, nullptr);
    msgctl(fromEcho, IPC_RMID, nullptr);
}

BENCHMARK(BM_PostOffice)->Arg(1024)->Arg(8192)->Iterations(ROUND_TRIPS)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareQueue)->Arg(1024)->Arg(8192)->Iterations(ROUND_TRIPS)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Queues of this run only, whatever else runs on the machine.
class PrivateKeySource {
public:
    PrivateKeySource()
    {
        char pattern[] = "/tmp/ruvo-postoffice-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            return;
        }
        dir__ = pattern;
        std::ofstream(dir__ + "/ruvo.conf") << "msgqueue_key_source = " << dir__ << "/\n";
        norvane::tools::Configuration::getInstance()->load(dir__ + "/ruvo.conf");
    }
    ~PrivateKeySource()
    {
        if (!dir__.empty()) {
            unlink((dir__ + "/ruvo.conf").c_str());
            rmdir(dir__.c_str());
        }
    }

private:
    std::string dir__;
};

void printRatios()
{
    std::printf("\npost office against bare queue calls (ratio = post office / bare)\n");
    std::printf("%8s %14s %14s %14s\n", "payload", "msgs/s ratio", "median ratio", "p99 ratio");
    for (const auto& bySize : results["postoffice"]) {
        auto bare = results["bare"].find(bySize.first);
        if (bare == results["bare"].end()) {
            continue;
        }
        const Summary& office = bySize.second;
        std::printf("%8lld %14.3f %14.3f %14.3f\n", static_cast<long long>(bySize.first),
                    office.messagesPerSecond / bare->second.messagesPerSecond,
                    office.medianMicroseconds / bare->second.medianMicroseconds,
                    office.p99Microseconds / bare->second.p99Microseconds);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The post office's log lines would measure the terminal, not the queues.
    norvane::tools::CLogger::getInstance()->setLogLevel(norvane::tools::LOG_LEVEL_OFF);
    PrivateKeySource keys;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatios();
    return 0;
}
