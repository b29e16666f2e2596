// 20000 messages of 300 bytes from one manager to another and back, through
// the communication manager running its own loop in a process of its own, as
// in the running system: the sender (the web manager's postboxes) keeps a
// window of messages on their way, the receiver (the plan manager's
// postboxes, in a second process) sends each one back; with 1 and with 64
// messages on their way at a time (the window). Against it, the
// plainest way along the same road: bare queue calls of the same bytes, a
// relay process that forwards each message by its type number, and an echo
// process.
// Reported per run: messages per second (round trips), lost messages and the
// round-trip percentiles, each round trip with its wait behind the messages
// ahead of it in the window, and the processor time the communication
// manager or the relay took per message it forwarded; at the end the ratios
// of the two times and of the two processor times for each window. Figures mean something only in an optimised
// build without sanitizers. Run it in a private IPC namespace, e.g.
//   unshare -i sh -c 'sysctl -q -w kernel.msgmax=65536 kernel.msgmnb=1048576 && ./commanager_bench'
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/msg.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/ManagerBenchBoard.h"
#include "bench/RunTimesReporter.h"
#include "comm/commands/CCommand.h"
#include "comm/message/CManagerMessage.h"
#include "comm/postbox/CInteroffice.h"
#include "railroad/manager/CManagerFactory.h"
#include "system/interfaces/msgqueue/CMessageQueue.h"
#include "tools/CLogger.h"

using namespace norvane::railroadcontrol;
using norvane::bench::RunTimesReporter;
using norvane::hardware::Serial;
using Clock = std::chrono::steady_clock;

namespace {

const int MESSAGES = 20000;
const size_t MESSAGE_BYTES = 300;
// A run that hears nothing back for this long counts what is missing as lost.
const std::chrono::seconds SILENCE_LIMIT(5);
const char* const BOARD = norvane::bench::BENCH_BOARD;

Address managerAt(manager_type_t type)
{
    return Address(Serial(BOARD), type);
}

// Message `id` from the web manager to the plan manager; its text on the
// queue is MESSAGE_BYTES long.
CCommand message(int id)
{
    CCommand command(CMD_TYPE_SET, 1, norvane::parameter::CONTAINER_TYPE_SINGLE);
    (*command.content())["id"] = id;
    (*command.content())["name"] = "";
    size_t bare =
        CManagerMessage(managerAt(MANAGER_TYPE_WEB), managerAt(MANAGER_TYPE_PLAN), &command).serialize().size();
    (*command.content())["name"] = std::string(MESSAGE_BYTES > bare ? MESSAGE_BYTES - bare : 0, 'x');
    return command;
}

norvane::bench::ManagerBenchBoard* board = nullptr;

// Nanoseconds the process has spent on a processor so far.
double processorNs(pid_t pid)
{
    std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
    double ns = 0.0;
    schedstat >> ns;
    return ns;
}

// Per window: the forwarding process's processor time per forwarded
// message of each run, in microseconds.
std::map<int, std::vector<double>> hubProcessorUs;
std::map<int, std::vector<double>> relayProcessorUs;

// Each round trip passes the forwarding process twice.
void reportProcessor(benchmark::State& state, double ns, int lost, std::vector<double>& perMessage)
{
    const int forwarded = 2 * (MESSAGES - lost);
    const double us = forwarded > 0 ? ns / 1000.0 / forwarded : 0.0;
    state.counters["cpu_us_per_forward"] = us;
    perMessage.push_back(us);
}

// The round trips of one run: messages out, at most `window` on their way;
// `send(id)` sends one, `receive()` gives the id of a message back or -1 when
// none is there yet.
struct RoundTrips {
    double seconds = 0.0;
    int lost = 0;
    std::vector<double> microseconds;
};

RoundTrips roundTrips(int window, const std::function<bool(int)>& send, const std::function<int()>& receive)
{
    RoundTrips result;
    std::vector<Clock::time_point> sentAt(MESSAGES);
    std::vector<bool> back(MESSAGES, false);
    result.microseconds.reserve(MESSAGES);
    int sent = 0;
    int received = 0;
    Clock::time_point begin = Clock::now();
    Clock::time_point heard = begin;
    while (received < MESSAGES) {
        while (sent < MESSAGES && sent - received < window && send(sent)) {
            sentAt[sent++] = Clock::now();
        }
        int id = receive();
        Clock::time_point now = Clock::now();
        if (id >= 0 && id < sent && !back[id]) {
            back[id] = true;
            ++received;
            heard = now;
            result.microseconds.push_back(std::chrono::duration<double, std::micro>(now - sentAt[id]).count());
        } else if (now - heard > SILENCE_LIMIT) {
            break;
        }
    }
    result.seconds = std::chrono::duration<double>(heard - begin).count();
    result.lost = MESSAGES - received;
    return result;
}

void report(benchmark::State& state, RoundTrips& trips)
{
    state.SetIterationTime(trips.seconds);
    std::sort(trips.microseconds.begin(), trips.microseconds.end());
    auto percentile = [&](double p) {
        if (trips.microseconds.empty()) {
            return 0.0;
        }
        return trips.microseconds[static_cast<size_t>(p * static_cast<double>(trips.microseconds.size() - 1))];
    };
    state.counters["msgs_per_s"] = trips.seconds > 0 ? (MESSAGES - trips.lost) / trips.seconds : 0.0;
    state.counters["lost"] = trips.lost;
    state.counters["rtt_p50_us"] = percentile(0.5);
    state.counters["rtt_p90_us"] = percentile(0.9);
    state.counters["rtt_p99_us"] = percentile(0.99);
    state.counters["rtt_max_us"] = percentile(1.0);
    state.SetBytesProcessed(static_cast<int64_t>(2 * MESSAGE_BYTES) * (MESSAGES - trips.lost));
}

// Waits for a child for at most a few seconds, then ends it.
void reap(pid_t child)
{
    for (int waited = 0; waited < 5000; ++waited) {
        if (waitpid(child, nullptr, WNOHANG) == child) {
            return;
        }
        usleep(1000);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

// The plan manager's postboxes: every message goes back to its sender,
// until an ACTION comes.
void echoPlanManager()
{
    CInteroffice office(MANAGER_TYPE_PLAN, "plan", false);
    for (;;) {
        office.task();
        std::unique_ptr<IMessage> received(office.receive());
        if (received == nullptr) {
            continue;
        }
        std::unique_ptr<ICommand> command(received->cmd());
        if (command->type() == CMD_TYPE_ACTION) {
            break;
        }
        office.send(managerAt(MANAGER_TYPE_PLAN), received->sender(), command.get());
    }
    while (office.numOutMessages() != 0) {
        office.task();
    }
}

void BM_CommunicationManager(benchmark::State& state)
{
    std::vector<CCommand> commands;
    for (int id = 0; id < MESSAGES; ++id) {
        commands.push_back(message(id));
    }
    for (auto _ : state) {
        CInteroffice web(MANAGER_TYPE_WEB, "web", false);
        pid_t plan = fork();
        if (plan == 0) {
            echoPlanManager();
            _exit(0);
        }
        pid_t com = fork();
        if (com == 0) {
            CManagerFactory factory;
            std::unique_ptr<IManager> manager(factory.getInstance(MANAGER_TYPE_COMMUNICATOR, board->brain.get()));
            manager->run();
            _exit(1);
        }

        // One message there and back before the clock runs: every queue is open.
        CCommand first = message(0);
        web.send(managerAt(MANAGER_TYPE_WEB), managerAt(MANAGER_TYPE_PLAN), &first);
        std::unique_ptr<IMessage> warm;
        while (warm == nullptr) {
            web.task();
            warm.reset(web.receive());
        }

        const double hubBefore = processorNs(com);
        RoundTrips trips = roundTrips(
            static_cast<int>(state.range(0)),
            [&](int id) {
                return web.send(managerAt(MANAGER_TYPE_WEB), managerAt(MANAGER_TYPE_PLAN), &commands[id]) == 0;
            },
            [&] {
                web.task();
                std::unique_ptr<IMessage> back(web.receive());
                if (back == nullptr) {
                    return -1;
                }
                std::unique_ptr<ICommand> command(back->cmd());
                return (*command->content())["id"].asInt();
            });
        reportProcessor(state, processorNs(com) - hubBefore, trips.lost,
                        hubProcessorUs[static_cast<int>(state.range(0))]);
        report(state, trips);

        CCommand stop(CMD_TYPE_ACTION, 0, norvane::parameter::CONTAINER_TYPE_NDEF);
        web.send(managerAt(MANAGER_TYPE_WEB), managerAt(MANAGER_TYPE_PLAN), &stop);
        while (web.numOutMessages() != 0) {
            web.task();
        }
        reap(plan);
        kill(com, SIGKILL);
        waitpid(com, nullptr, 0);
        // The communication manager never ends on its own: its queue is removed here.
        msgctl(msgget(norvane::interfaces::CMessageQueue::keyFor("com"), 0), IPC_RMID, nullptr);
    }
}

struct BareMessage {
    long type;
    char text[MESSAGE_BYTES + 64];
};

// Type numbers of the bare road: to the echo, back to the sender, stop.
const long TO_PLAN = 1;
const long TO_WEB = 2;
const long STOP = 3;

void BM_BareQueues(benchmark::State& state)
{
    std::vector<std::string> texts;
    for (int id = 0; id < MESSAGES; ++id) {
        CCommand command = message(id);
        texts.push_back(
            CManagerMessage(managerAt(MANAGER_TYPE_WEB), managerAt(MANAGER_TYPE_PLAN), &command).serialize());
        if (texts.back().size() != MESSAGE_BYTES) {
            state.SkipWithError("the message is not of the intended size");
            return;
        }
    }
    for (auto _ : state) {
        int relay = msgget(IPC_PRIVATE, IPC_CREAT | 0600);
        int plan = msgget(IPC_PRIVATE, IPC_CREAT | 0600);
        int web = msgget(IPC_PRIVATE, IPC_CREAT | 0600);
        if (relay == -1 || plan == -1 || web == -1) {
            state.SkipWithError("no queue");
            return;
        }
        pid_t relayProcess = fork();
        if (relayProcess == 0) {
            BareMessage message;
            for (;;) {
                ssize_t length = msgrcv(relay, &message, sizeof(message.text), 0, 0);
                int to = message.type == TO_WEB ? web : plan;
                if (length < 0 || msgsnd(to, &message, static_cast<size_t>(length), 0) != 0 || message.type == STOP) {
                    _exit(0);
                }
            }
        }
        pid_t echoProcess = fork();
        if (echoProcess == 0) {
            BareMessage message;
            for (;;) {
                ssize_t length = msgrcv(plan, &message, sizeof(message.text), 0, 0);
                if (length < 0 || message.type == STOP) {
                    _exit(0);
                }
                message.type = TO_WEB;
                if (msgsnd(relay, &message, static_cast<size_t>(length), 0) != 0) {
                    _exit(0);
                }
            }
        }

        BareMessage out;
        out.type = TO_PLAN;
        BareMessage in;
        int next = 0;
        const double relayBefore = processorNs(relayProcess);
        RoundTrips trips = roundTrips(
            static_cast<int>(state.range(0)),
            [&](int id) {
                texts[static_cast<size_t>(id)].copy(out.text, sizeof(out.text));
                return msgsnd(relay, &out, texts[static_cast<size_t>(id)].size(), IPC_NOWAIT) == 0;
            },
            [&] {
                // The queues keep their order: the n-th message back is message n.
                return msgrcv(web, &in, sizeof(in.text), 0, IPC_NOWAIT) >= 0 ? next++ : -1;
            });
        reportProcessor(state, processorNs(relayProcess) - relayBefore, trips.lost,
                        relayProcessorUs[static_cast<int>(state.range(0))]);
        report(state, trips);

        BareMessage stop;
        stop.type = STOP;
        msgsnd(relay, &stop, 0, 0);
        reap(relayProcess);
        reap(echoProcess);
        for (int queue : {relay, plan, web}) {
            msgctl(queue, IPC_RMID, nullptr);
        }
    }
}

// The windows: one message on its way at a time, and many.
const int WINDOWS[] = {1, 64};

BENCHMARK(BM_CommunicationManager)
    ->Arg(WINDOWS[0])
    ->Arg(WINDOWS[1])
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareQueues)
    ->Arg(WINDOWS[0])
    ->Arg(WINDOWS[1])
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The name of the first run whose name begins with `prefix`.
std::string runNamed(const RunTimesReporter& reporter, const std::string& prefix)
{
    for (const std::string& name : reporter.names()) {
        if (name.compare(0, prefix.size(), prefix) == 0) {
            return name;
        }
    }
    return "";
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    // A run takes seconds: fewer repetitions than usual, unless the command line says otherwise.
    static char repetitions[] = "--benchmark_repetitions=3";
    std::vector<char*> arguments = {argv[0], repetitions};
    arguments.insert(arguments.end(), argv + 1, argv + argc);
    if (!RunTimesReporter::initialize(static_cast<int>(arguments.size()), arguments.data())) {
        return 1;
    }
    // Log lines would measure the terminal, not the queues.
    norvane::tools::CLogger::getInstance()->setLogLevel(norvane::tools::LOG_LEVEL_OFF);
    norvane::bench::ManagerBenchBoard own;
    board = &own;

    RunTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    for (int window : WINDOWS) {
        std::string suffix = "/" + std::to_string(window) + "/";
        reporter.printMedianRatio("commanager",
                                  std::to_string(MESSAGES) + " round trips of " + std::to_string(MESSAGE_BYTES) +
                                      "-byte messages, " + std::to_string(window) +
                                      " in flight: communication manager / bare queues and a relay process",
                                  runNamed(reporter, "BM_CommunicationManager" + suffix),
                                  runNamed(reporter, "BM_BareQueues" + suffix));
        const double relay = median(relayProcessorUs[window]);
        std::printf("%d in flight: processor time per forwarded message: communication manager %.2f us, relay "
                    "%.2f us\n",
                    window, median(hubProcessorUs[window]), relay);
        RunTimesReporter::printRatio("commanager",
                                     "processor time per forwarded message, " + std::to_string(window) +
                                         " in flight: communication manager / relay process",
                                     relay > 0.0 ? median(hubProcessorUs[window]) / relay : 0.0);
    }
    return 0;
}
