// Round trips of SET commands from the communication manager's post office to
// another process's inbox and back, against the plainest ways of the same
// exchange between two processes:
// - bare msgsnd/msgrcv of the same bytes, waiting in the kernel;
// - bare queue calls that poll as the managers do, plus the JSON work of the
//   same message: one jsoncpp write and one parse per hop.
// Each run's figure is its median round trip; each ratio is the median over
// several repetitions in one run, the plain side's repetitions interleaved
// with the product's. The first row measures the kernel's wake-up of a
// waiting reader as much as anything, which swings with the machine's load.
// Figures mean something
// only in an optimised build without sanitizers. Needs queue messages of
// 10000 bytes: run it in a private IPC namespace with raised limits, e.g.
//   unshare -i sh -c 'sysctl -q -w kernel.msgmax=65536 kernel.msgmnb=1048576 && ./postoffice_bench'
#include <benchmark/benchmark.h>
#include <json/json.h>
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

const int ROUND_TRIPS = 2000;
const int REPETITIONS = 7;
const uint8_t COM = 3;
const uint8_t PLAN = 8;
const char* const BOARD = "RUVO0001ABCD0042";
const std::map<uint8_t, std::string> NAMES = {{3, "com"}, {8, "plan"}};
const long STOP_TYPE = 2;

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

// The median round trip of each run, by run name. A run on a shared machine
// loses the processor now and then; the median is what a round trip costs.
std::map<std::string, double> medianSeconds;

// Times each round trip, as manual time of the benchmark.
template <typename F>
void timeRoundTrips(benchmark::State& state, const std::string& run, F&& roundTrip)
{
    std::vector<double> seconds;
    seconds.reserve(ROUND_TRIPS);
    for (auto _ : state) {
        Clock::time_point sent = Clock::now();
        if (!roundTrip()) {
            state.SkipWithError("queue message refused: is kernel.msgmax at least 10000?");
            return;
        }
        seconds.push_back(std::chrono::duration<double>(Clock::now() - sent).count());
        state.SetIterationTime(seconds.back());
    }
    std::sort(seconds.begin(), seconds.end());
    medianSeconds[run] = seconds[seconds.size() / 2];
    state.counters["median_us"] = medianSeconds[run] * 1e6;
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

void BM_PostOffice(benchmark::State& state, int64_t payload, const std::string& run)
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
    CCommand command = setCommand(payload);
    timeRoundTrips(state, run, [&] {
        office.send(new CManagerMessage(address(COM), address(PLAN), &command));
        std::unique_ptr<IMessage> reply;
        while (reply == nullptr) {
            office.task();
            com.task();
            reply.reset(com.receive());
        }
        std::unique_ptr<ICommand> answer(reply->cmd());
        return answer->type() == CMD_TYPE_SET;
    });
    state.SetBytesProcessed(state.iterations() * 2 *
                            CManagerMessage(address(COM), address(PLAN), &command).serializedLength());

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

// Two private queues and an echoing child process that `echo` serves.
class BarePair {
public:
    template <typename Echo>
    explicit BarePair(Echo&& echo)
        : toEcho(msgget(IPC_PRIVATE, IPC_CREAT | 0600)), fromEcho(msgget(IPC_PRIVATE, IPC_CREAT | 0600)), child__(-1)
    {
        if (toEcho == -1 || fromEcho == -1) {
            return;
        }
        child__ = fork();
        if (child__ == 0) {
            echo(toEcho, fromEcho);
            _exit(0);
        }
    }

    ~BarePair()
    {
        if (child__ > 0) {
            BareMessage stop;
            stop.type = STOP_TYPE;
            msgsnd(toEcho, &stop, 1, 0);
            waitpid(child__, nullptr, 0);
        }
        msgctl(toEcho, IPC_RMID, nullptr);
        msgctl(fromEcho, IPC_RMID, nullptr);
    }

    bool ready() const { return child__ > 0; }

    int toEcho;
    int fromEcho;

private:
    pid_t child__;
};

void BM_BareQueue(benchmark::State& state, int64_t payload, const std::string& run)
{
    CCommand command = setCommand(payload);
    std::string text = CManagerMessage(address(COM), address(PLAN), &command).serialize();
    BarePair pair([](int in, int out) {
        BareMessage echo;
        for (;;) {
            ssize_t length = msgrcv(in, &echo, sizeof(echo.text), 0, 0);
            if (length < 0 || echo.type == STOP_TYPE || msgsnd(out, &echo, static_cast<size_t>(length), 0) != 0) {
                return;
            }
        }
    });
    if (!pair.ready()) {
        state.SkipWithError("no queue");
        return;
    }
    BareMessage message;
    message.type = 1;
    text.copy(message.text, text.size());
    BareMessage reply;
    timeRoundTrips(state, run, [&] {
        return msgsnd(pair.toEcho, &message, text.size(), 0) == 0 &&
               msgrcv(pair.fromEcho, &reply, sizeof(reply.text), 0, 0) >= 0;
    });
    state.SetBytesProcessed(state.iterations() * 2 * static_cast<int64_t>(text.size()));
}

// Sends without waiting in the kernel, trying again while the queue is full.
bool pollingSend(int queue, BareMessage& message, const std::string& text)
{
    text.copy(message.text, text.size());
    while (msgsnd(queue, &message, text.size(), IPC_NOWAIT) != 0) {
        if (errno != EAGAIN) {
            return false;
        }
    }
    return true;
}

// Polls the queue as the managers do; the text's length, -1 on failure.
ssize_t pollingReceive(int queue, BareMessage& message)
{
    for (;;) {
        ssize_t length = msgrcv(queue, &message, sizeof(message.text), 0, IPC_NOWAIT);
        if (length >= 0 || errno != ENOMSG) {
            return length;
        }
    }
}

// The same message as one JSON object of the command and the two addresses.
Json::Value plainMessage(int64_t payload)
{
    Json::Value root(Json::objectValue);
    Json::Value command(Json::objectValue);
    setCommand(payload).ruvoize(command, RUVOIZE_FULL);
    root["content"] = command;
    root["receiver"]["responsible"] = PLAN;
    root["receiver"]["serial"] = BOARD;
    root["sender"]["responsible"] = COM;
    root["sender"]["serial"] = BOARD;
    return root;
}

void BM_BareQueueAndJson(benchmark::State& state, int64_t payload, const std::string& run)
{
    BarePair pair([](int in, int out) {
        BareMessage message;
        Json::Reader reader;
        Json::FastWriter writer;
        for (;;) {
            ssize_t length = pollingReceive(in, message);
            Json::Value parsed;
            if (length < 0 || message.type == STOP_TYPE ||
                !reader.parse(message.text, message.text + length, parsed, false)) {
                return;
            }
            parsed["receiver"].swap(parsed["sender"]);
            if (!pollingSend(out, message, writer.write(parsed))) {
                return;
            }
        }
    });
    if (!pair.ready()) {
        state.SkipWithError("no queue");
        return;
    }
    Json::Value root = plainMessage(payload);
    Json::Reader reader;
    Json::FastWriter writer;
    BareMessage message;
    message.type = 1;
    BareMessage reply;
    size_t bytes = 0;
    timeRoundTrips(state, run, [&] {
        std::string text = writer.write(root);
        bytes = text.size();
        ssize_t length = -1;
        Json::Value parsed;
        return pollingSend(pair.toEcho, message, text) && (length = pollingReceive(pair.fromEcho, reply)) >= 0 &&
               reader.parse(reply.text, reply.text + length, parsed, false);
    });
    state.SetBytesProcessed(state.iterations() * 2 * static_cast<int64_t>(bytes));
}

// One line of the closing table: the product's run over the plain one.
struct Comparison {
    int64_t payload;
    const char* plain;
    const char* what;
};

const Comparison COMPARISONS[] = {
    {1024, "BM_BareQueue", "post office/bare queue"},
    {8192, "BM_BareQueue", "post office/bare queue"},
    {8192, "BM_BareQueueAndJson", "post office/bare queue and JSON"},
};

std::string runName(const char* benchmark, int64_t payload, int repetition)
{
    return std::string(benchmark) + "/" + std::to_string(payload) + "/repetition:" + std::to_string(repetition);
}

void add(const char* name, void (*path)(benchmark::State&, int64_t, const std::string&), int64_t payload,
         int repetition)
{
    std::string run = runName(name, payload, repetition);
    benchmark::RegisterBenchmark(run.c_str(), path, payload, run)
        ->Iterations(ROUND_TRIPS)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
}

// Each repetition runs every path once, plain and product in turn, so that
// what else the machine does falls on both sides alike.
void registerInterleaved()
{
    for (int repetition = 0; repetition < REPETITIONS; ++repetition) {
        for (int64_t payload : {1024, 8192}) {
            add("BM_BareQueue", BM_BareQueue, payload, repetition);
            if (payload == 8192) {
                add("BM_BareQueueAndJson", BM_BareQueueAndJson, payload, repetition);
            }
            add("BM_PostOffice", BM_PostOffice, payload, repetition);
        }
    }
}

void printRatios()
{
    printf("\n");
    for (const Comparison& comparison : COMPARISONS) {
        std::vector<double> ratios;
        for (int repetition = 0; repetition < REPETITIONS; ++repetition) {
            auto product = medianSeconds.find(runName("BM_PostOffice", comparison.payload, repetition));
            auto plain = medianSeconds.find(runName(comparison.plain, comparison.payload, repetition));
            if (product != medianSeconds.end() && plain != medianSeconds.end() && plain->second > 0.0) {
                ratios.push_back(product->second / plain->second);
            }
        }
        if (ratios.empty()) {
            continue;
        }
        std::sort(ratios.begin(), ratios.end());
        printf("%lld-byte payload round trip: %s = %.2f (median of %zu)\n",
               static_cast<long long>(comparison.payload), comparison.what, ratios[ratios.size() / 2],
               ratios.size());
    }
}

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

} // namespace

int main(int argc, char** argv)
{
    // The post office's log lines would measure the terminal, not the queues.
    norvane::tools::CLogger::getInstance()->setLogLevel(norvane::tools::LOG_LEVEL_OFF);
    PrivateKeySource keys;
    registerInterleaved();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatios();
    return 0;
}
